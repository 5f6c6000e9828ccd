/*
 * Turns what curses reads into keys for the PC or actions for the host. Next takes one read, maps
 * it, joins an ESC with a digit that follows it, and passes the result through the Ctrl-F prefix.
 * Two things outlast a call: a read taken too early, kept in held_, and a prefix still waiting for
 * its key. Reads that come to nothing are skipped, so a caller gets a key to act on or learns that
 * no input is left.
 */
#include "hosts/terminal_keys.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

TerminalKey Key(std::string key) {
  return {TerminalKeyAction::Key, std::move(key)};
}
TerminalKey Extended(int scanCode) {
  return Key(ExtendedKey(scanCode));
}

// The PC's scan codes of shifted, controlled and alternate F1-F10, and F11.
constexpr int ShiftF1 = 84;
constexpr int CtrlF1 = 94;
constexpr int AltF1 = 104;
constexpr int F11 = 133;

TerminalKey MapFunction(unsigned code) {
  // The ranges do not overlap: KEY_F(15) is 12 + 3, so it gives 84 + 3 - 1 = 86, Shift-F3.
  // KEY_F(11) and KEY_F(12) match none of them and reach the switch.
  for (int n = 1; n <= 10; ++n) {
    if (code == static_cast<unsigned>(KEY_F(n))) return Extended(scan::F1 + n - 1);
    // The xterm numbering of the modified function keys.
    if (code == static_cast<unsigned>(KEY_F(12 + n))) return Extended(ShiftF1 + n - 1);
    if (code == static_cast<unsigned>(KEY_F(24 + n))) return Extended(CtrlF1 + n - 1);
    if (code == static_cast<unsigned>(KEY_F(48 + n))) return Extended(AltF1 + n - 1);
  }
  switch (code) {
    case KEY_F(11):
      return Extended(F11);
    case KEY_F(12):
      return {TerminalKeyAction::ToggleScrollLock, {}};
    case KEY_UP:
      return Extended(scan::Up);
    case KEY_DOWN:
      return Extended(scan::Down);
    case KEY_LEFT:
      return Extended(scan::Left);
    case KEY_RIGHT:
      return Extended(scan::Right);
    case KEY_HOME:
    case KEY_A1:
      return Extended(scan::Home);
    case KEY_END:
    case KEY_C1:
      return Extended(scan::End);
    case KEY_PPAGE:
    case KEY_A3:
      return Extended(scan::PageUp);
    case KEY_NPAGE:
    case KEY_C3:
      return Extended(scan::PageDown);
    case KEY_IC:
      return Extended(scan::Insert);
    case KEY_DC:
      return Extended(scan::Delete);
    case KEY_BTAB:
      return Extended(scan::ShiftTab);
    case KEY_BACKSPACE:
      return Key("\b");
    case KEY_ENTER:
      return Key("\r");
    case KEY_RESIZE:
      return {TerminalKeyAction::Resize, {}};
    default:
      return {};
  }
}

}  // namespace

TerminalKey MapTerminalKey(bool isFunction, unsigned value) {
  if (isFunction) return MapFunction(value);
  switch (value) {
    case 3:  // Ctrl-C
      return {TerminalKeyAction::Quit, {}};
    case 19:  // Ctrl-S: Scroll Lock, as F12 where the terminal has no F12
      return {TerminalKeyAction::ToggleScrollLock, {}};
    case 26:  // Ctrl-Z
      return {TerminalKeyAction::Suspend, {}};
    case 127:  // the Backspace key of most terminals
      return Key("\b");
    default:
      break;
  }
  // The control codes above must be caught first, or they would reach the program as characters.
  const int code = UnicodeToCp437(static_cast<char32_t>(value));
  if (code < 0) return {};
  return Key(std::string(1, static_cast<char>(code)));
}

bool ReadCurses(CursesRead& read) {
  wint_t value = 0;
  const int kind = wget_wch(stdscr, &value);
  if (kind == ERR) return false;
  // The flag must travel with the value, since the numbers overlap: 258 is KEY_DOWN as a function
  // code but a letter as a character.
  read = CursesRead{kind == KEY_CODE_YES, static_cast<unsigned>(value)};
  return true;
}

bool TerminalKeyReader::Read(CursesRead& read) {
  if (held_) {
    read = *held_;
    held_.reset();
    return true;
  }
  return read_(read);
}

std::optional<TerminalKey> TerminalKeyReader::Next() {
  for (;;) {
    CursesRead read;
    if (!Read(read)) return std::nullopt;
    TerminalKey key = MapTerminalKey(read.isFunction, read.value);
    CursesRead next;
    // Alt+3 arrives as ESC, then '3'. If no read is ready after the ESC, it stands as a key of its
    // own.
    if (!read.isFunction && read.value == 27 && Read(next)) {
      const std::string function =
          next.isFunction || next.value > 127
              ? std::string()
              : DigitFunctionKey(std::string(1, static_cast<char>(next.value)));
      if (function.empty()) {
        // The slot is free here, as Read empties it before reading anew. The ESC goes out first
        // and this read starts the next round, where it may itself be an ESC before a digit.
        held_ = next;
      } else {
        key = Key(function);
      }
    }
    key = AfterPrefix(std::move(key));
    if (key.action != TerminalKeyAction::None) return key;
  }
}

TerminalKey TerminalKeyReader::AfterPrefix(TerminalKey key) {
  switch (key.action) {
    case TerminalKeyAction::Key: {
      FunctionKeyPrefix::Outcome outcome = prefix_.Take(key.key);
      if (outcome.bell) return {TerminalKeyAction::Bell, {}};
      // The prefix took the key and waits for another, so Next reads on.
      if (outcome.key.empty()) return {};
      return Key(std::move(outcome.key));
    }
    case TerminalKeyAction::Suspend:
      // After Ctrl-F, Ctrl-Z is the PC's code 26.
      if (prefix_.Pending()) return Key(prefix_.Take("\x1a").key);
      return key;
    case TerminalKeyAction::Quit:
    // The prefix stays pending, so a resize between Ctrl-F and its digit does not break the pair.
    case TerminalKeyAction::Resize:
      return key;  // Ctrl-C ends the run, a prefix or not
    default:
      // The host's own keys and keys the PC lacks end a Ctrl-F as any other key does.
      if (prefix_.Drop()) return {TerminalKeyAction::Bell, {}};
      return key;
  }
}

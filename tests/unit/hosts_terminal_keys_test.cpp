/*
 * Checks how input read from curses becomes PC keys and host actions, in two stages. The first
 * test gives MapTerminalKey single reads and compares the action and the key text. The second runs
 * a TerminalKeyReader over scripted reads, since Alt with a digit and the Ctrl-F prefix depend on
 * what follows: ReadBursts supplies the reads through a callback and turns the results into
 * strings. The end of a burst stands for a pause, which tells a lone Escape from Alt but leaves a
 * Ctrl-F prefix waiting.
 */
#include <gtest/gtest.h>

// Has to come before curses.h, which looks at this macro when deciding whether to declare the
// wide-character functions.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal_keys.h"
#include "platform/keyboard.h"

namespace {

struct Case {
  // Tells curses's key codes from characters, whose numbers overlap: 259 is KEY_UP as a function
  // key but the letter U+0103 as a character.
  bool isFunction;
  unsigned value;
  TerminalKeyAction action;
  std::string key;
};

TEST(TerminalKeysTest, TerminalKeysBecomeThePcKeys) {
  const auto ext = [](int scanCode) { return ExtendedKey(scanCode); };
  const auto key = TerminalKeyAction::Key;
  const std::vector<Case> cases = {
      {true, static_cast<unsigned>(KEY_F(1)), key, ext(59)},
      {true, static_cast<unsigned>(KEY_F(10)), key, ext(68)},
      {true, static_cast<unsigned>(KEY_F(13)), key, ext(84)},  // Shift+F1
      {true, static_cast<unsigned>(KEY_F(11)), key, ext(133)},
      {true, static_cast<unsigned>(KEY_F(12)), TerminalKeyAction::ToggleScrollLock, ""},
      {true, KEY_UP, key, ext(72)},
      {true, KEY_DOWN, key, ext(80)},
      {true, KEY_LEFT, key, ext(75)},
      {true, KEY_RIGHT, key, ext(77)},
      {true, KEY_HOME, key, ext(71)},
      {true, KEY_END, key, ext(79)},
      {true, KEY_PPAGE, key, ext(73)},
      {true, KEY_NPAGE, key, ext(81)},
      {true, KEY_IC, key, ext(82)},
      {true, KEY_DC, key, ext(83)},
      {true, KEY_BTAB, key, ext(15)},
      {true, KEY_BACKSPACE, key, "\b"},
      {true, KEY_ENTER, key, "\r"},
      {true, KEY_RESIZE, TerminalKeyAction::Resize, ""},
      {true, KEY_MOUSE, TerminalKeyAction::None, ""},
      {false, '\r', key, "\r"},
      {false, '\t', key, "\t"},
      {false, 27, key, "\x1b"},
      {false, 127, key, "\b"},
      {false, 8, key, "\b"},
      {false, 'a', key, "a"},
      {false, ' ', key, " "},
      {false, 1, key, "\x01"},  // Ctrl-A reaches the PC as code 1
      {false, 3, TerminalKeyAction::Quit, ""},
      {false, 19, TerminalKeyAction::ToggleScrollLock, ""},
      {false, 26, TerminalKeyAction::Suspend, ""},
      {false, 0x00E9, key, std::string(1, static_cast<char>(130))},  // é
      {false, 0x2591, key, std::string(1, static_cast<char>(176))},
      {false, 0x20AC, TerminalKeyAction::None, ""},  // no PC code
  };
  for (const Case& c : cases) {
    const TerminalKey mapped = MapTerminalKey(c.isFunction, c.value);
    EXPECT_EQ(mapped.action, c.action) << c.isFunction << " " << c.value;
    EXPECT_EQ(mapped.key, c.key) << c.isFunction << " " << c.value;
  }
}

// What the reader makes of the terminal's input: bursts of curses reads, each burst read
// at once (an Escape with what came within curses's Escape delay), a pause between them.
struct Burst {
  std::vector<CursesRead> reads;
};

// The keys, in order: a PC key as its text, the host's actions as words.
std::vector<std::string> ReadBursts(const std::vector<Burst>& bursts) {
  std::vector<std::string> got;
  std::size_t burst = 0;
  std::size_t at = 0;
  // One reader serves all the bursts, so a prefix begun in one can be completed in the next. The
  // callback sees burst and at by reference: it hands out the current burst's reads, then returns
  // false until the loop below moves on.
  TerminalKeyReader reader([&](CursesRead& read) {
    if (burst >= bursts.size() || at >= bursts[burst].reads.size()) return false;
    read = bursts[burst].reads[at++];
    return true;
  });
  for (; burst < bursts.size(); ++burst, at = 0) {
    // An empty result ends the burst. With Escape and 1 in separate bursts, the first gives \x1b
    // because no read follows it and the second a plain 1; in one burst they give F1.
    while (const std::optional<TerminalKey> key = reader.Next()) {
      switch (key->action) {
        case TerminalKeyAction::Key:
          got.push_back(key->key);
          break;
        case TerminalKeyAction::Bell:
          got.emplace_back("bell");
          break;
        case TerminalKeyAction::Quit:
          got.emplace_back("quit");
          break;
        case TerminalKeyAction::ToggleScrollLock:
          got.emplace_back("scroll lock");
          break;
        case TerminalKeyAction::Suspend:
          got.emplace_back("suspend");
          break;
        // None and Resize land here, so an action that no case expects shows up as an extra word
        // instead of vanishing.
        default:
          got.emplace_back("other");
          break;
      }
    }
  }
  return got;
}

CursesRead Char(unsigned c) {
  return {false, c};
}

TEST(TerminalKeysTest, AltDigitsAndTheCtrlFPrefixAreFunctionKeys) {
  // F1 to F10 have consecutive scan codes from 59, so f(10) is 68; F11 is 133 and does not fit the
  // formula.
  const auto f = [](int n) { return ExtendedKey(58 + n); };
  const CursesRead esc = Char(27);
  const CursesRead ctrlF = Char(6);
  const CursesRead f1 = {true, static_cast<unsigned>(KEY_F(1))};
  using Keys = std::vector<std::string>;
  // A wrong key after Ctrl-F is swallowed whole with one bell: Alt+1 must not leave its 1 behind,
  // and the y after x is typed as usual. Ctrl-F and Ctrl-Z after the prefix are typed as codes 6
  // and 26, while Ctrl-C still quits.
  const struct {
    const char* what;
    std::vector<Burst> bursts;
    Keys keys;
  } cases[] = {
      {"Alt+1", {{{esc, Char('1')}}}, {f(1)}},
      {"Alt+9, Alt+0", {{{esc, Char('9'), esc, Char('0')}}}, {f(9), f(10)}},
      {"Escape, a pause, 1", {{{esc}}, {{Char('1')}}}, {"\x1b", "1"}},
      {"Escape alone", {{{esc}}}, {"\x1b"}},
      {"Escape, then Alt+2", {{{esc, esc, Char('2')}}}, {"\x1b", f(2)}},
      {"Alt+x", {{{esc, Char('x')}}}, {"\x1b", "x"}},
      {"Escape and F1", {{{esc, f1}}}, {"\x1b", f(1)}},
      {"Ctrl-F 1", {{{ctrlF, Char('1')}}}, {f(1)}},
      {"Ctrl-F, a pause, 0", {{{ctrlF}}, {{Char('0')}}}, {f(10)}},
      {"Ctrl-F twice", {{{ctrlF, ctrlF, Char('4')}}}, {"\x06", "4"}},
      {"Ctrl-F x", {{{ctrlF, Char('x'), Char('y')}}}, {"bell", "y"}},
      {"Ctrl-F F1", {{{ctrlF, f1}}}, {"bell"}},
      {"Ctrl-F Alt+1", {{{ctrlF, esc, Char('1')}}}, {"bell"}},
      {"Ctrl-F Escape", {{{ctrlF}}, {{esc}}}, {"bell"}},
      {"Ctrl-F Ctrl-S", {{{ctrlF, Char(19), Char(19)}}}, {"bell", "scroll lock"}},
      {"Ctrl-F, a key the PC lacks", {{{ctrlF, Char(0x20AC), Char('5')}}}, {"bell", "5"}},
      {"Ctrl-F Ctrl-C", {{{ctrlF, Char(3)}}}, {"quit"}},
      {"Ctrl-Z", {{{Char(26), Char('a')}}}, {"suspend", "a"}},
      {"Ctrl-F Ctrl-Z", {{{ctrlF, Char(26), Char(26)}}}, {"\x1a", "suspend"}},
      {"Ctrl-F Ctrl-F Ctrl-F 7", {{{ctrlF, ctrlF, ctrlF, Char('7')}}}, {"\x06", f(7)}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBursts(c.bursts), c.keys) << c.what;
}

}  // namespace

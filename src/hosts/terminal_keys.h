// Terminal key events turned into the PC's keys.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "hosts/function_key_prefix.h"

// Suspend: Ctrl-Z, which stops the program as it stops any terminal program (Ctrl-F then
// Ctrl-Z types the PC's code 26).
enum class TerminalKeyAction { None, Key, ToggleScrollLock, Quit, Resize, Bell, Suspend };

struct TerminalKey {
  TerminalKeyAction action = TerminalKeyAction::None;
  std::string key;  // the PC key for Key
};

// What one result of the curses wide-character read means: `isFunction` when curses
// returned a key code (KEY_...), else `value` is a character.
TerminalKey MapTerminalKey(bool isFunction, unsigned value);

// One result of the curses wide-character read.
struct CursesRead {
  bool isFunction = false;
  unsigned value = 0;
};

// Curses's next wide-character read of its screen: false when nothing is ready (the
// screen reads without waiting).
bool ReadCurses(CursesRead& read);

// The terminal's keys as they come from curses, read without waiting. Escape with a digit
// in one burst (the Alt+digit of most terminals; curses has waited its short Escape delay
// for what follows an Escape) is F1-F10, and Ctrl-F starts a two-key function key. An
// Escape that arrived alone stays Escape.
class TerminalKeyReader {
 public:
  // `read` gives curses's next result at once, or false when nothing is ready.
  explicit TerminalKeyReader(std::function<bool(CursesRead&)> read) : read_(std::move(read)) {}
  // The next key; nothing when no more input is ready.
  std::optional<TerminalKey> Next();

 private:
  bool Read(CursesRead& read);
  TerminalKey AfterPrefix(TerminalKey key);

  std::function<bool(CursesRead&)> read_;
  std::optional<CursesRead> held_;  // read after an Escape, and not a digit
  FunctionKeyPrefix prefix_;
};

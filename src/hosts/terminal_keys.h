// Terminal key events turned into the PC's keys.
#pragma once

#include <string>

enum class TerminalKeyAction { None, Key, ToggleScrollLock, Quit, Resize };

struct TerminalKey {
  TerminalKeyAction action = TerminalKeyAction::None;
  std::string key;  // the PC key for Key
};

// What one result of the curses wide-character read means: `isFunction` when curses
// returned a key code (KEY_...), else `value` is a character.
TerminalKey MapTerminalKey(bool isFunction, unsigned value);

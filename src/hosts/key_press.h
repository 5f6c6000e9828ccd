// A key pressed on a person's keyboard, as the window and the browser page report it, and
// the PC key it types: both hosts map their keyboard's events the same way through here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The keys that type no text, and the keys that do but mean a PC key with Ctrl or Alt.
// clang-format off
enum class KeyName {
  Other,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  Enter, Backspace, Escape, Tab,
  Character,  // a letter a-z, a digit 0-9, or one of [ \ ]: `character`
};
// clang-format on

struct KeyPress {
  KeyName name = KeyName::Other;
  char character = 0;  // for Character: the key's own character, a letter in lower case
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

enum class KeyAction { None, Key, Quit };

struct HostKey {
  KeyAction action = KeyAction::None;
  std::string key;  // the PC key for Key
};

// The PC key of a key press: F1-F12 alone and with Shift, Ctrl or Alt; Alt with a digit is
// F1-F10 (0 for F10); the cursor and editing keys alone and with Ctrl; Enter, Backspace,
// Escape, Tab and Shift+Tab; Ctrl with a letter types codes 1-26 and with [ \ ] 27-29;
// Ctrl-C ends the program. None for the rest, whose text (when they type any) comes as text.
HostKey MapKeyPress(const KeyPress& press);

// Typed text (UTF-8) as PC keys, one a character; characters the PC lacks are left out.
std::vector<std::string> MapTypedText(std::string_view text);

// The window's key events turned into the PC's keys. Printable characters come as the
// window system's text (so that every keyboard layout types what its caps show); the keys
// that type no text come as key presses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/function_key_prefix.h"

enum class WindowKeyAction { None, Key, Quit };

struct WindowKey {
  WindowKeyAction action = WindowKeyAction::None;
  std::string key;  // the PC key for Key
};

// A key press: `symbol` is the SDL key code, `modifiers` the SDL modifier state. None for
// keys that type text (they arrive by MapWindowText) and keys the PC lacks.
WindowKey MapWindowKey(int symbol, int modifiers);

// Typed text (UTF-8) as PC keys, one a character; characters the PC lacks are left out.
std::vector<std::string> MapWindowText(std::string_view text);

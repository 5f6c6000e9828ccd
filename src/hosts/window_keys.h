// The window's key events turned into the PC's keys. Printable characters come as the
// window system's text (so that every keyboard layout types what its caps show); the keys
// that type no text come as key presses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/key_press.h"

// A key press: `symbol` is the SDL key code, `modifiers` the SDL modifier state. None for
// keys that type text (they arrive as text, MapTypedText) and keys the PC lacks.
HostKey MapWindowKey(int symbol, int modifiers);

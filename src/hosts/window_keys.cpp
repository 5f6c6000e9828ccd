#include "hosts/window_keys.h"

#include <SDL_keycode.h>

namespace {

// The keys that type no text, with their twins on the numeric keypad (SDLK_UNKNOWN where
// there is none), which are these keys while Num Lock is off.
struct NamedSymbol {
  SDL_Keycode key;
  SDL_Keycode keypad;
  KeyName name;
};
constexpr NamedSymbol NamedSymbols[] = {
    {SDLK_F1, SDLK_UNKNOWN, KeyName::F1},
    {SDLK_F2, SDLK_UNKNOWN, KeyName::F2},
    {SDLK_F3, SDLK_UNKNOWN, KeyName::F3},
    {SDLK_F4, SDLK_UNKNOWN, KeyName::F4},
    {SDLK_F5, SDLK_UNKNOWN, KeyName::F5},
    {SDLK_F6, SDLK_UNKNOWN, KeyName::F6},
    {SDLK_F7, SDLK_UNKNOWN, KeyName::F7},
    {SDLK_F8, SDLK_UNKNOWN, KeyName::F8},
    {SDLK_F9, SDLK_UNKNOWN, KeyName::F9},
    {SDLK_F10, SDLK_UNKNOWN, KeyName::F10},
    {SDLK_F11, SDLK_UNKNOWN, KeyName::F11},
    {SDLK_F12, SDLK_UNKNOWN, KeyName::F12},
    {SDLK_UP, SDLK_KP_8, KeyName::Up},
    {SDLK_DOWN, SDLK_KP_2, KeyName::Down},
    {SDLK_LEFT, SDLK_KP_4, KeyName::Left},
    {SDLK_RIGHT, SDLK_KP_6, KeyName::Right},
    {SDLK_HOME, SDLK_KP_7, KeyName::Home},
    {SDLK_END, SDLK_KP_1, KeyName::End},
    {SDLK_PAGEUP, SDLK_KP_9, KeyName::PageUp},
    {SDLK_PAGEDOWN, SDLK_KP_3, KeyName::PageDown},
    {SDLK_INSERT, SDLK_KP_0, KeyName::Insert},
    {SDLK_DELETE, SDLK_KP_PERIOD, KeyName::Delete},
    {SDLK_RETURN, SDLK_UNKNOWN, KeyName::Enter},
    {SDLK_BACKSPACE, SDLK_UNKNOWN, KeyName::Backspace},
    {SDLK_ESCAPE, SDLK_UNKNOWN, KeyName::Escape},
    {SDLK_TAB, SDLK_UNKNOWN, KeyName::Tab},
};

// The key press of an SDL key code: its name, or the letter, digit or bracket it is.
KeyPress PressOf(int symbol, int modifiers) {
  KeyPress press;
  press.shift = (modifiers & KMOD_SHIFT) != 0;
  press.ctrl = (modifiers & KMOD_CTRL) != 0;
  press.alt = (modifiers & KMOD_ALT) != 0;
  // The keypad's Enter is Enter, whatever Num Lock says.
  if (symbol == SDLK_KP_ENTER) symbol = SDLK_RETURN;
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  for (const NamedSymbol& s : NamedSymbols) {
    if (symbol == s.key || (symbol == s.keypad && s.keypad != SDLK_UNKNOWN && !numLock)) {
      press.name = s.name;
      return press;
    }
  }
  const bool letter = symbol >= SDLK_a && symbol <= SDLK_z;
  const bool digit = symbol >= SDLK_0 && symbol <= SDLK_9;
  if (letter || digit || symbol == SDLK_LEFTBRACKET || symbol == SDLK_BACKSLASH ||
      symbol == SDLK_RIGHTBRACKET) {
    press.name = KeyName::Character;
    press.character = static_cast<char>(symbol);
  }
  return press;
}

}  // namespace

HostKey MapWindowKey(int symbol, int modifiers) {
  return MapKeyPress(PressOf(symbol, modifiers));
}

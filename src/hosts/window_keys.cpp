#include "hosts/window_keys.h"

#include <SDL_keycode.h>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

WindowKey Key(std::string key) {
  return {WindowKeyAction::Key, std::move(key)};
}
WindowKey Extended(int scanCode) {
  return Key(ExtendedKey(scanCode));
}
WindowKey Code(int code) {
  return Key(std::string(1, static_cast<char>(code)));
}

// The cursor and editing keys: the key, its twin on the numeric keypad (when Num Lock is
// off), and the PC's scan codes alone and with Ctrl.
struct EditingKey {
  SDL_Keycode key;
  SDL_Keycode keypad;
  int scanCode;
  int ctrlScanCode;
};
constexpr EditingKey EditingKeys[] = {
    {SDLK_UP, SDLK_KP_8, scan::Up, 141},         {SDLK_DOWN, SDLK_KP_2, scan::Down, 145},
    {SDLK_LEFT, SDLK_KP_4, scan::Left, 115},     {SDLK_RIGHT, SDLK_KP_6, scan::Right, 116},
    {SDLK_HOME, SDLK_KP_7, scan::Home, 119},     {SDLK_END, SDLK_KP_1, scan::End, 117},
    {SDLK_PAGEUP, SDLK_KP_9, scan::PageUp, 132}, {SDLK_PAGEDOWN, SDLK_KP_3, scan::PageDown, 118},
    {SDLK_INSERT, SDLK_KP_0, scan::Insert, 146}, {SDLK_DELETE, SDLK_KP_PERIOD, scan::Delete, 147},
};

// The PC's scan codes of F1-F10 alone, with Shift, Ctrl and Alt; F11 and F12 likewise.
constexpr int FunctionBase[] = {scan::F1, 84, 94, 104};
constexpr int F11[] = {133, 135, 137, 139};
constexpr int F12[] = {134, 136, 138, 140};

int Shift(int modifiers) {
  if (modifiers & KMOD_ALT) return 3;
  if (modifiers & KMOD_CTRL) return 2;
  if (modifiers & KMOD_SHIFT) return 1;
  return 0;
}

}  // namespace

WindowKey MapWindowKey(int symbol, int modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const int shift = Shift(modifiers);
  if (symbol >= SDLK_F1 && symbol <= SDLK_F10) {
    return Extended(FunctionBase[shift] + symbol - SDLK_F1);
  }
  if (symbol == SDLK_F11) return Extended(F11[shift]);
  if (symbol == SDLK_F12) return Extended(F12[shift]);
  // Alt with a digit of the main keys is F1-F10, for desktops that keep F10 (or F1) to
  // themselves.
  if ((modifiers & KMOD_ALT) != 0 && symbol >= SDLK_0 && symbol <= SDLK_9) {
    return Key(DigitFunctionKey(std::string(1, static_cast<char>(symbol))));
  }
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  for (const EditingKey& k : EditingKeys) {
    if (symbol == k.key || (symbol == k.keypad && !numLock)) {
      return Extended(ctrl ? k.ctrlScanCode : k.scanCode);
    }
  }
  switch (symbol) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Code(ctrl ? 10 : 13);
    case SDLK_BACKSPACE:
      return Code(ctrl ? 127 : 8);
    case SDLK_ESCAPE:
      return Code(27);
    case SDLK_TAB:
      return (modifiers & KMOD_SHIFT) ? Extended(scan::ShiftTab) : Code(9);
    default:
      break;
  }
  if (!ctrl) return {};
  // Ctrl with a letter types codes 1-26 and types no text; Ctrl-C ends the program.
  if (symbol == SDLK_c) return {WindowKeyAction::Quit, {}};
  if (symbol >= SDLK_a && symbol <= SDLK_z) return Code(symbol - SDLK_a + 1);
  if (symbol == SDLK_LEFTBRACKET) return Code(27);
  if (symbol == SDLK_BACKSLASH) return Code(28);
  if (symbol == SDLK_RIGHTBRACKET) return Code(29);
  return {};
}

std::vector<std::string> MapWindowText(std::string_view text) {
  std::vector<std::string> keys;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const long c = DecodeUtf8(text, pos);
    if (c < 32 || c == 127) continue;  // malformed, or a control character
    const int code = UnicodeToCp437(static_cast<char32_t>(c));
    if (code > 0) keys.emplace_back(1, static_cast<char>(code));
  }
  return keys;
}

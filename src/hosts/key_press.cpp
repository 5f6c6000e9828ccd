#include "hosts/key_press.h"

#include "hosts/function_key_prefix.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

HostKey Key(std::string key) {
  return {KeyAction::Key, std::move(key)};
}
HostKey Extended(int scanCode) {
  return Key(ExtendedKey(scanCode));
}
HostKey Code(int code) {
  return Key(std::string(1, static_cast<char>(code)));
}

// The cursor and editing keys: the PC's scan codes alone and with Ctrl.
struct EditingKey {
  KeyName name;
  int scanCode;
  int ctrlScanCode;
};
constexpr EditingKey EditingKeys[] = {
    {KeyName::Up, scan::Up, 141},         {KeyName::Down, scan::Down, 145},
    {KeyName::Left, scan::Left, 115},     {KeyName::Right, scan::Right, 116},
    {KeyName::Home, scan::Home, 119},     {KeyName::End, scan::End, 117},
    {KeyName::PageUp, scan::PageUp, 132}, {KeyName::PageDown, scan::PageDown, 118},
    {KeyName::Insert, scan::Insert, 146}, {KeyName::Delete, scan::Delete, 147},
};

// The PC's scan codes of F1-F10 alone, with Shift, Ctrl and Alt; F11 and F12 likewise.
constexpr int FunctionBase[] = {scan::F1, 84, 94, 104};
constexpr int F11[] = {133, 135, 137, 139};
constexpr int F12[] = {134, 136, 138, 140};

int Shift(const KeyPress& press) {
  if (press.alt) return 3;
  if (press.ctrl) return 2;
  if (press.shift) return 1;
  return 0;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

HostKey MapCharacter(const KeyPress& press) {
  const char c = press.character;
  // Alt with a digit of the main keys is F1-F10, for desktops and browsers that keep F10
  // (or F1) to themselves.
  if (press.alt && IsDigit(c)) return Key(DigitFunctionKey(std::string(1, c)));
  if (!press.ctrl) return {};
  // Ctrl with a letter types codes 1-26 and types no text; Ctrl-C ends the program.
  if (c == 'c') return {KeyAction::Quit, {}};
  if (c >= 'a' && c <= 'z') return Code(c - 'a' + 1);
  if (c == '[') return Code(27);
  if (c == '\\') return Code(28);
  if (c == ']') return Code(29);
  return {};
}

}  // namespace

HostKey MapKeyPress(const KeyPress& press) {
  const int shift = Shift(press);
  const KeyName name = press.name;
  if (name >= KeyName::F1 && name <= KeyName::F10) {
    return Extended(FunctionBase[shift] + static_cast<int>(name) - static_cast<int>(KeyName::F1));
  }
  if (name == KeyName::F11) return Extended(F11[shift]);
  if (name == KeyName::F12) return Extended(F12[shift]);
  for (const EditingKey& k : EditingKeys) {
    if (name == k.name) return Extended(press.ctrl ? k.ctrlScanCode : k.scanCode);
  }
  switch (name) {
    case KeyName::Enter:
      return Code(press.ctrl ? 10 : 13);
    case KeyName::Backspace:
      return Code(press.ctrl ? 127 : 8);
    case KeyName::Escape:
      return Code(27);
    case KeyName::Tab:
      return press.shift ? Extended(scan::ShiftTab) : Code(9);
    case KeyName::Character:
      return MapCharacter(press);
    default:
      return {};
  }
}

std::vector<std::string> MapTypedText(std::string_view text) {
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

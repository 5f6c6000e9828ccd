#include "hosts/web_keys.h"

#include <algorithm>
#include <optional>

#include "hosts/key_press.h"
#include "platform/cp437.h"

namespace {

// The page's names of the keys that type no text.
struct NamedKey {
  std::string_view name;
  KeyName key;
};
constexpr NamedKey NamedKeys[] = {
    {"F1", KeyName::F1},
    {"F2", KeyName::F2},
    {"F3", KeyName::F3},
    {"F4", KeyName::F4},
    {"F5", KeyName::F5},
    {"F6", KeyName::F6},
    {"F7", KeyName::F7},
    {"F8", KeyName::F8},
    {"F9", KeyName::F9},
    {"F10", KeyName::F10},
    {"F11", KeyName::F11},
    {"ArrowUp", KeyName::Up},
    {"ArrowDown", KeyName::Down},
    {"ArrowLeft", KeyName::Left},
    {"ArrowRight", KeyName::Right},
    {"Home", KeyName::Home},
    {"End", KeyName::End},
    {"PageUp", KeyName::PageUp},
    {"PageDown", KeyName::PageDown},
    {"Insert", KeyName::Insert},
    {"Delete", KeyName::Delete},
    {"Enter", KeyName::Enter},
    {"Backspace", KeyName::Backspace},
    {"Escape", KeyName::Escape},
    {"Tab", KeyName::Tab},
};

struct Message {
  KeyPress press;
  std::string_view code;
  std::string_view key;
};

bool IsAsciiName(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// The message's three fields, checked: nothing when it is malformed.
std::optional<Message> Split(std::string_view text) {
  if (text.size() > MaxKeyMessage) return std::nullopt;
  const std::size_t first = text.find('\t');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find('\t', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  Message m;
  const std::string_view modifiers = text.substr(0, first);
  m.code = text.substr(first + 1, second - first - 1);
  m.key = text.substr(second + 1);
  for (char c : modifiers) {
    bool& held = c == 's' ? m.press.shift : c == 'c' ? m.press.ctrl : m.press.alt;
    if ((c != 's' && c != 'c' && c != 'a') || held) return std::nullopt;
    held = true;
  }
  if (!IsAsciiName(m.code) || m.key.empty()) return std::nullopt;
  // The key is one character or more (valid UTF-8), or a name.
  for (std::size_t pos = 0; pos < m.key.size();) {
    if (DecodeUtf8(m.key, pos) < 0) return std::nullopt;
  }
  return m;
}

// The letter (in lower case), digit or bracket the key types; 0 for any other.
char TypedCharacter(std::string_view key) {
  if (key.size() != 1) return 0;
  const char c = key[0];
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '[' || c == '\\' || c == ']') {
    return c;
  }
  return 0;
}

// The one printed at the key's place on a US keyboard, so that with Ctrl or Alt a layout
// whose digits need Shift, or whose letters are not Latin, has them all the same.
char PlacedCharacter(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return code[5];
  }
  static constexpr std::pair<std::string_view, char> Brackets[] = {
      {"BracketLeft", '['}, {"Backslash", '\\'}, {"BracketRight", ']'}};
  for (const auto& [name, c] : Brackets) {
    if (code == name) return c;
  }
  return 0;
}

PageKey FromHostKey(const HostKey& key) {
  switch (key.action) {
    case KeyAction::Key:
      return {PageKeyAction::Key, key.key};
    case KeyAction::Quit:
      return {PageKeyAction::Quit, {}};
    case KeyAction::None:
      break;
  }
  return {};
}

// A key that types text: its characters, or with Ctrl (or Alt and a digit) the command.
std::vector<PageKey> TextKey(Message& m) {
  // Ctrl with Alt is how some systems report AltGr: only what the key itself types counts
  // then, and a character other than a letter or a digit is typed.
  const bool altGraph = m.press.ctrl && m.press.alt;
  const char typed = TypedCharacter(m.key);
  const char command = typed != 0 || altGraph ? typed : PlacedCharacter(m.code);
  const bool isDigit = command >= '0' && command <= '9';
  const bool isLetter = command >= 'a' && command <= 'z';
  if ((m.press.alt && isDigit) || (m.press.ctrl && command != 0 && (!altGraph || isLetter))) {
    if (m.press.ctrl && command == 's') return {{PageKeyAction::ToggleScrollLock, {}}};
    m.press.name = KeyName::Character;
    m.press.character = command;
    return {FromHostKey(MapKeyPress(m.press))};
  }
  if (m.press.ctrl && !m.press.alt) return {PageKey{}};
  std::vector<PageKey> keys;
  for (std::string& key : MapTypedText(m.key)) keys.push_back({PageKeyAction::Key, std::move(key)});
  if (keys.empty()) keys.emplace_back();
  return keys;
}

}  // namespace

std::vector<PageKey> DecodePageKey(std::string_view text) {
  std::optional<Message> m = Split(text);
  if (!m) return {};
  // Scroll Lock is the keyboard's own key, and F12 or Ctrl-S as in the terminal.
  if (m->key == "ScrollLock" || m->key == "F12") return {{PageKeyAction::ToggleScrollLock, {}}};
  if (m->key.size() > 1 && IsAsciiName(m->key)) {
    for (const NamedKey& named : NamedKeys) {
      if (named.name != m->key) continue;
      m->press.name = named.key;
      return {FromHostKey(MapKeyPress(m->press))};
    }
    return {PageKey{}};  // a modifier, a dead key, or a key the PC lacks
  }
  return TextKey(*m);
}

PageKeyEffect TakePageKey(const PageKey& key, FunctionKeyPrefix& prefix) {
  PageKeyEffect effect;
  switch (key.action) {
    case PageKeyAction::Key: {
      FunctionKeyPrefix::Outcome outcome = prefix.Take(key.key);
      effect.key = std::move(outcome.key);
      effect.bell = outcome.bell;
      break;
    }
    case PageKeyAction::Quit:
      effect.quit = true;  // a prefix or not
      break;
    case PageKeyAction::ToggleScrollLock:
      // The host's own keys, and keys the PC lacks, end a Ctrl-F as any other key does.
      effect.bell = prefix.Drop();
      effect.toggleScrollLock = !effect.bell;
      break;
    case PageKeyAction::Other:
      effect.bell = prefix.Drop();
      break;
  }
  return effect;
}

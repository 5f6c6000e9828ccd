// The browser page's key events turned into the PC's keys, as the window host turns its
// keyboard's: the page sends each key it takes as one message, "MODIFIERS\tCODE\tKEY",
// MODIFIERS the letters s, c and a for Shift, Ctrl and Alt held, CODE the key's place on
// the keyboard and KEY what it means (the page's KeyboardEvent.code and .key).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/function_key_prefix.h"

enum class PageKeyAction { Key, ToggleScrollLock, Quit, Other };

struct PageKey {
  PageKeyAction action = PageKeyAction::Other;
  std::string key;  // the PC key for Key
  friend bool operator==(const PageKey&, const PageKey&) = default;
};

// A message longer than this is no key.
inline constexpr std::size_t MaxKeyMessage = 256;

// What one key message means: the PC keys it types (a character of the text it types, or
// the key it is), F12, Ctrl-S and Scroll Lock toggling Scroll Lock, Ctrl-C ending the
// program, or one Other for a key the PC lacks. Nothing at all for a malformed message.
std::vector<PageKey> DecodePageKey(std::string_view message);

// What the host does with one of them, the Ctrl-F prefix taken into account: the PC key to
// press (none when empty), and whether to ring the bell, toggle Scroll Lock or end the run.
struct PageKeyEffect {
  std::string key;
  bool bell = false;
  bool toggleScrollLock = false;
  bool quit = false;
};
PageKeyEffect TakePageKey(const PageKey& key, FunctionKeyPrefix& prefix);

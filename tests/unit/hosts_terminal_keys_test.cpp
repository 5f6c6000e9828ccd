#include <gtest/gtest.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <string>
#include <vector>

#include "hosts/terminal_keys.h"
#include "platform/keyboard.h"

namespace {

struct Case {
  bool isFunction;
  unsigned value;
  TerminalKeyAction action;
  std::string key;
};

TEST(TerminalKeysTest, TerminalKeysBecomeThePcKeys) {
  const auto ext = [](int scanCode) { return ExtendedKey(scanCode); };
  const auto key = TerminalKeyAction::Key;
  const std::vector<Case> cases = {
      {true, static_cast<unsigned>(KEY_F(1)), key, ext(59)},
      {true, static_cast<unsigned>(KEY_F(10)), key, ext(68)},
      {true, static_cast<unsigned>(KEY_F(13)), key, ext(84)},  // Shift+F1
      {true, static_cast<unsigned>(KEY_F(11)), key, ext(133)},
      {true, static_cast<unsigned>(KEY_F(12)), TerminalKeyAction::ToggleScrollLock, ""},
      {true, KEY_UP, key, ext(72)},
      {true, KEY_DOWN, key, ext(80)},
      {true, KEY_LEFT, key, ext(75)},
      {true, KEY_RIGHT, key, ext(77)},
      {true, KEY_HOME, key, ext(71)},
      {true, KEY_END, key, ext(79)},
      {true, KEY_PPAGE, key, ext(73)},
      {true, KEY_NPAGE, key, ext(81)},
      {true, KEY_IC, key, ext(82)},
      {true, KEY_DC, key, ext(83)},
      {true, KEY_BTAB, key, ext(15)},
      {true, KEY_BACKSPACE, key, "\b"},
      {true, KEY_ENTER, key, "\r"},
      {true, KEY_RESIZE, TerminalKeyAction::Resize, ""},
      {true, KEY_MOUSE, TerminalKeyAction::None, ""},
      {false, '\r', key, "\r"},
      {false, '\t', key, "\t"},
      {false, 27, key, "\x1b"},
      {false, 127, key, "\b"},
      {false, 8, key, "\b"},
      {false, 'a', key, "a"},
      {false, ' ', key, " "},
      {false, 1, key, "\x01"},  // Ctrl-A reaches the PC as code 1
      {false, 3, TerminalKeyAction::Quit, ""},
      {false, 19, TerminalKeyAction::ToggleScrollLock, ""},
      {false, 0x00E9, key, std::string(1, static_cast<char>(130))},  // é
      {false, 0x2591, key, std::string(1, static_cast<char>(176))},
      {false, 0x20AC, TerminalKeyAction::None, ""},  // no PC code
  };
  for (const Case& c : cases) {
    const TerminalKey mapped = MapTerminalKey(c.isFunction, c.value);
    EXPECT_EQ(mapped.action, c.action) << c.isFunction << " " << c.value;
    EXPECT_EQ(mapped.key, c.key) << c.isFunction << " " << c.value;
  }
}

}  // namespace

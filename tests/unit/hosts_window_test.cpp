// What the window shows and how its keys reach the PC: the picture with the text cursor,
// where it lies in windows of every shape, its enlargement (nearest neighbour) and its
// shrinking (a shown pixel lit when any pixel it stands for is), and the window's key
// events as PC keys.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hosts/picture_view.h"
#include "hosts/window_keys.h"
#include "platform/keyboard.h"

namespace {

using Lit = std::set<std::pair<int, int>>;

Lit LitPixels(const std::vector<std::uint8_t>& picture) {
  Lit lit;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (picture[static_cast<std::size_t>(y) * ScreenWidth + x] != 0) lit.insert({x, y});
    }
  }
  return lit;
}

// The pixels of scan lines `lines` of the cell at (row, column).
Lit CellLines(int row, int column, std::initializer_list<int> lines) {
  Lit lit;
  for (int line : lines) {
    for (int x = 0; x < 8; ++x) lit.insert({(column - 1) * 8 + x, (row - 1) * 8 + line});
  }
  return lit;
}

ConsoleState BlankText() {
  ConsoleState console;
  console.mode = ScreenMode::Text;
  console.cells.fill(' ');
  return console;
}

TEST(WindowPictureTest, TheCursorIsDrawnInTheShapeTheProgramSet) {
  struct Case {
    int start;
    int end;
    std::initializer_list<int> lines;
  };
  const Case cases[] = {
      {6, 7, {6, 7}},                    // the usual underline
      {0, 7, {0, 1, 2, 3, 4, 5, 6, 7}},  // the forms' full block
      {3, 3, {3}},
      {6, 1, {6, 7, 0, 1}},  // a start below the end wraps round the cell's foot
      {-2, 12, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    ConsoleState console = BlankText();
    console.cursor = {12, 80, true, c.start, c.end};
    EXPECT_EQ(LitPixels(ShownPicture(console)), CellLines(12, 80, c.lines))
        << c.start << "-" << c.end;
  }
}

TEST(WindowPictureTest, NoCursorWhenHiddenOrInGraphicsAndTheTextUnderItStays) {
  ConsoleState console = BlankText();
  console.cursor = {1, 1, false, 0, 7};
  EXPECT_TRUE(LitPixels(ShownPicture(console)).empty());

  // A glyph with the cursor over it: both.
  console.cells[0] = 'A';
  const Lit glyph = LitPixels(ShownPicture(console));
  ASSERT_FALSE(glyph.empty());
  console.cursor.visible = true;
  console.cursor.startLine = 7;
  console.cursor.endLine = 7;
  Lit expected = glyph;
  const Lit line = CellLines(1, 1, {7});
  expected.insert(line.begin(), line.end());
  EXPECT_EQ(LitPixels(ShownPicture(console)), expected);

  // In graphics mode the display memory alone.
  ConsoleState graphics;
  graphics.mode = ScreenMode::Graphics;
  graphics.cursor = {1, 1, true, 0, 7};
  graphics.display[static_cast<std::size_t>(ScreenImageOffset(5, 3))] = 0x80 >> 5;
  EXPECT_EQ(LitPixels(ShownPicture(graphics)), (Lit{{5, 3}}));
}

TEST(WindowPictureTest, ThePictureFitsEveryWindow) {
  struct Case {
    int width;
    int height;
    bool integer;
    ViewRect view;
  };
  const Case cases[] = {
      {640, 480, false, {0, 0, 640, 480}},  // the start: the 4:3 monitor
      {1280, 960, false, {0, 0, 1280, 960}},
      {1000, 500, false, {166, 0, 667, 500}},  // wide: black left and right
      {500, 700, false, {0, 162, 500, 375}},   // tall: black above and below
      {641, 480, false, {0, 0, 640, 480}},
      {1, 1, false, {0, 0, 1, 1}},
      {0, 0, false, {0, 0, 1, 1}},
      {640, 400, true, {0, 0, 640, 400}},  // each pixel 1 x 2
      {1400, 900, true, {60, 50, 1280, 800}},
      {1300, 1300, true, {10, 250, 1280, 800}},
      {1919, 1199, true, {319, 199, 1280, 800}},
      {1920, 1200, true, {0, 0, 1920, 1200}},
      {500, 300, true, {-70, -50, 640, 400}},  // never below 1 x 2, even in a smaller window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.width, c.height, c.integer), c.view)
        << c.width << " x " << c.height << (c.integer ? " integer" : "");
  }
}

// Every source pixel shows in a run of whole frame pixels, in order, none left out.
TEST(WindowPictureTest, EnlargingLosesNoPixelAndKeepsTheOrder) {
  for (const auto& [destination, source] :
       {std::pair{500, 200}, {480, 200}, {800, 640}, {667, 640}, {1280, 640}, {2401, 200}}) {
    std::vector<int> runs(static_cast<std::size_t>(source), 0);
    int previous = 0;
    for (int d = 0; d < destination; ++d) {
      const int s = SourcePixel(d, destination, source);
      ASSERT_GE(s, previous) << d;
      ASSERT_LE(s - previous, 1) << d;
      ASSERT_LT(s, source);
      ++runs[static_cast<std::size_t>(s)];
      previous = s;
    }
    const int shortest = destination / source;
    for (int s = 0; s < source; ++s) {
      EXPECT_GE(runs[static_cast<std::size_t>(s)], shortest) << destination << "/" << source;
      EXPECT_LE(runs[static_cast<std::size_t>(s)], shortest + 1) << destination << "/" << source;
    }
  }
}

TEST(WindowPictureTest, ScalingFillsTheViewAndLeavesTheRestDark) {
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(ScreenWidth) * ScreenHeight, 0);
  picture[0] = 255;                        // top left
  picture[picture.size() - 1] = 255;       // bottom right
  picture[100 * ScreenWidth + 320] = 255;  // the middle
  const int width = 1300;
  const int height = 840;
  const ViewRect view{10, 20, 1280, 800};  // pixels of 2 x 4
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(width + 3) * height, 7);
  ScalePicture(picture, {}, view, frame.data(), width, height, width + 3, 0xFFFFFF, 0x000000);
  std::set<std::pair<int, int>> lit;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = frame[static_cast<std::size_t>(y) * (width + 3) + x];
      ASSERT_TRUE(v == 0xFFFFFF || v == 0) << x << ", " << y;
      if (v != 0) lit.insert({x, y});
    }
    // The pitch beyond the width is not touched.
    EXPECT_EQ(frame[static_cast<std::size_t>(y) * (width + 3) + width], 7u);
  }
  std::set<std::pair<int, int>> expected;
  for (const auto& [px, py] : {std::pair{0, 0}, {639, 199}, {320, 100}}) {
    for (int dy = 0; dy < 4; ++dy) {
      for (int dx = 0; dx < 2; ++dx) expected.insert({10 + 2 * px + dx, 20 + 4 * py + dy});
    }
  }
  EXPECT_EQ(lit, expected);

  // A view larger than the frame is cut at its edges.
  std::vector<std::uint32_t> small(100 * 50, 7);
  ScalePicture(picture, {}, ViewRect{-10, -10, 640, 400}, small.data(), 100, 50, 100, 1, 0);
  EXPECT_EQ(small[0], 0u);  // (0, 0) of the picture lies outside
  for (std::uint32_t v : small) EXPECT_NE(v, 7u);

  const std::vector<std::uint8_t> grey = ScaleGrey(picture, {}, 1280, 400);
  EXPECT_EQ(grey[0], 255);
  EXPECT_EQ(grey[1], 255);
  EXPECT_EQ(grey[2], 0);
  EXPECT_EQ(grey[1280], 255);
  EXPECT_EQ(grey[2 * 1280], 0);
  EXPECT_EQ(grey[grey.size() - 1], 255);
}

// Shrunk, every source pixel is shown by exactly one shown pixel: the spans follow each
// other without a gap, each as long as the ratio allows.
TEST(WindowPictureTest, ShrinkingShowsEverySourcePixelOnce) {
  for (const auto& [destination, source] : {std::pair{480, 640},
                                            {500, 640},
                                            {320, 640},
                                            {639, 640},
                                            {160, 640},
                                            {1, 640},
                                            {120, 200}}) {
    int next = 0;
    for (int d = 0; d < destination; ++d) {
      const SourceSpan span = SourcePixels(d, destination, source);
      ASSERT_EQ(span.first, next) << destination << "/" << source << " at " << d;
      ASSERT_GE(span.last, span.first) << destination << "/" << source << " at " << d;
      EXPECT_GE(span.last - span.first + 1, source / destination);
      EXPECT_LE(span.last - span.first + 1, (source + destination - 1) / destination);
      next = span.last + 1;
    }
    EXPECT_EQ(next, source) << destination << "/" << source;
  }
  // Enlarged or kept, a shown pixel stands for the one pixel under its centre.
  for (const auto& [d, destination, source] :
       {std::tuple{0, 640, 640}, {639, 640, 640}, {5, 1280, 640}, {7, 325, 200}}) {
    const int s = SourcePixel(d, destination, source);
    EXPECT_EQ(SourcePixels(d, destination, source), (SourceSpan{s, s}));
  }
}

// Lines one pixel wide through the whole picture, at slopes from shallow to steep.
std::vector<std::uint8_t> DiagonalLines() {
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(ScreenWidth) * ScreenHeight, 0);
  const auto line = [&](int x0, int y0, int x1, int y1) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const int x = x0 + (x1 - x0) * i / steps;
      const int y = y0 + (y1 - y0) * i / steps;
      picture[static_cast<std::size_t>(y) * ScreenWidth + x] = 255;
    }
  };
  line(0, 0, 639, 199);
  line(0, 199, 639, 0);
  line(200, 0, 260, 199);
  line(0, 100, 639, 140);
  return picture;
}

// Shrunk in a terminal's cell area or a small window, a line stays whole: each shown
// column it crosses has a lit pixel where the line passes, and nothing else is lit.
TEST(WindowPictureTest, ShrinkingKeepsThinLinesWhole) {
  const std::vector<std::uint8_t> picture = DiagonalLines();
  // xterm's default font (6 x 13 cells), smaller cells still, a small window's picture.
  for (const auto& [width, height] :
       {std::pair{480, 325}, {400, 200}, {320, 100}, {160, 120}, {639, 199}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const std::vector<std::uint8_t> grey = ScaleGrey(picture, {}, width, height);
    for (int y = 0; y < height; ++y) {
      const SourceSpan rows = SourcePixels(y, height, ScreenHeight);
      for (int x = 0; x < width; ++x) {
        const SourceSpan columns = SourcePixels(x, width, ScreenWidth);
        bool any = false;
        for (int sy = rows.first; sy <= rows.last; ++sy) {
          for (int sx = columns.first; sx <= columns.last; ++sx) {
            any = any || picture[static_cast<std::size_t>(sy) * ScreenWidth + sx] != 0;
          }
        }
        ASSERT_EQ(grey[static_cast<std::size_t>(y) * width + x] != 0, any) << x << ", " << y;
      }
    }
    // So every shown column that a line crosses has a lit pixel: the steep line's columns
    // and every column of the shallow ones.
    for (int x = 0; x < width; ++x) {
      int lit = 0;
      for (int y = 0; y < height; ++y) lit += grey[static_cast<std::size_t>(y) * width + x] != 0;
      EXPECT_GE(lit, 1) << "column " << x;
    }
  }
  // The window's picture, shrunk into a window narrower than 640 pixels.
  const ViewRect view = FitPicture(500, 700, false);
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(500) * 700, 7);
  ScalePicture(picture, {}, view, frame.data(), 500, 700, 500, 1, 0);
  for (int x = 0; x < view.width; ++x) {
    int lit = 0;
    for (int y = view.y; y < view.y + view.height; ++y) {
      lit += frame[static_cast<std::size_t>(y) * 500 + view.x + x] != 0;
    }
    EXPECT_GE(lit, 1) << "column " << x;
  }
}

// ---- Keys ----

struct KeyCase {
  int symbol;
  int modifiers;
  KeyAction action;
  std::string key;
};

TEST(WindowKeysTest, KeysThatTypeNoTextBecomePcKeys) {
  const auto ext = [](int scanCode) { return ExtendedKey(scanCode); };
  const std::vector<KeyCase> cases = {
      {SDLK_F1, 0, KeyAction::Key, ext(59)},
      {SDLK_F10, 0, KeyAction::Key, ext(68)},
      {SDLK_F1, KMOD_LSHIFT, KeyAction::Key, ext(84)},
      {SDLK_F10, KMOD_RCTRL, KeyAction::Key, ext(103)},
      {SDLK_F5, KMOD_LALT, KeyAction::Key, ext(108)},
      {SDLK_F11, 0, KeyAction::Key, ext(133)},
      {SDLK_F12, KMOD_LSHIFT, KeyAction::Key, ext(136)},
      {SDLK_F3, KMOD_NUM | KMOD_CAPS, KeyAction::Key, ext(61)},  // locks change nothing
      {SDLK_UP, 0, KeyAction::Key, ext(72)},
      {SDLK_DOWN, 0, KeyAction::Key, ext(80)},
      {SDLK_LEFT, 0, KeyAction::Key, ext(75)},
      {SDLK_RIGHT, 0, KeyAction::Key, ext(77)},
      {SDLK_HOME, 0, KeyAction::Key, ext(71)},
      {SDLK_END, 0, KeyAction::Key, ext(79)},
      {SDLK_PAGEUP, 0, KeyAction::Key, ext(73)},
      {SDLK_PAGEDOWN, 0, KeyAction::Key, ext(81)},
      {SDLK_INSERT, 0, KeyAction::Key, ext(82)},
      {SDLK_DELETE, 0, KeyAction::Key, ext(83)},
      {SDLK_LEFT, KMOD_LCTRL, KeyAction::Key, ext(115)},
      {SDLK_KP_8, 0, KeyAction::Key, ext(72)},  // the keypad without Num Lock
      {SDLK_KP_PERIOD, 0, KeyAction::Key, ext(83)},
      {SDLK_KP_8, KMOD_NUM, KeyAction::None, ""},  // ... with it, a digit typed
      {SDLK_RETURN, 0, KeyAction::Key, "\r"},
      {SDLK_KP_ENTER, KMOD_NUM, KeyAction::Key, "\r"},
      {SDLK_RETURN, KMOD_LCTRL, KeyAction::Key, "\n"},
      {SDLK_BACKSPACE, 0, KeyAction::Key, "\b"},
      {SDLK_ESCAPE, 0, KeyAction::Key, "\x1b"},
      {SDLK_TAB, 0, KeyAction::Key, "\t"},
      {SDLK_TAB, KMOD_RSHIFT, KeyAction::Key, ext(15)},
      {SDLK_a, KMOD_LCTRL, KeyAction::Key, "\x01"},
      {SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, KeyAction::Key, "\x1a"},
      {SDLK_c, KMOD_LCTRL, KeyAction::Quit, ""},
      {SDLK_f, KMOD_LCTRL, KeyAction::Key, "\x06"},  // the prefix of F1-F10
      {SDLK_1, KMOD_LALT, KeyAction::Key, ext(59)},  // Alt with a digit: F1-F10
      {SDLK_9, KMOD_RALT, KeyAction::Key, ext(67)},
      {SDLK_0, KMOD_LALT | KMOD_NUM, KeyAction::Key, ext(68)},
      {SDLK_KP_1, KMOD_LALT | KMOD_NUM, KeyAction::None, ""},  // not the keypad's
      {SDLK_1, 0, KeyAction::None, ""},
      {SDLK_a, 0, KeyAction::None, ""},  // typed text comes as text
      {SDLK_a, KMOD_LSHIFT, KeyAction::None, ""},
      {SDLK_SPACE, 0, KeyAction::None, ""},
      {SDLK_SCROLLLOCK, 0, KeyAction::None, ""},  // a state, read when asked
      {SDLK_LSHIFT, KMOD_LSHIFT, KeyAction::None, ""},
  };
  for (const KeyCase& c : cases) {
    const HostKey key = MapWindowKey(c.symbol, c.modifiers);
    EXPECT_EQ(key.action, c.action) << c.symbol << " with " << c.modifiers;
    EXPECT_EQ(key.key, c.key) << c.symbol << " with " << c.modifiers;
  }
}

TEST(WindowKeysTest, TypedTextBecomesPcCharacters) {
  using Keys = std::vector<std::string>;
  EXPECT_EQ(MapTypedText("aZ 9"), (Keys{"a", "Z", " ", "9"}));
  EXPECT_EQ(MapTypedText("\xC3\xA9\xC2\xBD"), (Keys{"\x82", "\xAB"}));  // é and ½
  // Characters the PC lacks, control characters and broken UTF-8 are left out.
  EXPECT_EQ(MapTypedText("\xE2\x82\xAC"
                          "a\x01\x7F\xFF"
                          "b"),
            (Keys{"a", "b"}));
  EXPECT_TRUE(MapTypedText("").empty());
}

}  // namespace

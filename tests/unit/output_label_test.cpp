// Label mode: the cursor's moves and wraps, typing, erasing back to the clean plot, and
// the glyph table's plane layout, checked pixel by pixel against the whole screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output_test_support.h"

namespace {

using namespace output_test;

// Keys are strings, so a case can mix these extended keys with typed characters in one list and
// pass each through LabelKey in the same way.
const std::string Right = Ext(scan::Right);
const std::string Left = Ext(scan::Left);
const std::string Up = Ext(scan::Up);
const std::string Down = Ext(scan::Down);
const std::string ShiftTab = Ext(scan::ShiftTab);
const std::string Del = Ext(scan::Delete);
const std::string BS = "\b";
const std::string Tab = "\t";

// A cell written during the case: a glyph's code, or 0 for a cell put back from the clean
// plot. Later cells lie over earlier ones.
struct Cell {
  int x;
  int y;
  // Code 0 and a typed space differ: 0 expects the clean plot's pixels back, while ' ' expects the
  // blank glyph, which hides the plot and any label under it.
  int code;
};

// A case starts at (0, 0) over the clean plot. The cells list everything the keys may leave
// changed on the screen besides the cursor, so an empty list demands that moves alone leave no
// trace.
struct LabelCase {
  const char* name;
  // On, an arrow key moves by 8 pixels; off, by 1. Typing, backspace and delete move by 8 either
  // way: three single steps and a Q end at 3 + 8 = 11.
  bool scrollLock;
  std::vector<std::string> keys;
  int x;  // where the cursor ends
  int y;
  std::vector<Cell> cells;
};

std::vector<std::string> Repeat(const std::string& key, int times) {
  return std::vector<std::string>(static_cast<std::size_t>(times), key);
}

// Joins key lists in order, so that repeated moves can stand before or between single keys.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// The cursor's left edge stays within 0 to 632 and its top within 0 to 192, so that the 8 x 8 cell
// fits on the screen. A move past an edge lands on the opposite limit whatever the step: left from
// 0 by 1 gives 632, not 639. Tab stops lie at 79, 159 and so on to 559, so eight tabs from 0 pass
// seven stops and wrap. Five lefts by 8 go 632, 624, 616, 608, 600, which is beyond the last stop.
const LabelCase LabelCases[] = {
    {"A then B", true, {"A", "B"}, 16, 0, {{0, 0, 'A'}, {8, 0, 'B'}}},
    {"a character at column 632 wraps to column 0 of its row",
     true,
     {Down, Left, "X"},
     0,
     8,
     {{632, 8, 'X'}}},
    {"three single steps right", false, Repeat(Right, 3), 3, 0, {}},
    {"a character over two display bytes",
     false,
     Join({Repeat(Right, 3), {"Q"}}),
     11,
     0,
     {{3, 0, 'Q'}}},
    {"backspace restores the two-byte cell",
     false,
     Join({Repeat(Right, 3), {"Q", BS}}),
     3,
     0,
     {{3, 0, 'Q'}, {3, 0, 0}}},
    {"backspace from column 3 goes to 632",
     false,
     Join({Repeat(Right, 3), {BS}}),
     632,
     0,
     {{632, 0, 0}}},
    {"delete on an odd row keeps the label before it",
     false,
     Join({Repeat(Down, 3), Repeat(Right, 5), {"M", "N", Del}}),
     13,
     3,
     {{5, 3, 'M'}, {13, 3, 'N'}, {13, 3, 0}}},
    {"delete from column 0 erases at 632", true, {Del}, 632, 0, {{632, 0, 0}}},
    {"a blank covers a label", true, {"A", Left, " "}, 8, 0, {{0, 0, 'A'}, {0, 0, ' '}}},
    {"the last printable code", true, {"~"}, 8, 0, {{0, 0, '~'}}},
    {"typing at the bottom right corner", true, {Up, Left, "Z"}, 0, 192, {{632, 192, 'Z'}}},
    {"tab from 0 goes to 79", true, {Tab}, 79, 0, {}},
    {"tab from 79 goes to 159", true, {Tab, Tab}, 159, 0, {}},
    {"tab from 559 goes to 0", true, Repeat(Tab, 8), 0, 0, {}},
    {"tab from 600 goes to 0", true, Join({Repeat(Left, 5), {Tab}}), 0, 0, {}},
    {"tab from 632 goes to 0", true, {Left, Tab}, 0, 0, {}},
    {"shift tab from 0 goes to 632", true, {ShiftTab}, 632, 0, {}},
    {"shift tab from 80 goes to 79", false, {Tab, Right, ShiftTab}, 79, 0, {}},
    {"shift tab from 79 goes to 632", true, {Tab, ShiftTab}, 632, 0, {}},
    {"shift tab from 632 goes to 559", true, {ShiftTab, ShiftTab}, 559, 0, {}},
    {"enter goes to column 0 of the next cell row", false, {Right, Down, Enter}, 0, 9, {}},
    {"enter from row 192 goes to row 0", true, {Up, Right, Enter}, 0, 0, {}},
    {"up from row 0 by 8 goes to 192", true, {Up}, 0, 192, {}},
    {"up from row 0 by 1 goes to 192", false, {Up}, 0, 192, {}},
    {"down from 192 by 8 goes to 0", true, {Up, Down}, 0, 0, {}},
    {"down from 192 by 1 goes to 0", false, {Up, Down}, 0, 0, {}},
    {"down by 1", false, {Down}, 0, 1, {}},
    {"right from 632 by 1 goes to 0", false, {Left, Right}, 0, 0, {}},
    {"right from 632 by 8 goes to 0", true, {Left, Right}, 0, 0, {}},
    {"left from 0 by 1 goes to 632", false, {Left}, 632, 0, {}},
    {"keys without a meaning are ignored",
     true,
     {"\x1b", "\x01", "\x1f", "\x7f", "\xff", Ext(scan::Home), Ext(scan::F10), Ext(scan::PageDown)},
     0,
     0,
     {}},
};

// The clean plot is a pattern rather than a dark screen, so a cell restored from it can be told
// from one merely blanked. The screen starts as a copy of it, without a cursor.
class LabelTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    State.TextTable = TestTextTable();
    State.CleanPlotImage = PatternImage();
    SetDisplayMemory(State.CleanPlotImage);
    LabelX = 0;
    LabelY = 0;
  }

  // The screen the case must leave: the clean plot, the cells in order, and the cursor
  // cell inverted.
  static ScreenImage Expected(const LabelCase& c) {
    ScreenImage image = State.CleanPlotImage;
    for (const Cell& cell : c.cells) {
      const auto rows = TestGlyphRows(cell.code);
      for (int r = 0; r < 8; ++r) {
        for (int col = 0; col < 8; ++col) {
          const int x = cell.x + col;
          const int y = cell.y + r;
          // Bit 7 of a glyph row is its leftmost pixel, hence the shift by 7 - col. The restored
          // pixel is read from the clean plot and not from the image being built, which may
          // already hold a label there.
          const bool lit = cell.code == 0 ? ImagePixel(State.CleanPlotImage, x, y)
                                          : ((rows[static_cast<std::size_t>(r)] >> (7 - col)) & 1);
          SetImagePixel(image, x, y, lit);
        }
      }
    }
    // The cursor is inverted last, since it lies over the finished cells. Inverted before them, it
    // would be overwritten wherever a cell ends up under it.
    for (int y = c.y; y < c.y + 8; ++y) {
      for (int x = c.x; x < c.x + 8; ++x) SetImagePixel(image, x, y, !ImagePixel(image, x, y));
    }
    return image;
  }
};

// Every differing pixel as "(x, y)", at most a few.
std::string Differences(const ScreenImage& got, const ScreenImage& want) {
  // An empty result means the images are equal, which is what the caller compares with. The ninth
  // difference ends the search, so a wholly wrong screen still gives a short message.
  std::string list;
  int shown = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (ImagePixel(got, x, y) == ImagePixel(want, x, y)) continue;
      if (++shown > 8) return list + " ...";
      list += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return list;
}

TEST_F(LabelTest, KeySequencesMoveTypeAndErase) {
  for (const LabelCase& c : LabelCases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own fresh screen and position, because the cases share one fixture. The
    // cursor is drawn before the first key: it works by inversion, and the expected image holds
    // exactly one inverted cell at the end.
    SetDisplayMemory(State.CleanPlotImage);
    LabelX = 0;
    LabelY = 0;
    host.scrollLock = c.scrollLock;
    ToggleLabelCursor();
    for (const std::string& key : c.keys) LabelKey(key);
    EXPECT_EQ(LabelX, c.x);
    EXPECT_EQ(LabelY, c.y);
    const ScreenImage want = Expected(c);
    EXPECT_EQ(Differences(DisplayMemory(), want), "");
  }
}

// The lock changes between keys while the cursor is up: right by 8, right by 1 and down by 8 give
// (9, 8). A step kept from the start of label mode would give another position.
TEST_F(LabelTest, ScrollLockIsReadAtEveryMove) {
  ToggleLabelCursor();
  host.scrollLock = true;
  LabelKey(Right);
  host.scrollLock = false;
  LabelKey(Right);
  host.scrollLock = true;
  LabelKey(Down);
  EXPECT_EQ(LabelX, 9);
  EXPECT_EQ(LabelY, 8);
  EXPECT_EQ(ReadLabelStep(), 8);
  host.scrollLock = false;
  EXPECT_EQ(ReadLabelStep(), 1);
}

// Inverting the same cell twice cancels out, so the one call both shows and hides the cursor. The
// position must not change between the two calls. At (5, 3) the cell also straddles two display
// bytes and starts on an odd row.
TEST_F(LabelTest, CursorToggledTwiceLeavesTheScreen) {
  LabelX = 5;
  LabelY = 3;
  ToggleLabelCursor();
  EXPECT_NE(DisplayMemory(), State.CleanPlotImage);
  ToggleLabelCursor();
  EXPECT_EQ(DisplayMemory(), State.CleanPlotImage);
}

TEST_F(LabelTest, EraseTakesThePlotAsDrawnNotTheScreen) {
  // Labels typed earlier are not in the clean copy: erasing shows the plot under them.
  ScreenImage screen{};
  // The dark screen differs from the clean plot, so the erased cell shows which of the two it was
  // taken from. Pixels outside columns 13 to 20 and rows 7 to 14 must stay dark.
  SetDisplayMemory(screen);
  LabelX = 13;
  LabelY = 7;
  EraseLabelCell();
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const bool inCell = x >= 13 && x < 21 && y >= 7 && y < 15;
      ASSERT_EQ(PixelAt(x, y), inCell && ImagePixel(State.CleanPlotImage, x, y))
          << "(" << x << ", " << y << ")";
    }
  }
}

TEST_F(LabelTest, RecordClaimingMoreRowsThanItHoldsDrawsBlankRows) {
  // A record of 16 x 8 needs 16 data bytes; one of 8 x 24 needs 24, more than its 16.
  auto table = TestTextTable();
  // The table starts at code 32, so 'A' has slot 33 and the byte changed below is 4 * 33 + 2 =
  // 134.
  const int slot = 'A' - 32;
  table[static_cast<std::size_t>(4 * slot + 2)] = 24;  // the height, in the first plane
  State.TextTable = table;
  SetDisplayMemory(ScreenImage{});
  LabelX = 0;
  LabelY = 0;
  PutGlyph('A');
  const auto rows = TestGlyphRows('A');
  // The 24 rows fall into three parts: 0 to 7 are the glyph, 8 to 15 the rest of the record's
  // data, and 16 to 23 lie past its 16 bytes and must come out dark instead of showing the next
  // record.
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool lit = false;
      if (y < 8) lit = ((rows[static_cast<std::size_t>(y)] >> (7 - x)) & 1) != 0;
      if (y >= 8 && y < 16) lit = true;  // the record's unused bytes, 0xFF in this table
      ASSERT_EQ(PixelAt(x, y), lit) << "(" << x << ", " << y << ")";
    }
  }
}

std::string ShadowText(int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    // Row and column count from 1, as on the PC's text screen, while the cells are one array from
    // 0. A cell never written holds 0 and reads as a blank.
    const int code = Console().cells[static_cast<std::size_t>((row - 1) * TextColumns + c - 1)];
    text += code == 0 ? ' ' : static_cast<char>(code);
  }
  return text;
}

struct EntryCase {
  int plotLoaded;
  int dataLineState;
  int mask;
};

TEST_F(LabelTest, EntryShowsTheKeysOfTheScreenUnder) {
  // Over a loaded plot neither the view menu nor the data line key is offered.
  const EntryCase cases[] = {{0, 1, 863}, {0, -1, 351}, {1, 1, 335}, {1, -1, 335}};
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.mask);
    State.PlotLoaded = c.plotLoaded;
    State.DataLineState = c.dataLineState;
    State.KeyRowShown = -1;  // F7 had hidden the bar
    TestHost entryHost;
    entryHost.scrollLock = true;
    SetHost(&entryHost);
    // Label mode is left here by the ProgramEnd exception, so the checks below see the state as it
    // stood at that moment. The fixture's host is put back first, because entryHost ends with this
    // pass of the loop.
    EXPECT_THROW(LabelMode(), ProgramEnd);
    SetHost(&host);
    EXPECT_EQ(State.LiveKeyMask, c.mask);
    EXPECT_EQ(State.KeyRowShown, 1);
    EXPECT_EQ(State.LabelModeActive, 1);
    EXPECT_EQ(ShadowText(25, 1, 6), "1-Plot");
  }
}

TEST_F(LabelTest, EntryMessageGoesWithTheFirstKeyWhichActs) {
  bool messageShown = false;
  bool cursorShown = false;
  // The callback looks at the screen before it presses the key, since the key removes the message.
  // It only records what it saw, and the checks follow once LabelMode has ended.
  host.Then([&] {
    messageShown = ShadowText(1, 3, 17) == "Label mode active";
    cursorShown = PixelAt(0, 0) != ImagePixel(State.CleanPlotImage, 0, 0);
    PressKey("A");
  });
  EXPECT_THROW(LabelMode(), ProgramEnd);
  EXPECT_TRUE(messageShown);
  EXPECT_TRUE(cursorShown);
  EXPECT_EQ(ShadowText(1, 3, 34), std::string(34, ' '));
  // The 34 blanks cleared their cells; the typed A and the cursor after it stand in row 0.
  for (int y = 0; y < 8; ++y) {
    // Text columns 3 to 36 are pixels 16 to 287. The A takes pixels 0 to 7 and the cursor 8 to 15,
    // so both lie left of the blanked part, and the cursor still inverts the clean plot.
    for (int x = 16; x < 288; ++x) ASSERT_FALSE(PixelAt(x, y)) << x << ", " << y;
  }
  EXPECT_EQ(LabelX, 8);
  EXPECT_EQ(LabelY, 0);
  const auto rows = TestGlyphRows('A');
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(PixelAt(c, r), ((rows[static_cast<std::size_t>(r)] >> (7 - c)) & 1) != 0);
      EXPECT_EQ(PixelAt(8 + c, r), !ImagePixel(State.CleanPlotImage, 8 + c, r));
    }
  }
}

// The character set the build makes, loaded as start-up loads it, draws the console's own
// glyphs: the generator and the label mode agree on the plane layout.
TEST_F(LabelTest, BuiltCharacterSetDrawsTheFontsGlyphs) {
  const std::filesystem::path folder = ORBI_BINARY_DIR;
  ASSERT_TRUE(std::filesystem::exists(folder / "ortext.bin"));
  SetProgramFolder(folder.string());
  // Clearing the fixture's test table first ensures that the glyphs checked come from the loaded
  // file.
  State.TextTable.fill(0);
  LoadImage("ortext.bin", State.TextTable.data(), State.TextTable.size(), 0, OperationSite{1});
  for (int code = 32; code <= 126; ++code) {
    SCOPED_TRACE(code);
    SetDisplayMemory(ScreenImage{});
    // Column 3 makes each glyph cross a display byte and row 5 starts it on an odd line, so a
    // mistake in the shift or in the order of the rows would show.
    LabelX = 3;
    LabelY = 5;
    PutGlyph(code);
    const auto& glyph = Glyph(code);
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        ASSERT_EQ(PixelAt(3 + c, 5 + r),
                  ((glyph[static_cast<std::size_t>(r)] >> (7 - c)) & 1) != 0);
      }
    }
  }
}

}  // namespace

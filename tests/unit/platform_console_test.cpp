// The console: text cells and cursor, lines and their pixel choice, image blocks, text
// on the graphics screen and its shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "test_pc.h"

namespace {

using test_pc::ResetPc;
using test_pc::RowText;
using test_pc::TestHost;

using PixelSet = std::set<std::pair<int, int>>;

// The tests call the console's drawing, block, text and cursor functions directly and read the
// outcome back as lit pixels, display memory bytes, character cells and cursor position.
// Collecting the lit pixels of the whole screen lets one comparison catch both missing and stray
// pixels. Errors are mostly checked with no handler armed, so that they arrive as exceptions
// carrying a code and a site. The fixture resets the PC around each test, and a test chooses its
// screen mode itself before it draws.
PixelSet LitPixels() {
  PixelSet lit;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      if (PixelAt(x, y)) lit.insert({x, y});
  return lit;
}

// Runs the operation and hands back the error it threw, so the caller can check code and site. If
// nothing is thrown, the test is marked as failed and goes on with an Overflow error, which also
// fails a caller's check for IllegalFunctionCall.
template <class F>
UnhandledError ExpectUnhandled(F&& operation) {
  try {
    operation();
  } catch (const UnhandledError& error) {
    return error;
  }
  ADD_FAILURE() << "no error was raised";
  return UnhandledError{ErrorCode::Overflow, OperationSite{}};
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPc(&host_); }
  // The host is a member of the fixture and dies with it, so the PC is reset without a host before
  // that happens.
  void TearDown() override { ResetPc(); }
  TestHost host_;
};

// ---- Lines ----

struct LineCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  int x1, y1, x2, y2;
  PixelSet pixels;
  // Where LastPixel must stand afterwards: the second end after clamping, not necessarily the
  // largest x or y.
  Pixel last;
};

class DrawLineTest : public ConsoleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DrawLineTest, SetsExactlyThePixelsOfTheRule) {
  const LineCase& c = GetParam();
  SetGraphicsMode();
  DrawLine(c.x1, c.y1, c.x2, c.y2, 1);
  EXPECT_EQ(LitPixels(), c.pixels);
  EXPECT_EQ(LastPixel(), c.last);
}

// Both ends are included, and y1 must not be greater than y2, or the set is empty.
PixelSet Column(int x, int y1, int y2) {
  PixelSet set;
  for (int y = y1; y <= y2; ++y) set.insert({x, y});
  return set;
}

// The count is in pixels, not steps: 4 pixels from (5, 5) with steps -1 and 1 end at (2, 8).
PixelSet Diagonal(int x, int y, int count, int stepX, int stepY) {
  PixelSet set;
  for (int i = 0; i < count; ++i) set.insert({x + i * stepX, y + i * stepY});
  return set;
}

// Halfway between two pixels, the one towards the end is taken: from (0, 0) to (4, 1) the line is
// at y 0.5 for x 2 and lights (2, 1), while the reverse lights (2, 0). Ends outside the screen are
// moved to its edge before the line is worked out. So (-10, 100) to (-3, 120) becomes a column at
// x 0 instead of vanishing, and (700, 250) becomes (639, 199), which makes that line a true
// diagonal.
INSTANTIATE_TEST_SUITE_P(
    Lines, DrawLineTest,
    ::testing::Values(
        LineCase{"ShallowFromOrigin", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}, {3, 1}},
        LineCase{"ShallowLonger", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}, {4, 1}},
        // The same line drawn the other way round takes other pixels.
        LineCase{"ShallowReversed", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}, {0, 0}},
        LineCase{"Steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}, {1, 3}},
        LineCase{"SteepReversed", 1, 4, 0, 0, {{1, 4}, {1, 3}, {0, 2}, {0, 1}, {0, 0}}, {0, 0}},
        LineCase{"SteepUpRight",
                 10,
                 20,
                 12,
                 13,
                 {{10, 20}, {10, 19}, {11, 18}, {11, 17}, {11, 16}, {11, 15}, {12, 14}, {12, 13}},
                 {12, 13}},
        LineCase{"EqualDistances", 5, 5, 2, 8, Diagonal(5, 5, 4, -1, 1), {2, 8}},
        LineCase{"OnePoint", 7, 9, 7, 9, {{7, 9}}, {7, 9}},
        LineCase{
            "Horizontal", 14, 5, 10, 5, {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}}, {10, 5}},
        LineCase{"Vertical", 3, 197, 3, 199, Column(3, 197, 199), {3, 199}},
        LineCase{"ClampedToTopLeft", -5, -7, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}, {3, 1}},
        LineCase{
            "ClampedToBottomRight", 630, 190, 700, 250, Diagonal(630, 190, 10, 1, 1), {639, 199}},
        LineCase{"ClampedOffTheLeftEdge", -10, 100, -3, 120, Column(0, 100, 120), {0, 120}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, LineColoursSetAndClear) {
  SetGraphicsMode();
  DrawLine(0, 10, 9, 10, 3);  // odd colours light pixels
  DrawLine(3, 10, 5, 10, 0);  // colour 0 clears them
  DrawLine(0, 12, 1, 12, 2);  // even colours clear too
  PixelSet expected;
  for (int x : {0, 1, 2, 6, 7, 8, 9}) expected.insert({x, 10});
  EXPECT_EQ(LitPixels(), expected);
}

TEST_F(ConsoleTest, LineColourOutOfRangeRaisesFiveAndDrawsNothing) {
  SetGraphicsMode();
  for (int colour : {4, 7, -1}) {
    const UnhandledError error = ExpectUnhandled([&] { DrawLine(0, 0, 10, 10, colour); });
    EXPECT_EQ(error.code, ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(error.site, console_site::DrawLine);
  }
  // Checked after three refused calls: the colour must be tested before the first pixel is set.
  EXPECT_TRUE(LitPixels().empty());
}

int Raised = 0;
// Returning normally is what asks for the retry. The count lives outside the function because the
// handler is a plain function without captures, and the test sets it to 0 before arming.
void CountAndRetry(ErrorCode, OperationSite) {
  ++Raised;
}

// An argument out of range stays out of range: a handler asking for a retry gets the
// operation abandoned instead of an endless repetition.
TEST_F(ConsoleTest, ARetriedArgumentErrorIsRaisedOnceAndAbandoned) {
  SetGraphicsMode();
  Raised = 0;
  ArmErrorHandler(CountAndRetry);
  SetCursor(5, 5);
  DrawLine(0, 0, 9, 9, 4);
  SetCursor(5, 81);
  PutImage(639, 0, ImageBlock{8, 0, 1, 0, 0xFF}, PutAction::Copy);
  const ImageBlock none = GetImage(0, 0, 640, 0);
  EXPECT_EQ(ReadScreenChar(26, 1), ' ');
  // Five bad calls, each raised once: colour 4, column 81, a block reaching past x 639, a corner
  // at x 640 and row 26. An abandoned read still returns something: a blank for the character, and
  // a bare header of four zeros for the block.
  EXPECT_EQ(Raised, 5);
  EXPECT_TRUE(LitPixels().empty());
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(none, (ImageBlock{0, 0, 0, 0}));
}

TEST_F(ConsoleTest, PixelsLieInTheInterleavedDisplayMemory) {
  SetGraphicsMode();
  DrawLine(0, 0, 0, 0, 1);
  DrawLine(9, 1, 9, 1, 1);
  DrawLine(639, 199, 639, 199, 1);
  DrawLine(100, 2, 100, 2, 1);
  // Even pixel rows start at byte 0 and odd ones at 8192, with 80 bytes to a row and the leftmost
  // pixel in bit 7. Pixel (100, 2) is in the second even row, so it lies at 80 + 100 / 8 = 92, bit
  // 7 - 4 = 3, which is 0x08. Pixel (639, 199) lies at 8192 + 99 * 80 + 79 = 16191, bit 0.
  EXPECT_EQ(ReadImageByte(0), 0x80);
  EXPECT_EQ(ReadImageByte(8192 + 1), 0x40);
  EXPECT_EQ(ReadImageByte(16191), 0x01);
  EXPECT_EQ(ReadImageByte(80 + 12), 0x08);
  int lit = 0;
  for (int offset = 0; offset < ScreenImageSize; ++offset) lit += ReadImageByte(offset) != 0;
  // The four pixels lie in four different bytes, so a higher count would mean a stray write.
  EXPECT_EQ(lit, 4);
  EXPECT_EQ(DisplayMemory()[80 + 12], 0x08);
  // Offsets outside the image read as 0 and raise no error.
  EXPECT_EQ(ReadImageByte(-1), 0);
  EXPECT_EQ(ReadImageByte(ScreenImageSize), 0);
}

TEST_F(ConsoleTest, RelativeLinesStartAtTheLastPixel) {
  SetGraphicsMode();
  DrawLine(50, 50, 60, 50, 1);
  // From (60, 50) the three moves end at y 52, 48 and 50 again, so the last pixel returns to its
  // start while the column from 48 to 52 is lit.
  DrawLineRelative(0, 2, 1);
  DrawLineRelative(0, -4, 1);
  DrawLineRelative(0, 2, 1);
  EXPECT_EQ(LastPixel(), (Pixel{60, 50}));
  PixelSet expected;
  for (int x = 50; x <= 60; ++x) expected.insert({x, 50});
  for (int y = 48; y <= 52; ++y) expected.insert({60, y});
  EXPECT_EQ(LitPixels(), expected);
  // Far-off distances are clamped like any other end.
  DrawLineRelative(std::numeric_limits<int>::max(), 0, 1);
  // 60 plus the largest int does not fit in an int, so the end has to be limited without forming
  // that sum in one.
  EXPECT_EQ(LastPixel(), (Pixel{639, 50}));
  DrawLineRelative(0, std::numeric_limits<int>::min(), 1);
  EXPECT_EQ(LastPixel(), (Pixel{639, 0}));
}

TEST_F(ConsoleTest, ALineIsACheckPoint) {
  // Static so that the trap's lambda can reach it without a capture. It is set to 0 separately
  // because a static keeps its value when the test is repeated in one process.
  static int runs = 0;
  runs = 0;
  BindKeyTrap(9, [] { ++runs; });
  KeyTrapOn(9);
  // Eight keys after F1 is F9, the key of trap 9. Pressing it runs nothing yet; the trap has run
  // by the time the line is drawn.
  PressKey(ExtendedKey(scan::F1 + 8));
  EXPECT_EQ(runs, 0);
  SetGraphicsMode();
  DrawLine(0, 0, 5, 5, 1);
  EXPECT_EQ(runs, 1);
}

TEST_F(ConsoleTest, ChangesShowInTheVersion) {
  SetGraphicsMode();
  // Read again before each change, so that every one of the three operations has to raise the
  // number by itself.
  std::uint64_t version = Console().version;
  DrawLine(1, 1, 5, 1, 1);
  EXPECT_GT(Console().version, version);
  version = Console().version;
  PrintText("x");
  EXPECT_GT(Console().version, version);
  version = Console().version;
  SetCursor(3, 3);
  EXPECT_GT(Console().version, version);
}

// ---- Image blocks ----

TEST_F(ConsoleTest, GetImageReadsRowsLeftmostPixelInBitSeven) {
  SetGraphicsMode();
  DrawLine(3, 2, 3, 2, 1);    // top-left corner of the block
  DrawLine(13, 2, 13, 2, 1);  // top-right: bit 5 of the second byte
  DrawLine(4, 6, 11, 6, 1);   // bottom row, pixels 1..8
  const ImageBlock block = GetImage(3, 2, 13, 6);
  // The header holds width and height, low byte first. 13 - 3 + 1 = 11 pixels need 2 bytes per
  // row, so 5 rows take 10 bytes after the 4 of the header. The bottom row starts with one dark
  // pixel, then 8 lit ones: 0x7F, 0x80.
  const ImageBlock expected = {11,   0,    5, 0,  // width 11, height 5
                               0x80, 0x20, 0, 0, 0, 0, 0, 0, 0x7F, 0x80};
  EXPECT_EQ(block, expected);
  // The corners may come in any order.
  EXPECT_EQ(GetImage(13, 6, 3, 2), expected);
  EXPECT_EQ(GetImage(3, 6, 13, 2), expected);
}

TEST_F(ConsoleTest, PutImageRoundTripsAtAnyPlace) {
  SetGraphicsMode();
  DrawLine(0, 0, 20, 7, 1);
  DrawLine(0, 7, 20, 0, 1);
  DrawLine(5, 0, 5, 7, 1);
  const ImageBlock block = GetImage(0, 0, 20, 7);
  const PixelSet drawn = LitPixels();
  ClearScreen();
  // The block is 21 by 8 pixels, so at (619, 192) it ends exactly at (639, 199). At x 3 and 101
  // its rows do not start on a byte boundary and their bits have to be shifted.
  for (const Pixel at : {Pixel{0, 0}, Pixel{3, 1}, Pixel{619, 192}, Pixel{101, 50}}) {
    PutImage(at.x, at.y, block, PutAction::Copy);
    EXPECT_EQ(GetImage(at.x, at.y, at.x + 20, at.y + 7), block);
    PixelSet shifted;
    for (const auto& [x, y] : drawn) shifted.insert({x + at.x, y + at.y});
    EXPECT_EQ(LitPixels(), shifted);
    ClearScreen();
  }
}

TEST_F(ConsoleTest, PutImageReplacesEveryPixelOfItsRectangleOnly) {
  SetGraphicsMode();
  for (int y = 0; y < 12; ++y) DrawLine(0, y, 20, y, 1);
  // 3 by 2 dark pixels, one byte per row. Put at (4, 4) it must darken x 4 to 6 in rows 4 and 5: a
  // copy writes dark pixels as well as lit ones.
  const ImageBlock empty = {3, 0, 2, 0, 0x00, 0x00};
  PutImage(4, 4, empty, PutAction::Copy);
  PixelSet expected;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x <= 20; ++x)
      if (!(y >= 4 && y <= 5 && x >= 4 && x <= 6)) expected.insert({x, y});
  EXPECT_EQ(LitPixels(), expected);
}

TEST_F(ConsoleTest, InvertedCopyInvertsTheBlockAndTwiceRestores) {
  SetGraphicsMode();
  DrawLine(10, 10, 17, 17, 1);
  DrawLine(30, 10, 40, 10, 1);  // outside the cell: left alone
  const PixelSet before = LitPixels();
  PutImage(10, 10, GetImage(10, 10, 17, 17), PutAction::CopyInverted);
  // The diagonal was lit where x equals y, so after the inversion the cell is lit exactly where
  // they differ.
  for (int y = 10; y <= 17; ++y)
    for (int x = 10; x <= 17; ++x) EXPECT_EQ(PixelAt(x, y), x != y) << x << "," << y;
  EXPECT_TRUE(PixelAt(30, 10));
  EXPECT_FALSE(PixelAt(9, 10));
  EXPECT_FALSE(PixelAt(18, 10));
  PutImage(10, 10, GetImage(10, 10, 17, 17), PutAction::CopyInverted);
  EXPECT_EQ(LitPixels(), before);
}

TEST_F(ConsoleTest, InvertedCopyIgnoresThePaddingBits) {
  SetGraphicsMode();
  // A row of 3 pixels still takes a whole byte. Inverting all 8 bits and drawing them would also
  // light x 3 to 7.
  const ImageBlock block = {3, 0, 1, 0, 0x00};
  PutImage(0, 0, block, PutAction::CopyInverted);
  EXPECT_EQ(LitPixels(), (PixelSet{{0, 0}, {1, 0}, {2, 0}}));
}

TEST_F(ConsoleTest, ABlockThatDoesNotFitRaisesFive) {
  SetGraphicsMode();
  const ImageBlock cell = {8, 0, 8, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // The header promises 8 rows of one byte, but only 2 bytes follow.
  const ImageBlock shortBlock = {8, 0, 8, 0, 0xFF, 0xFF};
  struct Case {
    int x, y;
    const ImageBlock* block;
  };
  // An 8-pixel block fits up to x 632 and y 192, so 633 and 193 are the first places to fail. With
  // the largest int, adding the width or height would overflow, so the check must hold there too.
  for (const Case& c :
       {Case{633, 0, &cell}, Case{0, 193, &cell}, Case{-1, 0, &cell}, Case{0, -1, &cell},
        Case{0, 0, &shortBlock}, Case{std::numeric_limits<int>::max(), 0, &cell},
        Case{0, std::numeric_limits<int>::max(), &cell}}) {
    const UnhandledError error =
        ExpectUnhandled([&] { PutImage(c.x, c.y, *c.block, PutAction::Copy); });
    EXPECT_EQ(error.code, ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(error.site, console_site::PutImage);
  }
  // Two bytes are less than the 4-byte header, so the length must be checked before the height is
  // read.
  const UnhandledError tiny = ExpectUnhandled([] {
    PutImage(0, 0, ImageBlock{8, 0}, PutAction::Copy);
  });
  EXPECT_EQ(tiny.code, ErrorCode::IllegalFunctionCall);
  EXPECT_TRUE(LitPixels().empty());
  // The last cell of the screen fits exactly.
  PutImage(632, 192, cell, PutAction::Copy);
  EXPECT_EQ(LitPixels().size(), 64u);
  EXPECT_TRUE(PixelAt(639, 199));
}

TEST_F(ConsoleTest, ABlockWithSpareBytesIsAccepted) {
  SetGraphicsMode();
  ImageBlock record(20, 0);  // a 20-byte glyph record: 8 x 8 and 8 unused bytes
  record[0] = 8;
  record[2] = 8;
  record[4] = 0x81;
  record[12] = 0xFF;  // unused: never drawn
  // An 8 by 8 block needs 4 + 8 = 12 bytes. A longer one passes, and bytes from index 12 on are
  // ignored.
  PutImage(8, 8, record, PutAction::Copy);
  EXPECT_EQ(LitPixels(), (PixelSet{{8, 8}, {15, 8}}));
}

TEST_F(ConsoleTest, GetImageOutsideTheScreenRaisesFive) {
  SetGraphicsMode();
  // Corners outside the screen are refused here, unlike the ends of a line, which are clamped.
  // Each set breaks one limit: x above 639, x below 0 and y above 199.
  for (const auto& corners :
       {std::array{0, 0, 640, 10}, std::array{-1, 0, 5, 5}, std::array{0, 0, 5, 200}}) {
    const UnhandledError error =
        ExpectUnhandled([&] { GetImage(corners[0], corners[1], corners[2], corners[3]); });
    EXPECT_EQ(error.code, ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(error.site, console_site::GetImage);
  }
}

TEST_F(ConsoleTest, SetDisplayMemoryShowsTheImage) {
  SetGraphicsMode();
  ScreenImage image{};
  image[ScreenImageOffset(17, 3)] = 0x40;  // pixel (17, 3)
  // The 100 even rows fill bytes 0 to 7999 and the odd ones start at 8192, so 8100 belongs to no
  // pixel and must survive without lighting one.
  image[8100] = 0xAA;                      // beyond the picture: kept as it is
  SetDisplayMemory(image);
  EXPECT_EQ(LitPixels(), (PixelSet{{17, 3}}));
  EXPECT_EQ(ReadImageByte(8100), 0xAA);
}

// ---- Text ----

TEST_F(ConsoleTest, TextGoesAtTheCursorWhichFollows) {
  SetTextMode();
  SetCursor(4, 10);
  PrintText("Hello");
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CursorColumn(), 15);
  // The second argument ends the line after the text, which moves the cursor to column 1 of the
  // next row.
  PrintText("!", true);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(RowText(4).substr(9, 6), "Hello!");
  EXPECT_EQ(ReadScreenChar(4, 10), 'H');
  EXPECT_EQ(ReadScreenChar(4, 16), ' ');
}

TEST_F(ConsoleTest, TextPastColumnEightyGoesOnAtTheNextRow) {
  SetTextMode();
  SetCursor(3, 79);
  PrintText("abc");
  EXPECT_EQ(ReadScreenChar(3, 79), 'a');
  EXPECT_EQ(ReadScreenChar(3, 80), 'b');
  EXPECT_EQ(ReadScreenChar(4, 1), 'c');
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CursorColumn(), 2);
  // A text over several rows, a bell in the middle, ending exactly at a row's end.
  SetCursor(6, 75);
  // Six d fill columns 75 to 80 of row 6. The bell takes no cell, so the first f lands in column
  // 80 of row 7 and the other 80 fill row 8. The cursor moves on as soon as column 80 is written,
  // hence row 9, column 1.
  PrintText(std::string(6, 'd') + std::string(79, 'e') + "\a" + std::string(81, 'f'));
  EXPECT_EQ(RowText(6).substr(74), std::string(6, 'd'));
  EXPECT_EQ(RowText(7), std::string(79, 'e') + "f");
  EXPECT_EQ(RowText(8), std::string(80, 'f'));
  EXPECT_EQ(Console().bells, 1u);
  EXPECT_EQ(CursorRow(), 9);
  EXPECT_EQ(CursorColumn(), 1);
}

// Wrapping or ending a line on row 25 goes back to column 1 of the same row. If the screen
// scrolled instead, the text on row 24 would move up.
TEST_F(ConsoleTest, RowTwentyFiveNeverScrolls) {
  SetTextMode();
  SetCursor(24, 1);
  PrintText("above");
  SetCursor(25, 79);
  PrintText("xyz");  // z wraps onto row 25 itself
  EXPECT_EQ(ReadScreenChar(25, 78), ' ');
  EXPECT_EQ(ReadScreenChar(25, 79), 'x');
  EXPECT_EQ(ReadScreenChar(25, 80), 'y');
  EXPECT_EQ(ReadScreenChar(25, 1), 'z');
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 2);
  PrintText("q", true);  // a line end on row 25 stays there
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(RowText(24).substr(0, 5), "above");
  EXPECT_EQ(RowText(25).substr(0, 3), "zq ");
}

TEST_F(ConsoleTest, CharacterSevenOnlySoundsTheBell) {
  SetTextMode();
  SetCursor(2, 5);
  PrintText("a\ab\a");
  SoundBell();
  EXPECT_EQ(RowText(2).substr(4, 3), "ab ");
  EXPECT_EQ(CursorColumn(), 7);
  // Two bells come from the text and one from SoundBell. The console's own count and the host's
  // must agree.
  EXPECT_EQ(Console().bells, 3u);
  EXPECT_EQ(host_.bells, 3);
}

TEST_F(ConsoleTest, ControlCodesAreWrittenAsCharacters) {
  SetTextMode();
  SetCursor(6, 1);
  // Built from a list of characters because a string made from a literal would end at the zero
  // code.
  const std::string codes = {'\x01', '\r', '\n', '\t', '\b', '\x1b', '\0', '\x1a'};
  PrintText(codes);
  for (std::size_t i = 0; i < codes.size(); ++i)
    EXPECT_EQ(ReadScreenChar(6, static_cast<int>(i) + 1), static_cast<unsigned char>(codes[i]));
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorColumn(), 9);
  // Codes above 127 must come back as positive values even where char is signed.
  PrintText("\xB0\xDB\xFF");
  EXPECT_EQ(ReadScreenChar(6, 9), 0xB0);
  EXPECT_EQ(ReadScreenChar(6, 10), 0xDB);
  EXPECT_EQ(ReadScreenChar(6, 11), 0xFF);
}

TEST_F(ConsoleTest, PrintNumberAddsOneBlank) {
  SetTextMode();
  PrintNumber(5.0f);
  PrintNumber(-12.0f, true);
  // A positive number has a blank in place of its sign: 5 gives a blank, 5 and a blank, and -12
  // gives its three characters and a blank.
  EXPECT_EQ(RowText(1).substr(0, 8), " 5 -12  ");
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(ConsoleTest, CursorOutsideTheScreenRaisesFiveAndStays) {
  SetCursor(7, 8, true, 0, 7);
  for (const auto& rc : {std::pair{1, 81}, std::pair{0, 1}, std::pair{26, 1}, std::pair{1, 0}}) {
    const UnhandledError error = ExpectUnhandled([&] { SetCursor(rc.first, rc.second); });
    EXPECT_EQ(error.code, ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(error.site, console_site::SetCursor);
  }
  ExpectUnhandled([] { SetCursor(1, 1, true, 0, 32); });
  EXPECT_EQ(CursorRow(), 7);
  EXPECT_EQ(CursorColumn(), 8);
  const UnhandledError read = ExpectUnhandled([] { ReadScreenChar(1, 81); });
  EXPECT_EQ(read.code, ErrorCode::IllegalFunctionCall);
}

TEST_F(ConsoleTest, CursorKeepsVisibilityAndShapeUnlessGiven) {
  SetCursor(2, 3, true, 0, 7);
  SetCursor(9, 9);
  EXPECT_TRUE(Console().cursor.visible);
  EXPECT_EQ(Console().cursor.startLine, 0);
  EXPECT_EQ(Console().cursor.endLine, 7);
  // Only visibility is given, so the cursor is hidden but the shape set in the first call stays.
  SetCursor(9, 10, false);
  EXPECT_FALSE(CursorVisible());
  EXPECT_EQ(Console().cursor.startLine, 0);
  EXPECT_EQ(CursorColumn(), 10);
}

TEST_F(ConsoleTest, ClearingAndModeSwitchesBlankTheScreen) {
  SetTextMode();
  SetCursor(10, 10);
  PrintText("text");
  ClearScreen();
  EXPECT_EQ(ReadScreenChar(10, 10), ' ');
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 1);
  // Clearing put the cursor at (1, 1), so that cell now holds an m and the blank read after the
  // mode switch proves the text was wiped.
  PrintText("more");
  SetGraphicsMode();
  EXPECT_EQ(Console().mode, ScreenMode::Graphics);
  EXPECT_EQ(ReadScreenChar(1, 1), ' ');
  DrawLine(0, 0, 100, 100, 1);
  SetTextMode();
  EXPECT_EQ(Console().mode, ScreenMode::Text);
  EXPECT_TRUE(LitPixels().empty());
  EXPECT_EQ(CursorRow(), 1);
}

// ---- Text on the graphics screen ----

TEST_F(ConsoleTest, GraphicsTextReplacesTheWholeCell) {
  SetGraphicsMode();
  for (int y = 8; y < 16; ++y) DrawLine(0, y, 39, y, 1);  // cells (2,1)..(2,5) lit
  SetCursor(2, 2);
  PrintText("A ");
  for (int i = 0; i < 8; ++i) {
    const int y = 8 + i;
    // The whole byte must equal the glyph's row: the background was lit, so pixels the glyph
    // leaves dark have to be cleared.
    EXPECT_EQ(ReadImageByte(ScreenImageOffset(8, y)), Glyph('A')[static_cast<std::size_t>(i)]);
    EXPECT_EQ(ReadImageByte(ScreenImageOffset(16, y)), 0);    // the blank cleared its cell
    EXPECT_EQ(ReadImageByte(ScreenImageOffset(0, y)), 0xFF);  // neighbours untouched
    EXPECT_EQ(ReadImageByte(ScreenImageOffset(24, y)), 0xFF);
  }
  EXPECT_EQ(ReadScreenChar(2, 2), 'A');
  EXPECT_EQ(ReadScreenChar(2, 3), ' ');
  EXPECT_EQ(CursorColumn(), 4);
}

// Wraps a glyph in the 8 by 8 header that PutImage expects, with one byte for each pixel row.
ImageBlock GlyphBlock(int code) {
  ImageBlock block = {8, 0, 8, 0};
  for (std::uint8_t row : Glyph(code)) block.push_back(row);
  return block;
}

// The cell (row, column), counted from 1, of a display memory drawn with a character.
void DrawGlyphAt(ScreenImage& image, int row, int column, int code) {
  // Cell (2, 2) starts at x 8, y 8. As x is a multiple of 8, a glyph row fills exactly one byte.
  // Only the image passed in changes, so the console learns nothing of a character.
  for (int i = 0; i < 8; ++i) {
    image[static_cast<std::size_t>(ScreenImageOffset(8 * (column - 1), 8 * (row - 1) + i))] =
        Glyph(code)[static_cast<std::size_t>(i)];
  }
}

TEST_F(ConsoleTest, GraphicsShadowHoldsWhatWasPutWhileItShows) {
  SetGraphicsMode();
  SetCursor(24, 1);
  // The literal is split because D and a are hex digits and would otherwise be read as part of the
  // escape.
  PrintText(
      "\x01"
      "Data");
  EXPECT_EQ(RowText(24).substr(0, 5),
            "\x01"
            "Data");
  // A line through a character hides it.
  DrawLine(8, 184, 15, 191, 1);
  // Row 24 covers y 184 to 191 and column 2 covers x 8 to 15, so the line crosses the D and leaves
  // the a next to it intact.
  EXPECT_EQ(ReadScreenChar(24, 2), ' ');
  EXPECT_EQ(ReadScreenChar(24, 3), 'a');
  // Lines that happen to form a character's shape are no character: the bottom row of a
  // cell is the low line's glyph, its fourth row the box-drawing line's.
  DrawLine(0, 15, 15, 15, 1);
  DrawLine(16, 11, 23, 11, 1);
  EXPECT_EQ(RowText(2).substr(0, 3), "   ");
  // A glyph put as a plain image block is drawn, not put there as a character.
  PutImage(80, 16, GlyphBlock('Q'), PutAction::Copy);
  EXPECT_EQ(ReadScreenChar(3, 11), ' ');
  // Put as that character, on the cell grid, it reads as one; inverted it shows none, and
  // inverted again it is back.
  PutImage(80, 16, GlyphBlock('Q'), PutAction::Copy, 'Q');
  EXPECT_EQ(ReadScreenChar(3, 11), 'Q');
  PutImage(80, 16, GetImage(80, 16, 87, 23), PutAction::CopyInverted);
  EXPECT_EQ(ReadScreenChar(3, 11), ' ');
  PutImage(80, 16, GetImage(80, 16, 87, 23), PutAction::CopyInverted);
  // The inverting calls name no character, and matching pixels alone were not enough above. So the
  // Q must have been remembered while its pixels were hidden.
  EXPECT_EQ(ReadScreenChar(3, 11), 'Q');
  // Off the cell grid a character covers parts of two cells and is none.
  PutImage(84, 32, GlyphBlock('R'), PutAction::Copy, 'R');
  // The block covers x 84 to 91, while column 11 ends at x 87 and column 12 starts at 88.
  EXPECT_EQ(RowText(5).substr(10, 2), "  ");
  // The program's own copy of the screen put back shows what it showed.
  SetDisplayMemory(ScreenImage(DisplayMemory()));
  EXPECT_EQ(ReadScreenChar(24, 3), 'a');
  EXPECT_EQ(ReadScreenChar(3, 11), 'Q');
}

TEST_F(ConsoleTest, APictureFromAFileShowsTheCharactersItsCellsShow) {
  SetGraphicsMode();
  SetCursor(24, 1);
  // Printed, so its minus sign must still read as one below, while the minus sign drawn only as
  // pixels must read as a blank.
  PrintText("X-");
  ScreenImage image = DisplayMemory();
  // Pairs a glyph drawn as pixels with the character ShowPicture should report. Letters and marks
  // such as ! are recognised by shape; the minus sign, the underscore, 196 and 219 must stay
  // blank.
  const struct {
    int code;
    int shown;
  } cases[] = {{'Z', 'Z'}, {'!', '!'}, {'~', '~'}, {'-', ' '}, {'_', ' '}, {196, ' '}, {219, ' '}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    DrawGlyphAt(image, 7, static_cast<int>(i) + 1, cases[i].code);
  }
  // The program's own copy puts back no text it did not print.
  SetDisplayMemory(image);
  // The same pixels set with SetDisplayMemory give no characters; recognising shapes is left to
  // ShowPicture.
  EXPECT_EQ(RowText(7).substr(0, std::size(cases)), std::string(std::size(cases), ' '));
  ShowPicture(image);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ReadScreenChar(7, static_cast<int>(i) + 1), cases[i].shown) << cases[i].code;
  }
  // What the program printed there itself still shows, '-' too.
  EXPECT_EQ(RowText(24).substr(0, 2), "X-");
}

TEST_F(ConsoleTest, APictureReadBackAfterAClearShowsTheTextPrintedIntoIt) {
  SetGraphicsMode();
  SetCursor(25, 1);
  PrintText("1-Plot");
  const ScreenImage saved = DisplayMemory();
  // Cleared, a question asked on another row, cleared again: the picture read back shows
  // what was printed into it, '-' too, where its pixels are those of the print.
  ClearScreen();
  // The cleared screen has its cursor at (1, 1), so this goes to row 1 and does not overwrite what
  // was printed on row 25.
  PrintText("Name? ");
  ClearScreen();
  ScreenImage changed = saved;
  // Column 6 starts at x 40 and row 25 ends at y 199. Flipping one pixel makes the cell differ
  // from the print, whatever the glyph had there.
  changed[static_cast<std::size_t>(ScreenImageOffset(40, 199))] ^= 0x10;  // into the 't'
  ShowPicture(changed);
  EXPECT_EQ(RowText(25).substr(0, 6), "1-Plo ");
  // A new graphics screen forgets it: a picture from a file shows no '-'.
  SetGraphicsMode();
  ShowPicture(saved);
  // The letters and the digit are still recognised by shape, but the minus sign was known only
  // from the print.
  EXPECT_EQ(RowText(25).substr(0, 6), "1 Plot");
}

TEST_F(ConsoleTest, TextModeCellsIgnoreTheDisplayMemory) {
  SetTextMode();
  PrintText("keep");
  // The line runs through the first cells of row 1, where on the graphics screen it would hide the
  // letters.
  DrawLine(0, 0, 639, 199, 1);
  EXPECT_EQ(RowText(1).substr(0, 4), "keep");
}

}  // namespace

// The key bar, the binding of the function keys and F7.
#include "program_test_support.h"

namespace {

using namespace program_test;

using KeysTest = RecoveryArmedTest;

// One key bar to draw and what row 25 must then hold.
struct BarCase {
  // Bit n-1 stands for function key n: 69 is 64 + 4 + 1, so F7, F3 and F1 are live.
  int mask;
  // With 'N' the bar drops "4-Print" even when the mask has its bit (8); 'E' and 'I' keep it.
  char printer;
  // Screen columns count from 1 and each key has 8 of them, so key n starts at 8 * (n - 1) + 1: F7
  // at 49, F10 at 73.
  std::vector<std::pair<int, std::string>> labels;
};

TEST_F(KeysTest, KeyBarShowsTheLiveKeysAtTheirColumns) {
  // 895 and 1023 differ only in F8's bit (128), yet expect the same labels, because F8 has none.
  const BarCase cases[] = {
      {69, 'E', {{1, "1-Plot"}, {17, "3-Load"}, {49, "7-Kyoff"}}},
      {69, 'N', {{1, "1-Plot"}, {17, "3-Load"}, {49, "7-Kyoff"}}},
      {256, 'I', {{65, "9-Menu"}}},
      {832, 'E', {{49, "7-Kyoff"}, {65, "9-Menu"}, {73, "10-Data"}}},
      {895,
       'I',
       {{1, "1-Plot"},
        {9, "2-Save"},
        {17, "3-Load"},
        {25, "4-Print"},
        {33, "5-View"},
        {41, "6-Label"},
        {49, "7-Kyoff"},
        {65, "9-Menu"},
        {73, "10-Data"}}},
      {895,
       'N',
       {{1, "1-Plot"},
        {9, "2-Save"},
        {17, "3-Load"},
        {33, "5-View"},
        {41, "6-Label"},
        {49, "7-Kyoff"},
        {65, "9-Menu"},
        {73, "10-Data"}}},
      {365,
       'E',
       {{1, "1-Plot"},
        {17, "3-Load"},
        {25, "4-Print"},
        {41, "6-Label"},
        {49, "7-Kyoff"},
        {65, "9-Menu"}}},
      {1023,
       'E',
       {{1, "1-Plot"},
        {9, "2-Save"},
        {17, "3-Load"},
        {25, "4-Print"},
        {33, "5-View"},
        {41, "6-Label"},
        {49, "7-Kyoff"},
        {65, "9-Menu"},
        {73, "10-Data"}}},
      {0, 'E', {}},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mask) + c.printer);
    State.LiveKeyMask = c.mask;
    State.PrinterType = c.printer;
    for (bool visible : {false, true}) {
      SetCursor(25, 1, visible);
      PrintText(std::string(80, '#'));  // the bar blanks 79 columns, not the 80th
      // The cursor starts away from row 25, so finding it there afterwards shows that drawing the
      // bar moves it and does not put it back; only its visibility is kept.
      SetCursor(3, 3, visible);
      ShowKeyBar();
      std::string expected(80, ' ');
      for (const auto& [column, label] : c.labels)
        expected.replace(column - 1, label.size(), label);
      expected[79] = '#';
      EXPECT_EQ(RowText(25), expected);
      EXPECT_EQ(CursorRow(), 25);
      EXPECT_EQ(CursorVisible(), visible);
    }
  }
}

TEST_F(KeysTest, ArmKeysSwitchesOnF1ToF9AndLeavesF10Alone) {
  for (TrapState f10 : {TrapState::Off, TrapState::On}) {
    ResetKeyboard();
    if (f10 == TrapState::On) KeyTrapOn(10);
    // An empty mask shows that arming does not depend on which keys are live; a dead key is
    // trapped too, and its handler decides what to do.
    State.LiveKeyMask = 0;
    ArmKeys();
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(KeyTrapState(n), TrapState::On) << n;
    EXPECT_EQ(KeyTrapState(10), f10);
  }
}

TEST_F(KeysTest, KeysThatAreNotLiveOnlySoundTheBell) {
  State.LiveKeyMask = 128 | 512;  // F8's bit never makes it live
  KeyTrapOn(10);
  ArmKeys();
  const Snapshot before = TakeSnapshot();
  for (int n = 1; n <= 8; ++n) PressKey(F(n));
  // Trapped keys are acted on here, not when pressed, so the bells are counted only after this
  // call.
  CheckPoint();
  EXPECT_EQ(Bells(), before.bells + 8);
  EXPECT_EQ(TakeSnapshot().rows, before.rows);
  EXPECT_EQ(KeysWaiting(), 0u);
}

TEST_F(KeysTest, UntrappedF10ReachesTheProgramAsItsExtendedCode) {
  SetKeyText(10, "");
  State.LiveKeyMask = 1023;
  ArmKeys();
  // F10's bit (512) is in the mask, but ArmKeys sets no trap for it, so the press stays in the
  // queue for PollKey.
  PressKey(F(10));
  EXPECT_EQ(PollKey(), F(10));
  EXPECT_EQ(Bells(), 0u);
}

TEST_F(KeysTest, ToggleKeyRowHidesAndShowsTheBarAndKeepsTheCursor) {
  State.LiveKeyMask = 69;
  State.PrinterType = 'E';
  ShowKeyBar();
  const std::string bar = RowText(25);
  // Each toggle gets its own cursor position and visibility, so a toggle that restored fixed or
  // stale values would fail.
  SetCursor(10, 20, false);
  ToggleKeyRow();
  EXPECT_EQ(State.KeyRowShown, -1);
  EXPECT_EQ(RowText(25), std::string(80, ' '));
  EXPECT_EQ(CursorRow(), 10);
  EXPECT_EQ(CursorColumn(), 20);
  EXPECT_FALSE(CursorVisible());
  SetCursor(12, 30, true);
  ToggleKeyRow();
  EXPECT_EQ(State.KeyRowShown, 1);
  EXPECT_EQ(RowText(25), bar);
  EXPECT_EQ(CursorRow(), 12);
  EXPECT_EQ(CursorColumn(), 30);
  EXPECT_TRUE(CursorVisible());
}

// A screen that draws the bar while F7 has hidden it shows the bar and leaves the flag:
// the next F7 only flips the flag and draws the bar once more, the one after hides it.
TEST_F(KeysTest, KeyBarDrawnWhileHiddenTakesTwoPressesToHide) {
  State.LiveKeyMask = 365;
  State.PrinterType = 'I';
  ShowKeyBar();
  const std::string bar = RowText(25);
  ToggleKeyRow();
  ShowKeyBar();
  EXPECT_EQ(State.KeyRowShown, -1);
  EXPECT_EQ(RowText(25), bar);
  ToggleKeyRow();
  EXPECT_EQ(State.KeyRowShown, 1);
  EXPECT_EQ(RowText(25), bar);
  ToggleKeyRow();
  EXPECT_EQ(RowText(25), std::string(80, ' '));
}

TEST_F(KeysTest, ToggleKeyRowOnTheGraphicsScreenClearsTheLabelCells) {
  SetGraphicsMode();
  State.LiveKeyMask = 895;
  State.PrinterType = 'E';
  ShowKeyBar();
  // This line lies outside the bar and must survive, which tells clearing row 25 from clearing the
  // whole screen.
  DrawLine(0, 100, 639, 100, 1);
  // Counts lit pixels in text row 25: cells are 8 pixels high, so it covers y from 24 * 8 = 192 to
  // 199.
  auto litInBar = [] {
    int lit = 0;
    for (int y = 192; y < 200; ++y)
      for (int x = 0; x < 640; ++x) lit += PixelAt(x, y) ? 1 : 0;
    return lit;
  };
  // Without this check, a bar that was never drawn would pass the test for zero below.
  EXPECT_GT(litInBar(), 0);
  ToggleKeyRow();
  EXPECT_EQ(litInBar(), 0);
  EXPECT_TRUE(PixelAt(320, 100));
}

}  // namespace

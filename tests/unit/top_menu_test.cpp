// The main menu's loop, the ways a handler leaves the activity it interrupted, and the
// plot command's reset.
#include "base/flow.h"
#include "program_test_support.h"

namespace {

using namespace program_test;

using MenuTest = RecoveryArmedTest;

// Every scripted key answers one wait, so four keys give four snapshots: waits[0] before any key,
// waits[1] after the first F7, waits[2] after the ignored "a", waits[3] after the second F7, whose
// wait Escape ends.
TEST_F(MenuTest, F7IsLiveAtTheMainMenuAndReturnsToItsWait) {
  State.PrinterType = 'E';
  host.Keys({F(7), "a", F(7), Esc});
  int status = -1;
  try {
    RunMenuLoop();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 0);
  ASSERT_EQ(host.waits.size(), 4u);
  // Labels start at column 8 * (key - 1) + 1: key 3 at 17, key 7 at 49. The full 80 columns are
  // compared, so a label for a key that is not live would fail here.
  EXPECT_EQ(host.waits[0].Row(25), RowWith({{1, "1-Plot"}, {17, "3-Load"}, {49, "7-Kyoff"}}));
  EXPECT_EQ(host.waits[1].Row(25), std::string(80, ' '));
  EXPECT_EQ(host.waits[1].Row(4), host.waits[0].Row(4));  // the menu was not drawn again
  EXPECT_EQ(host.waits[3].Row(25), host.waits[0].Row(25));
  // Blanking and redrawing row 25 has to put the cursor back, or the menu's wait would go on from
  // another place.
  for (const Snapshot& wait : host.waits) {
    EXPECT_EQ(wait.cursor.row, host.waits[0].cursor.row);
    EXPECT_EQ(wait.cursor.column, host.waits[0].cursor.column);
  }
  EXPECT_EQ(Bells(), 0u);
}

// Starts from the state a plot leaves behind, with both channels open, graphics on, flags set and
// key 10 trapped, so each check below proves a change made on the way to the menu.
TEST_F(MenuTest, MainMenuResetsThePlotStateAndClosesTheDataChannels) {
  const TempFolder folder;
  folder.Write("DATA.LST", "one\r\n");
  folder.Write("DATA.HDR", "two\r\n");
  MapDrive('A', folder.Path().string(), false);
  OpenInput(1, "A:DATA.LST", OperationSite{299});
  OpenInput(2, "A:DATA.HDR", OperationSite{299});
  SetGraphicsMode();
  State.PrinterType = 'N';
  State.LabelModeActive = 1;
  State.PlotDrawn = 1;
  State.PlotLoaded = 1;
  // 895 is 1023 - 128: bit n - 1 stands for key Fn, so F1 to F10 are live except F8. The menu must
  // narrow this to its own set.
  State.LiveKeyMask = 895;
  BindKeyTrap(10, RefuseKey);
  KeyTrapOn(10);
  // At the menu's wait both channels are free again.
  bool reopened = false;
  host.Then([&reopened] {
    ArmErrorHandler(nullptr);  // an error here would throw, not be answered
    // The two files are swapped between the channels, so neither open can succeed merely because
    // the old file is still there.
    OpenInput(1, "A:DATA.HDR", OperationSite{299});
    OpenInput(2, "A:DATA.LST", OperationSite{299});
    reopened = true;
    PressKey(Esc);
  });
  EXPECT_THROW(RunMenuLoop(), ProgramEnd);
  // Set as the last act before Escape; an error from either open would leave it false.
  EXPECT_TRUE(reopened);
  ASSERT_EQ(host.waits.size(), 1u);
  const Snapshot& menu = host.waits[0];
  EXPECT_EQ(menu.Row(4), RowWith({{35, "ORBIPLOT MENU"}}));
  EXPECT_EQ(menu.Row(6), RowWith({{35, "'ESC' to exit"}}));
  EXPECT_EQ(menu.Row(8), RowWith({{15, "F1  - Plot data"}, {50, "F2  - Save plot to disk"}}));
  EXPECT_EQ(menu.Row(10), RowWith({{15, "F3  - Load plot from disk"}, {50, "F4  - Print screen"}}));
  EXPECT_EQ(menu.Row(12), RowWith({{15, "F5  - View menu"}, {50, "F6  - Label plot"}}));
  EXPECT_EQ(menu.Row(14), RowWith({{15, "F7  - Turn key row off/on"}}));
  EXPECT_EQ(menu.Row(16), RowWith({{15, "F9  - Main menu (here)"}}));
  // The rows without menu text. Row 25 is left out because it holds the key labels.
  for (int row : {1, 2, 3, 5, 7, 9, 11, 13, 15, 17, 18, 19, 20, 21, 22, 23, 24})
    EXPECT_EQ(menu.Row(row), std::string(80, ' ')) << row;
  EXPECT_FALSE(menu.cursor.visible);
  EXPECT_EQ(menu.cursor.row, 17);
  // 69 = 1 + 4 + 64, the bits of F1, F3 and F7, the same three keys that row 25 labels.
  EXPECT_EQ(State.LiveKeyMask, 69);
  EXPECT_EQ(State.LabelModeActive, 0);
  EXPECT_EQ(State.PlotDrawn, 0);
  EXPECT_EQ(State.PlotLoaded, 1);  // only the plot command clears it
  EXPECT_EQ(KeyTrapState(10), TrapState::Off);
  // Escape: the screen cleared, text mode, status 0.
  EXPECT_EQ(Console().mode, ScreenMode::Text);
  // Read from the live screen after the loop has ended, unlike the snapshot above, which was taken
  // while the menu still stood.
  EXPECT_EQ(RowText(4), std::string(80, ' '));
}

TEST_F(MenuTest, MainMenuIgnoresEveryKeyButEscape) {
  State.PrinterType = 'E';
  host.Keys({"a", Enter, " ", ExtendedKey(scan::Up), ExtendedKey(scan::Delete), F(10), Esc});
  EXPECT_THROW(RunMenuLoop(), ProgramEnd);
  ASSERT_EQ(host.waits.size(), 7u);
  // Whole screens are compared, so an ignored key may not echo, move a label or leave any other
  // trace. It is also silent, where a refused function key rings the bell.
  for (const Snapshot& wait : host.waits) EXPECT_EQ(wait.rows, host.waits[0].rows);
  EXPECT_EQ(Bells(), 0u);
}

// ---- Leaving an activity ----

bool nestedWaitEnded = false;
void HandlerThatWaits() {
  WaitKey();  // an activity of its own, interrupted in turn
  // Reached only if the wait returns normally. An exception thrown by a handler inside it passes
  // over this line, which is how the tests tell an abandoned activity from a finished one.
  nestedWaitEnded = true;
}
void HandlerToMenuWait() {
  MenuWait();
}
void HandlerToMainMenu() {
  MainMenu();
}
void HandlerToStrayFallback() {
  // Thrown straight from the handler, with a site number that the fatal error's message must
  // repeat.
  throw Fallback{OperationSite{299}};
}

// F2 is taken at the loop's wait and starts a second wait inside its handler; F3 is taken there
// and leaves both. The third wait is the loop's own again, so Escape ends the program.
TEST_F(MenuTest, GoingToTheMenuWaitAbandonsEveryNestedActivityAndKeepsTheScreen) {
  // The flag outlives a test, so each test that reads it clears it first.
  nestedWaitEnded = false;
  BindKeyTrap(2, HandlerThatWaits);
  BindKeyTrap(3, HandlerToMenuWait);
  KeyTrapOn(2);
  KeyTrapOn(3);
  PrintAt(12, 5, "the plot stays");
  host.Keys({F(2), F(3), Esc});
  // With false the loop goes straight to its wait without drawing the main menu, which keeps the
  // text printed above.
  EXPECT_THROW(RunMenuLoop(false), ProgramEnd);
  EXPECT_FALSE(nestedWaitEnded);
  ASSERT_EQ(host.waits.size(), 3u);
  EXPECT_EQ(host.waits[2].Row(12), RowWith({{5, "the plot stays"}}));
  EXPECT_EQ(host.waits[2].Row(4), std::string(80, ' '));  // no main menu drawn
  // Both handlers were left by the throw; their keys act again.
  EXPECT_EQ(KeyTrapState(2), TrapState::On);
  EXPECT_EQ(KeyTrapState(3), TrapState::On);
}

// Same nesting as with the menu wait, but the way out is F9: the loop was started without a menu,
// so the one on the third snapshot can only come from the handler's jump.
TEST_F(MenuTest, GoingToTheMainMenuFromANestedHandlerShowsTheMenu) {
  nestedWaitEnded = false;
  State.PrinterType = 'E';
  BindKeyTrap(2, HandlerThatWaits);
  BindKeyTrap(9, HandlerToMainMenu);
  KeyTrapOn(2);
  KeyTrapOn(9);
  host.Keys({F(2), F(9), Esc});
  EXPECT_THROW(RunMenuLoop(false), ProgramEnd);
  EXPECT_FALSE(nestedWaitEnded);
  ASSERT_EQ(host.waits.size(), 3u);
  EXPECT_EQ(host.waits[2].Row(4), RowWith({{35, "ORBIPLOT MENU"}}));
  EXPECT_EQ(State.LiveKeyMask, 69);
}

TEST_F(MenuTest, AFallbackNoActivityTakesUpIsFatal) {
  BindKeyTrap(2, HandlerToStrayFallback);
  KeyTrapOn(2);
  // F2 answers the menu's wait; "x" answers the wait of the error message, after which the program
  // ends with status 1.
  host.Keys({F(2), "x"});
  int status = -1;
  try {
    RunMenuLoop(false);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(host.waits.size(), 2u);
  // Offset 19 is column 20, where the message starts. The error number itself is left unchecked.
  EXPECT_EQ(host.waits[1].Row(2).substr(19, 8), "error = ");
  EXPECT_NE(host.waits[1].Row(2).find("at line  299 "), std::string::npos);
}

TEST_F(MenuTest, PlotRunResetFromThePlotScreen) {
  SetGraphicsMode();
  State.PrinterType = 'E';
  State.PlotDrawn = 1;
  State.PlotLoaded = 1;
  State.LabelModeActive = 1;
  // These values differ from what the reset must leave, so a field it skipped would show.
  State.PointCount = 37;
  State.SeriesMin = 3;
  State.SeriesMax = 4;
  KeyTrapOn(10);
  PlotRunReset();
  EXPECT_EQ(Console().mode, ScreenMode::Text);
  // Row 25 is included: coming from the graphics screen, the reset leaves no key labels yet.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), std::string(80, ' '));
  // 256 is bit 8, the bit of F9.
  EXPECT_EQ(State.LiveKeyMask, 256);
  EXPECT_EQ(State.PlotDrawn, 0);
  EXPECT_EQ(State.PlotLoaded, 0);
  EXPECT_EQ(State.LabelModeActive, 0);
  EXPECT_EQ(State.PointCount, 0);
  // The limits come back reversed, minimum above maximum, the usual start for a running minimum
  // and maximum: a first value such as 5 is below one and above the other, and so replaces both.
  EXPECT_EQ(State.SeriesMin, 1000000.0F);
  EXPECT_EQ(State.SeriesMax, -1000000.0F);
  EXPECT_EQ(KeyTrapState(10), TrapState::Off);
  // Only F9 acts now: F1 pressed again is refused.
  PressKey(F(1));
  CheckPoint();
  EXPECT_EQ(Bells(), 1u);
}

// The counterpart of the reset from graphics: with the console already in text mode nothing is
// cleared, and the key row is redrawn with F9's label at column 8 * 8 + 1 = 65.
TEST_F(MenuTest, PlotRunResetFromTheMenuKeepsTheTextScreen) {
  State.PrinterType = 'E';
  PrintAt(4, 35, "ORBIPLOT MENU");
  PlotRunReset();
  EXPECT_EQ(RowText(4), RowWith({{35, "ORBIPLOT MENU"}}));
  EXPECT_EQ(RowText(25), RowWith({{65, "9-Menu"}}));
}

}  // namespace

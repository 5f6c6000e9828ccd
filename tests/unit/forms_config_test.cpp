// The plot-configuration form: its screen, its accept check in order, the configuration
// files it loads and writes, and the default view range.
#include <array>
#include <string>

#include "forms_test_support.h"

namespace {

using forms_test::Cells;
using forms_test::Completes;
using forms_test::MessageShown;
using forms_test::Press;

// Scripted keystrokes drive the plot-configuration form, and its effects are then read from the
// screen cells, the global State and the files on disk. Configure queues the keys and runs
// ConfigurePlot; it gives true when the form was accepted and false when the keys ran out with a
// form still waiting. Files must be put on disk before Configure, because the form loads them as
// it opens. Two tables hold the refusals: one goes through the keyboard, the other calls
// CheckConfigTexts directly and then compares the form with it. The constant is the byte expected
// at the end of each written file.
constexpr char EndMark = 26;

// Fills the ten fields from their first cells: top, bottom, left, right, grid, axes, frame,
// the three answers; then F10.
std::string Fill(const char* top, const char* bottom, const char* left, const char* right,
                 const char* grid, const char* axes, const char* frame, const char* answers) {
  // Enter moves to the next field, so an empty entry leaves that field as it was loaded, and a
  // one-digit entry changes only its first cell. Answers go in one character at a time: "NNY"
  // becomes N, Enter, N, Enter, Y, Enter. The tenth Enter wraps to field 1, which does no harm
  // because F10 is taken from any field.
  std::string keys;
  for (const char* entry : {top, bottom, left, right, grid, axes, frame}) {
    keys += entry;
    keys += "<Enter>";
  }
  for (const char* p = answers; *p != 0; ++p) {
    keys += *p;
    keys += "<Enter>";
  }
  return keys + "<F10>";
}

class ConfigTest : public forms_test::FormsTest {
 protected:
  // Runs the form on the keys; true when it was accepted.
  bool Configure(const std::string& keys) {
    // The keys have to be waiting before the form starts, since nothing can be typed while
    // ConfigurePlot runs. An exception other than running out of keys passes through to the
    // caller, and the disk error tests rely on that.
    Press(keys);
    return Completes([] { ConfigurePlot(); });
  }
  // An empty message means the refusal only rang; the bells themselves are counted by the caller.
  void ExpectRefused(int row, int column, const std::string& message) {
    EXPECT_EQ(Console().cursor.row, row);
    EXPECT_EQ(Console().cursor.column, column);
    EXPECT_EQ(MessageShown(), message);
  }
};

// With no keys the form is left waiting, so its screen can still be read. Column arithmetic used
// throughout: 33 cells from column 7 end at column 39, so an edge field is columns 37 and 38
// between its brackets, and a switch is column 38 alone.
TEST_F(ConfigTest, ScreenOfTheFormWithItsBuiltInValues) {
  EXPECT_FALSE(Configure(""));
  EXPECT_EQ(Cells(3, 23, 38), "PLOT CONFIGURATION MENU FOR : SALES   ");
  EXPECT_EQ(Cells(5, 23, 34), "Push 'F10' to accept configuration");
  EXPECT_EQ(Cells(9, 7, 33), "Top edge of plot      (3-21) [  ]");
  EXPECT_EQ(Cells(11, 7, 33), "Bottom edge of plot   (4-22) [  ]");
  EXPECT_EQ(Cells(13, 7, 33), "Left edge of plot     (2-77) [  ]");
  EXPECT_EQ(Cells(15, 7, 33), "Right edge of plot    (3-78) [  ]");
  EXPECT_EQ(Cells(17, 7, 33), "Grid (Y/N)                    [ ]");
  EXPECT_EQ(Cells(19, 7, 33), "Axes (Y/N)                    [ ]");
  EXPECT_EQ(Cells(21, 7, 33), "Frame (Y/N)                   [ ]");
  EXPECT_EQ(Cells(9, 44, 32), "Default configuration? (Y/N) [N]");
  EXPECT_EQ(Cells(11, 44, 32), "Save for this file? (Y/N)    [N]");
  EXPECT_EQ(Cells(13, 44, 32), "View menu? (Y/N)             [Y]");
  // The key bar of a form: F7, F9 and F10.
  EXPECT_EQ(Cells(25, 41, 40), "        7-Kyoff         9-Menu  10-Data ");
  // 832 is 64 + 256 + 512, bits 6, 8 and 9: one bit for each key in the bar above when F1 is bit
  // 0.
  EXPECT_EQ(State.LiveKeyMask, 832);
  // Seven settings and three answers, the same order in which Fill types them.
  EXPECT_EQ(State.FieldCount, 10);
  EXPECT_EQ(Console().cursor.row, 9);
  EXPECT_EQ(Console().cursor.column, 37);
}

// The keys are a whole script rather than field texts, so a row can also stop halfway or press a
// key that the field refuses.
struct CheckCase {
  const char* name;
  std::string keys;
  int row;  // where the refusal puts the cursor
  int column;
  const char* message;
};

// Rows follow the order of the checks. Apart from the row about that order, the fields before the
// one in error are valid, so the check under test is reached: bottom 10 with top 10 is inside 4-22
// and fails only the comparison. A left or right edge that is missing or out of limits has no
// message of its own, which is why the last row still shows the filter's text.
const CheckCase CheckCases[] = {
    {"nothing entered", "<F10>", 9, 37, "No entry for this field"},
    {"top below its limit", Fill("2", "22", "10", "75", "N", "Y", "Y", "NNN"), 9, 37,
     "Entry is outside defined limit"},
    {"top above its limit", Fill("22", "22", "10", "75", "N", "Y", "Y", "NNN"), 9, 37,
     "Entry is outside defined limit"},
    {"bottom missing", Fill("3", "", "10", "75", "N", "Y", "Y", "NNN"), 11, 37,
     "No entry for this field"},
    {"bottom above its limit", Fill("3", "23", "10", "75", "N", "Y", "Y", "NNN"), 11, 37,
     "Entry is outside defined limit"},
    {"bottom equal to top", Fill("10", "10", "10", "75", "N", "Y", "Y", "NNN"), 11, 37,
     "Bottom edge is above top edge"},
    {"bottom above top", Fill("12", "10", "10", "75", "N", "Y", "Y", "NNN"), 11, 37,
     "Bottom edge is above top edge"},
    {"left missing rings only", Fill("3", "22", "", "75", "N", "Y", "Y", "NNN"), 13, 37, ""},
    {"left below its limit rings only", Fill("3", "22", "1", "75", "N", "Y", "Y", "NNN"), 13, 37,
     ""},
    {"right missing rings only", Fill("3", "22", "10", "", "N", "Y", "Y", "NNN"), 15, 37, ""},
    {"right above its limit rings only", Fill("3", "22", "10", "79", "N", "Y", "Y", "NNN"), 15, 37,
     ""},
    {"right equal to left", Fill("3", "22", "40", "40", "N", "Y", "Y", "NNN"), 15, 37,
     "Left edge is greater than right edge"},
    {"grid and axes", Fill("3", "22", "10", "75", "Y", "Y", "Y", "NNN"), 19, 38,
     "Axis and Grid cannot both be Yes"},
    {"the first failing check is the one reported",
     Fill("", "22", "10", "75", "Y", "Y", "Y", "NNN"), 9, 37, "No entry for this field"},
    {"a message of the filter stays when the left edge fails", "3<Enter>22<Enter>x<F10>", 13, 37,
     "This field requires a number"},
};

class ConfigCheckTable : public ConfigTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ConfigCheckTable, RefusedOnTheFieldInError) {
  const CheckCase& c = GetParam();
  // Only the difference is used, so bells rung before the form opened do not matter.
  const auto bellsBefore = Console().bells;
  EXPECT_FALSE(Configure(c.keys));
  ExpectRefused(c.row, c.column, c.message);
  // At least one, not exactly one: the row that types x rings for the refused letter and again for
  // F10.
  EXPECT_GE(Console().bells - bellsBefore, 1U);
}

INSTANTIATE_TEST_SUITE_P(Checks, ConfigCheckTable, ::testing::ValuesIn(CheckCases),
                         forms_test::CaseName<CheckCase>);

// Answers of NNN write no file and open no view menu, so the form simply ends. AxisDivisions has
// no field on the screen; it follows from the grid switch, 10 without a grid and 5 with one.
TEST_F(ConfigTest, AcceptedFormSetsThePlotConfiguration) {
  ASSERT_TRUE(Configure(Fill("3", "22", "10", "75", "N", "Y", "Y", "NNN")));
  const PlotConfig& config = State.PlotConfig;
  EXPECT_EQ(config.PlotTop, 3);
  EXPECT_EQ(config.PlotBottom, 22);
  EXPECT_EQ(config.PlotLeft, 10);
  EXPECT_EQ(config.PlotRight, 75);
  EXPECT_EQ(config.GridOn, 0);
  EXPECT_EQ(config.AxesOn, 1);
  EXPECT_EQ(config.FrameOn, 1);
  EXPECT_EQ(config.AxisDivisions, 10);
}

// Left 2 and right 78 are the outermost values allowed, so this also shows that the limits
// themselves are accepted.
TEST_F(ConfigTest, GridGivesFiveDivisions) {
  ASSERT_TRUE(Configure(Fill("4", "21", "2", "78", "Y", "N", "N", "NNN")));
  EXPECT_EQ(State.PlotConfig.GridOn, 1);
  EXPECT_EQ(State.PlotConfig.AxesOn, 0);
  EXPECT_EQ(State.PlotConfig.FrameOn, 0);
  EXPECT_EQ(State.PlotConfig.AxisDivisions, 5);
}

TEST_F(ConfigTest, EdgesReadWhereverTheDigitStands) {
  // Top " 5" (typed in the second cell), bottom "09", left "5 ", right "60".
  ASSERT_TRUE(
      Configure("<Right>5<Enter>09<Enter>5<Enter>60<Enter>N<Enter>N<Enter>N<Enter>N<Enter>N"
                "<Enter>N<F10>"));
  // A blank on either side and a leading zero do not change the number: " 5", "09" and "5 " read
  // as 5, 9 and 5.
  EXPECT_EQ(State.PlotConfig.PlotTop, 5);
  EXPECT_EQ(State.PlotConfig.PlotBottom, 9);
  EXPECT_EQ(State.PlotConfig.PlotLeft, 5);
  EXPECT_EQ(State.PlotConfig.PlotRight, 60);
}

// A blank means opposite things in the two groups: a blank switch is off, while a blank answer to
// either file question still writes the file. The view answer is therefore typed as N, so that the
// form ends. The blanked frame is also written as a blank, not as N.
TEST_F(ConfigTest, BlankedSwitchesAreOffAndBlankedAnswersAreYes) {
  PutFile("SALES.ORB", "3 ,22,10,75,Y,N,Y\r\n\x1a");
  // Frame blanked with Delete; the default and own-file answers blanked, the view answer N.
  EXPECT_TRUE(
      Configure("<Down><Down><Down><Down><Down><Down><Del><Down><Del><Down><Del>"
                "<Down>N<F10>"));
  EXPECT_EQ(State.PlotConfig.GridOn, 1);
  EXPECT_EQ(State.PlotConfig.FrameOn, 0);
  EXPECT_EQ(FileBytes("pmconfig.orb"), std::string("3 ,22,10,75,Y,N, \r\n") + EndMark);
  EXPECT_EQ(FileBytes("SALES.ORB"), std::string("3 ,22,10,75,Y,N, \r\n") + EndMark);
}

TEST_F(ConfigTest, DefaultViewRangeWithoutTheViewMenu) {
  State.PointCount = 40;
  State.SeriesMin = 0.5F;
  State.SeriesMax = 99.5F;
  ASSERT_TRUE(Configure(Fill("3", "22", "10", "75", "N", "Y", "Y", "NNN")));
  EXPECT_EQ(State.ViewRange.ViewXMin, 1.0F);
  EXPECT_EQ(State.ViewRange.ViewXMax, 40.0F);
  EXPECT_EQ(State.ViewRange.ViewYMin, 0.0F);
  EXPECT_EQ(State.ViewRange.ViewYMax, 99.0F);
}

// A negative minimum tells rounding down from cutting off the fraction: -0.5 must give -1, where
// cutting off would give 0.
TEST_F(ConfigTest, DefaultViewRangeRoundsNegativeValuesDown) {
  State.PointCount = 1;
  State.SeriesMin = -0.5F;
  State.SeriesMax = 3.2F;
  ASSERT_TRUE(Configure(Fill("3", "22", "10", "75", "N", "Y", "Y", "NNN")));
  EXPECT_EQ(State.ViewRange.ViewXMax, 1.0F);
  EXPECT_EQ(State.ViewRange.ViewYMin, -1.0F);
  EXPECT_EQ(State.ViewRange.ViewYMax, 3.0F);
}

// False does not mean a refusal here: the configuration was accepted and the view form, with its 7
// fields, is now the one waiting for keys.
TEST_F(ConfigTest, ViewAnswerOpensTheViewMenu) {
  EXPECT_FALSE(Configure(Fill("3", "22", "10", "75", "N", "Y", "Y", "NNY")));
  EXPECT_EQ(Cells(3, 29, 27), "Viewing Menu for : SALES   ");
  EXPECT_EQ(State.FieldCount, 7);
}

// ---- The checks on the items' texts, without the form ----

struct TextCase {
  const char* name;
  ConfigTexts texts;  // top, bottom, left, right, grid, axes, frame
  int field;          // 0: passed
  // Empty for a pass and also for a refusal that only rings; the field number tells the two apart.
  const char* message;
  std::array<int, 8> config;  // PlotConfig as the checks leave it, from all zeros
  bool typedAlike;            // the form, typed these texts, gives the same
};

// The expected configuration shows how far the checks got. An edge is stored before its limits are
// tested, so a refused bottom of 23 remains, while the edges after it are still 0. Grid and axes
// both stay 1 when they clash, with AxisDivisions not yet set. The lower-case row cannot be
// repeated in the form, because a typed y becomes Y there.
const TextCase TextCases[] = {
    {"a whole configuration", {"3", "22", "2", "78", "N", "Y", "Y"}, 0, "",
     {3, 22, 2, 78, 0, 1, 1, 10}, true},
    {"edges of one character and a grid", {"5", "9", " 4", "06", "Y", "N", "N"}, 0, "",
     {5, 9, 4, 6, 1, 0, 0, 5}, true},
    {"switches left blank are no", {"3", "22", "2", "78", "", " ", ""}, 0, "",
     {3, 22, 2, 78, 0, 0, 0, 10}, true},
    {"only a capital Y is yes", {"3", "22", "2", "78", "y", "n", "y"}, 0, "",
     {3, 22, 2, 78, 0, 0, 0, 10}, false},
    {"no top", {"", "22", "2", "78", "N", "N", "N"}, 1, "No entry for this field",
     {0, 0, 0, 0, 0, 0, 0, 0}, true},
    {"a bottom outside its limits, the top kept", {"3", "23", "2", "78", "N", "N", "N"}, 2,
     "Entry is outside defined limit", {3, 23, 0, 0, 0, 0, 0, 0}, true},
    {"a left edge outside its limits only rings", {"3", "22", "1", "78", "N", "N", "N"}, 3, "",
     {3, 22, 1, 0, 0, 0, 0, 0}, true},
    {"a right edge not beyond the left", {"3", "22", "40", "40", "N", "N", "N"}, 4,
     "Left edge is greater than right edge", {3, 22, 40, 40, 0, 0, 0, 0}, true},
    {"grid and axes", {"3", "22", "2", "78", "Y", "Y", "N"}, 6,
     "Axis and Grid cannot both be Yes", {3, 22, 2, 78, 1, 1, 0, 0}, true},
};

// The order must match the config column of TextCases, since the two arrays are compared item by
// item.
std::array<int, 8> Fields(const PlotConfig& c) {
  return {c.PlotTop,  c.PlotBottom, c.PlotLeft, c.PlotRight,
          c.GridOn,   c.AxesOn,     c.FrameOn,  c.AxisDivisions};
}

class ConfigTextTable : public ConfigTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ConfigTextTable, ChecksAsTheFormDoes) {
  const TextCase& c = GetParam();
  // Begins as all zeros, so an edge that is still 0 after a refusal belongs to a check that was
  // not reached.
  PlotConfig config;
  const AcceptResult result = CheckConfigTexts(c.texts, config);
  EXPECT_EQ(result.passed, c.field == 0);
  EXPECT_EQ(result.field, c.field);
  EXPECT_EQ(result.message, c.message);
  EXPECT_EQ(Fields(config), c.config);
  if (!c.typedAlike) return;
  // The form, the same texts typed into its fields, sets the same configuration.
  const ConfigTexts& t = c.texts;
  // NNN keeps the files and the view menu out of it, so acceptance depends on the seven texts
  // alone. No file was put on disk, so an empty text leaves its field blank.
  EXPECT_EQ(Configure(Fill(t[0].c_str(), t[1].c_str(), t[2].c_str(), t[3].c_str(), t[4].c_str(),
                           t[5].c_str(), t[6].c_str(), "NNN")),
            c.field == 0);
  // Compared after a refusal too: the form's checks write into State.PlotConfig as they go, so a
  // refused form leaves it partly changed.
  EXPECT_EQ(Fields(State.PlotConfig), c.config);
}

INSTANTIATE_TEST_SUITE_P(Texts, ConfigTextTable, ::testing::ValuesIn(TextCases),
                         forms_test::CaseName<TextCase>);

// ---- Configuration files ----

TEST_F(ConfigTest, BothFilesWrittenAsTheScreenShowsThem) {
  ASSERT_TRUE(Configure(Fill("3 ", "22", "10", "75", "N", "Y", "Y", "YYN")));
  const std::string expected = std::string("3 ,22,10,75,N,Y,Y\r\n") + EndMark;
  EXPECT_EQ(FileBytes("pmconfig.orb"), expected);
  EXPECT_EQ(FileBytes("SALES.ORB"), expected);
  // No file with the $$$ extension may remain beside either configuration file.
  EXPECT_FALSE(HasFile("pmconfig.$$$"));
  EXPECT_FALSE(HasFile("SALES.$$$"));
}

// The item is written as the cells stand, " 3", not as the number that was read from it. Only the
// second answer is Y, so the default file is not created.
TEST_F(ConfigTest, AnEdgeTypedInTheSecondCellIsWrittenThere) {
  ASSERT_TRUE(
      Configure("<Right>3<Enter>22<Enter>10<Enter>75<Enter>N<Enter>N<Enter>N<Enter>N"
                "<Enter>Y<Enter>N<F10>"));
  EXPECT_EQ(FileBytes("SALES.ORB"), std::string(" 3,22,10,75,N,N,N\r\n") + EndMark);
  EXPECT_FALSE(HasFile("pmconfig.orb"));
}

// The settings come from the default file and are already valid, and both file answers start as N.
// Nine Downs reach the view answer, the only one that has to be changed for the form to end.
TEST_F(ConfigTest, NoFileWrittenWhenBothAnswersAreNo) {
  PutFile("pmconfig.orb", "4 ,20,5 ,70,Y,N,N\r\n\x1a");
  ASSERT_TRUE(Configure("<Down><Down><Down><Down><Down><Down><Down><Down><Down>N<F10>"));
  EXPECT_EQ(FileBytes("pmconfig.orb"), "4 ,20,5 ,70,Y,N,N\r\n\x1a");
  EXPECT_FALSE(HasFile("SALES.ORB"));
}

// Right and 5 turn the loaded "10" into "15"; eight Downs reach the own-file answer. The old
// seventh item ran on to the end of its line, yet only its first character is written back, and
// the second line is gone.
TEST_F(ConfigTest, AnExistingFileIsReplaced) {
  PutFile("SALES.ORB", "10,20,30,40,N,N,N,and more\r\nsecond line\r\n\x1a");
  ASSERT_TRUE(Configure("<Right>5<Down><Down><Down><Down><Down><Down><Down><Down>Y<Down>N<F10>"));
  EXPECT_EQ(FileBytes("SALES.ORB"), std::string("15,20,30,40,N,N,N\r\n") + EndMark);
}

// The two files differ in every cell checked, so a value from the default would show. The
// lower-case name is found as well, as case in file names does not matter.
TEST_F(ConfigTest, TheFileOfTheDataFileWinsOverTheDefault) {
  PutFile("pmconfig.orb", "4 ,20,5 ,70,Y,N,N\r\n\x1a");
  PutFile("sales.orb", "3 ,22,10,75,N,Y,Y\r\n\x1a");
  EXPECT_FALSE(Configure(""));
  EXPECT_EQ(Cells(9, 37, 3), "3 ]");
  EXPECT_EQ(Cells(13, 37, 3), "10]");
  EXPECT_EQ(Cells(17, 38, 2), "N]");
  EXPECT_EQ(Cells(19, 38, 2), "Y]");
}

TEST_F(ConfigTest, TheDefaultFileWhenTheDataFileHasNone) {
  PutFile("PMCONFIG.ORB", "4 ,20,5 ,70,Y,N,N\r\n\x1a");
  EXPECT_FALSE(Configure(""));
  EXPECT_EQ(Cells(9, 37, 3), "4 ]");
  EXPECT_EQ(Cells(15, 37, 3), "70]");
  EXPECT_EQ(Cells(17, 38, 2), "Y]");
  // The answers always start as N, N, Y.
  EXPECT_EQ(Cells(9, 74, 1) + Cells(11, 74, 1) + Cells(13, 74, 1), "NNY");
}

// The 7 fills the only cell of the left edge. Right and 8 then find the field full and ring once
// each, which makes the two bells counted.
TEST_F(ConfigTest, AnItemOfOneCharacterMakesAFieldOfWidthOne) {
  PutFile("SALES.ORB", "10,20,5,75,Y,N,N\r\n");
  // Only column 37 takes a character; the check reads it with the blank beside it.
  const auto bellsBefore = Console().bells;
  ASSERT_TRUE(Configure("<Down><Down>7<Right>8<Down><Down>N<Down><Down><Down><Down><Down>N<F10>"));
  EXPECT_EQ(Console().bells - bellsBefore, 2U);
  EXPECT_EQ(State.PlotConfig.PlotLeft, 7);
  EXPECT_EQ(State.PlotConfig.GridOn, 0);
}

// Only the first six commas separate items; the seventh takes the rest of the line, here "Y,X". N
// replaces its first cell, and the comma typed next is refused at column 39.
TEST_F(ConfigTest, AnItemOfThreeCharactersMakesAFieldOfWidthThree) {
  PutFile("SALES.ORB", "10,20,5,75,N,N,Y,X\r\n");
  EXPECT_FALSE(Configure("<Down><Down><Down><Down><Down><Down>N,"));
  // The frame field covers the bracket at column 39.
  EXPECT_EQ(Cells(21, 37, 5), "[N,X ");
  EXPECT_EQ(Console().cursor.column, 39);
  EXPECT_EQ(MessageShown(), "This field requires a Y or N");
}

// Up from field 1 wraps to the view answer, so the top edge stays as loaded: the cells show 105,
// but the check reads 10.
TEST_F(ConfigTest, ThreeDigitEdgeReadsOnlyItsFirstTwoCells) {
  PutFile("SALES.ORB", "105,20,5,75,N,N,Y\r\n");
  ASSERT_TRUE(Configure("<Up>N<F10>"));
  EXPECT_EQ(Cells(9, 37, 3), "105");
  EXPECT_EQ(State.PlotConfig.PlotTop, 10);
}

// An empty switch item gives a field of width zero, so each of the three typed Ys only rings and
// the switches count as off.
TEST_F(ConfigTest, EmptySwitchItemsGiveFieldsThatTakeNothing) {
  PutFile("SALES.ORB", "10,20,5,75,,,\r\n");
  const auto bellsBefore = Console().bells;
  ASSERT_TRUE(Configure("<Down><Down><Down><Down>Y<Down>Y<Down>Y<Down><Down><Down>N<F10>"));
  EXPECT_EQ(Console().bells - bellsBefore, 3U);
  EXPECT_EQ(State.PlotConfig.GridOn, 0);
  EXPECT_EQ(State.PlotConfig.AxesOn, 0);
  EXPECT_EQ(State.PlotConfig.FrameOn, 0);
}

// The missing left and right edges appear as two blanks, and F10 stops at the left one, which is
// refused without a message.
TEST_F(ConfigTest, MissingItemsOfAShortLineAreEmpty) {
  PutFile("SALES.ORB", "10,20\r\n");
  EXPECT_FALSE(Configure("<F10>"));
  EXPECT_EQ(Cells(9, 37, 3), "10]");
  EXPECT_EQ(Cells(13, 37, 3), "  ]");
  EXPECT_EQ(Cells(15, 37, 3), "  ]");
  ExpectRefused(13, 37, "");
}

// Unlike an empty switch, an empty edge can still be filled in: three Downs reach the right edge
// and both digits are taken.
TEST_F(ConfigTest, EmptyEdgeItemsBecomeTwoBlanks) {
  PutFile("SALES.ORB", ",,,,N,N,N\r\n");
  EXPECT_FALSE(Configure("<Down><Down><Down>78"));
  EXPECT_EQ(Cells(15, 37, 3), "78]");
}

TEST_F(ConfigTest, OnlyTheFirstLineIsRead) {
  PutFile("SALES.ORB", "3 ,22,10,75,N,Y,Y\r\n9 ,9 ,9 ,9 ,Y,Y,Y\r\n");
  EXPECT_FALSE(Configure(""));
  EXPECT_EQ(Cells(21, 38, 2), "Y]");
  EXPECT_EQ(Cells(9, 37, 3), "3 ]");
}

// Sixty characters from column 38 would run to column 97. The field keeps 42 of them, columns 38
// to 79, and column 80 stays blank.
TEST_F(ConfigTest, AnOverlongItemIsCutAtColumn79) {
  PutFile("SALES.ORB", "3 ,22,10,75,N,Y," + std::string(60, 'Y') + "\r\n");
  EXPECT_FALSE(Configure("<Up><Up><Up><Up>"));
  EXPECT_EQ(Cells(21, 38, 42), std::string(42, 'Y'));
  EXPECT_EQ(Cells(21, 80, 1), " ");
}

// The error has to leave Configure as an exception; if it returns normally, FAIL ends the test.
TEST_F(ConfigTest, AnEmptyFileIsReportedAsReadingPastItsEnd) {
  PutFile("SALES.ORB", "");
  try {
    Configure("");
    FAIL() << "an empty configuration file was read";
  } catch (const UnhandledError& error) {
    EXPECT_EQ(error.code, ErrorCode::InputPastEnd);
    EXPECT_EQ(error.site, OperationSite(Site::ConfigReadFile));
  }
}

// The old and the new file are 20 bytes each and the limit is 25, so both cannot be on the disk at
// once. The old bytes survive only if they are kept until the new file is complete.
TEST_F(ConfigTest, AWriteThatFailsLeavesTheOldFileAsItWas) {
  const std::string old = "10,20,30,40,N,N,N\r\n\x1a";
  PutFile("SALES.ORB", old);
  // Room for a few bytes more than the files hold now: the new file cannot be written whole.
  backing_.SetSpaceLimit(old.size() + 5);
  try {
    Configure("<Right>5<Down><Down><Down><Down><Down><Down><Down><Down>Y<Down>N<F10>");
    FAIL() << "the full disk was not reported";
  } catch (const UnhandledError& error) {
    EXPECT_EQ(error.code, ErrorCode::DiskFull);
    // Bytes held in a buffer may reach the disk only at the close, so a full disk can be reported
    // at either step.
    EXPECT_TRUE(error.site == OperationSite(Site::SaveFileWrite) ||
                error.site == OperationSite(Site::SaveFileClose));
  }
  EXPECT_EQ(FileBytes("SALES.ORB"), old);
}

// Loading still works on the protected disk; the error comes from opening the default file for
// writing, as only that answer is Y.
TEST_F(ConfigTest, AWriteProtectedDiskIsReportedAtTheOpen) {
  PutFile("SALES.ORB", "10,20,30,40,N,N,N\r\n\x1a");
  SetDriveProtected('A', true);
  try {
    Configure("<Down><Down><Down><Down><Down><Down><Down>Y<Down>N<Down>N<F10>");
    FAIL() << "the write protection was not reported";
  } catch (const UnhandledError& error) {
    EXPECT_EQ(error.code, ErrorCode::DiskWriteProtected);
    EXPECT_EQ(error.site, OperationSite(Site::SaveDefaultOpen));
  }
}

TEST_F(ConfigTest, WrittenFilesReadBackAsTheyWereTyped) {
  ASSERT_TRUE(
      Configure("<Right>4<Enter>9<Enter><Right>6<Enter>70<Enter>Y<Enter>N<Enter>Y"
                "<Enter>Y<Enter>Y<Enter>N<F10>"));
  // Clears the first form's cells, so what is read below can only come from the second form and
  // the files it loaded.
  ResetConsole();
  EXPECT_FALSE(Configure(""));
  EXPECT_EQ(Cells(9, 37, 2), " 4");
  EXPECT_EQ(Cells(11, 37, 2), "9 ");
  EXPECT_EQ(Cells(13, 37, 2), " 6");
  EXPECT_EQ(Cells(15, 37, 2), "70");
  EXPECT_EQ(Cells(17, 38, 1) + Cells(19, 38, 1) + Cells(21, 38, 1), "YNY");
}

}  // namespace

// The view form: reading numbers from field cells, its accept check and spacing arithmetic,
// and the view file.
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "forms_test_support.h"
#include "parts/render/render.h"
#include "top/top.h"

namespace {

using forms_test::CaseName;
using forms_test::Cells;
using forms_test::Completes;
using forms_test::MessageShown;
using forms_test::Press;

// Byte that closes a saved view file, after the CR LF of its single line.
constexpr char EndMark = 26;
// An untouched number field: seven blanks, the width between the brackets on the form.
const std::string Blank7 = "       ";

// ---- Reading a number from a field's characters ----

struct NumberCase {
  const char* text;
  // Decides what "-" means: in a signed field it negates the digits to its right and ends the
  // reading; in an unsigned field it counts like a digit.
  bool isSigned;
  float value;
  // Kept apart from a value of 0, because a blank field is filled from the data while a typed 0 is
  // used as it stands.
  bool empty;
};

// The characters are taken from the right, blanks skipped, each digit worth ten times the one
// before. "1  0   " gives 0 + 1*10 = 10; "5-3" reads 3, meets the sign and stops at -3, so the 5
// is lost. Unsigned "-5" gives 5 + (45 - 48)*10 = -25.
const NumberCase NumberCases[] = {
    {"       ", true, 0, true},
    {"10     ", true, 10, false},
    {"     10", true, 10, false},
    {"1  0   ", true, 10, false},
    {" -25   ", true, -25, false},
    {"5-3    ", true, -3, false},
    {"12-345 ", true, -345, false},
    {"-      ", true, 0, false},
    {"+      ", true, 0, false},   // a plus sign is no blank
    {"1+2    ", true, 12, false},  // and adds nothing
    {"+7     ", true, 7, false},
    {"9999999", false, 9999999, false},
    {"0000000", false, 0, false},
    {"-5     ", false, -25, false},  // no sign in an unsigned field: "-" is code 45
    {"   ", true, 0, false},         // empty means seven blanks, whatever the width
    {"5       ", true, 5, true},     // seven blanks: empty, though a digit is there
    {"        ", true, 0, false},    // eight blanks
};

class NumberTable : public ::testing::TestWithParam<NumberCase> {};

// The values are compared exactly, which works because every expected one is a whole number that a
// float holds without rounding, 9999999 included.
TEST_P(NumberTable, ReadRightToLeft) {
  const NumberCase& c = GetParam();
  const FieldNumber number = ParseFieldNumber(c.text, c.isSigned);
  EXPECT_EQ(number.value, c.value) << '"' << c.text << '"';
  EXPECT_EQ(number.empty, c.empty) << '"' << c.text << '"';
}

// These cases carry no name, so the tests are numbered; the quoted text in a failure message tells
// which entry it was.
INSTANTIATE_TEST_SUITE_P(Entries, NumberTable, ::testing::ValuesIn(NumberCases));

// A field starting at column 28 and cut at column 79 holds 79 - 28 + 1 = 52 characters, so a
// damaged file can bring in this many nines. That is far above the largest float, about 3.4e38,
// and the reading must stop there, or an infinity would reach the range.
TEST(ViewNumberTest, AnOverlongNumberSaturates) {
  const FieldNumber number = ParseFieldNumber(std::string(52, '9'), false);
  EXPECT_TRUE(std::isfinite(number.value));
  EXPECT_EQ(number.value, std::numeric_limits<float>::max());
}

// ---- The form ----

class ViewFormTest : public forms_test::FormsTest {
 protected:
  // The base set-up resets the state, so these values have to come after it. They are what blank
  // fields fall back on: x from 1 to 40, y from 0.5 to 99.5. The divisions turn a spacing into a
  // maximum.
  void SetUp() override {
    FormsTest::SetUp();
    State.PointCount = 40;
    State.SeriesMin = 0.5F;
    State.SeriesMax = 99.5F;
    State.PlotConfig.AxisDivisions = 10;
  }
  // Queues the keys first, as no host supplies any later. True means the form was accepted and
  // returned; false means it used up the keys and was still waiting, which leaves its screen and
  // cursor to be examined. Errors other than the end of the keys pass through to the test.
  bool View(const std::string& keys) {
    Press(keys);
    return Completes([] { ViewMenu(); });
  }
};

TEST_F(ViewFormTest, ScreenOfTheForm) {
  // With no keys the form draws itself and stops at its first wait.
  EXPECT_FALSE(View(""));
  EXPECT_EQ(Cells(3, 29, 27), "Viewing Menu for : SALES   ");
  EXPECT_EQ(Cells(5, 23, 34), "Push 'F10' to accept configuration");
  EXPECT_EQ(Cells(9, 11, 25), "Minimum x-value [       ]");
  EXPECT_EQ(Cells(11, 11, 56), "Maximum x-value [       ]    OR x-axis spacing [       ]");
  EXPECT_EQ(Cells(13, 11, 25), "Minimum y-value [       ]");
  EXPECT_EQ(Cells(15, 11, 56), "Maximum y-value [       ]    OR y-axis spacing [       ]");
  EXPECT_EQ(Cells(17, 11, 28), "Save for this file (Y/N) [N]");
  // The figures are those of the set-up, in the program's number form: a blank for the plus sign,
  // a blank after, and no 0 before the point.
  EXPECT_EQ(Cells(21, 11, 59), "total # points =  40   low value =  .5  high value =  99.5 ");
  EXPECT_EQ(Cells(25, 49, 7), "7-Kyoff");
  EXPECT_EQ(State.LiveKeyMask, 832);
  // First cell of the minimum x field, just right of its bracket in column 27.
  EXPECT_EQ(Console().cursor.row, 9);
  EXPECT_EQ(Console().cursor.column, 28);
}

// The trap is switched on beforehand, so finding it off shows that the form did it. Its handler
// throws something Completes does not catch, so a trap that fired during the form would fail the
// test.
TEST_F(ViewFormTest, TheDataLineTrapIsSwitchedOff) {
  BindKeyTrap(10, [] { throw GoToMainMenu{}; });
  KeyTrapOn(10);
  EXPECT_FALSE(View(""));
  EXPECT_EQ(KeyTrapState(10), TrapState::Off);
}

struct ViewCase {
  const char* name;
  // A spacing gives maximum = minimum + spacing * divisions: from 0 with spacing 20 that is 200
  // for 10 divisions and 100 for 5.
  int divisions;
  const char* keys;  // then F10
  // Accepted: the range; refused: the cursor and the message.
  bool accepted;
  float xMin, xMax, yMin, yMax;
  // First cell of the field to correct: column 28 in row 9 or 11 for x, 13 or 15 for y.
  int row, column;
  const char* message;
};

// Fields in Enter order: min x, max x, x spacing, min y, max y, y spacing, save.
const ViewCase ViewCases[] = {
    {"all blank fills from the data", 10, "", true, 1, 40, 0.5F, 99.5F, 0, 0, ""},
    {"min and max given", 10, "5<Enter>30<Enter><Enter>-10<Enter>10", true, 5, 30, -10, 10, 0, 0,
     ""},
    {"x spacing without grid", 10, "0<Enter><Enter>20", true, 0, 200, 0.5F, 99.5F, 0, 0, ""},
    {"x spacing with grid", 5, "0<Enter><Enter>20", true, 0, 100, 0.5F, 99.5F, 0, 0, ""},
    {"y spacing with grid from a negative minimum", 5, "<Enter><Enter><Enter>-50<Enter><Enter>20",
     true, 1, 40, -50, 50, 0, 0, ""},
    {"min x above the point count runs backwards", 10, "50", true, 50, 40, 0.5F, 99.5F, 0, 0, ""},
    {"a minus sign inside an entry ends the reading", 10, "12-345", true, -345, 40, 0.5F, 99.5F, 0,
     0, ""},
    {"an entry typed at the right", 10, "<Right><Right><Right><Right><Right>10", true, 10, 40, 0.5F,
     99.5F, 0, 0, ""},
    {"min x equal to max x", 10, "5<Enter>5", false, 0, 0, 0, 0, 9, 28,
     "Minimum x must be less than maximum x"},
    {"min x above max x", 10, "6<Enter>5", false, 0, 0, 0, 0, 9, 28,
     "Minimum x must be less than maximum x"},
    {"min y equal to max y", 10, "<Enter><Enter><Enter>5<Enter>5", false, 0, 0, 0, 0, 13, 28,
     "Minimum y must be less than maximum y"},
    {"max x and x spacing", 10, "<Enter>100<Enter>10", false, 0, 0, 0, 0, 11, 28,
     "cannot enter both max x AND x spacing"},
    {"max y and y spacing", 10, "<Enter><Enter><Enter><Enter>100<Enter>10", false, 0, 0, 0, 0, 15,
     28, "cannot enter both max y AND y spacing"},
    {"the x range check comes before both spacing checks", 10,
     "9<Enter>5<Enter>1<Enter><Enter>5<Enter>1", false, 0, 0, 0, 0, 9, 28,
     "Minimum x must be less than maximum x"},
    {"a spacing of 0 gives an empty x range", 10, "<Enter><Enter>0", false, 0, 0, 0, 0, 9, 28,
     "Minimum x must be less than maximum x"},
    {"min x at the point count gives an empty x range", 10, "40", false, 0, 0, 0, 0, 9, 28,
     "Minimum x must be less than maximum x"},
    {"a spacing of 0 gives an empty y range", 10, "<Enter><Enter><Enter><Enter><Enter>0", false, 0,
     0, 0, 0, 13, 28, "Minimum y must be less than maximum y"},
};

class ViewCheckTable : public ViewFormTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewCheckTable, RangeOrRefusal) {
  const ViewCase& c = GetParam();
  State.PlotConfig.AxisDivisions = c.divisions;
  const bool accepted = View(std::string(c.keys) + "<F10>");
  // Stops here on a mismatch, since the columns of the other outcome hold just zeros and an empty
  // message.
  ASSERT_EQ(accepted, c.accepted);
  if (accepted) {
    EXPECT_EQ(State.ViewRange.ViewXMin, c.xMin);
    EXPECT_EQ(State.ViewRange.ViewXMax, c.xMax);
    EXPECT_EQ(State.ViewRange.ViewYMin, c.yMin);
    EXPECT_EQ(State.ViewRange.ViewYMax, c.yMax);
  } else {
    // A refused form keeps running and waits for the next key, so the cursor and the message still
    // stand.
    EXPECT_EQ(Console().cursor.row, c.row);
    EXPECT_EQ(Console().cursor.column, c.column);
    EXPECT_EQ(MessageShown(), c.message);
  }
  // No case touches the save answer, which starts as N, so neither outcome may write a file. The
  // name is matched without regard to case.
  EXPECT_FALSE(HasFile("SALES.vue"));
}

// The case names become test names with every other character turned into "_", so they must still
// differ after that.
INSTANTIATE_TEST_SUITE_P(Checks, ViewCheckTable, ::testing::ValuesIn(ViewCases),
                         CaseName<ViewCase>);

// ---- The checks on the range texts, without the form ----

struct RangeTextCase {
  const char* name;
  ViewTexts texts;  // min x, max x, x spacing, min y, max y, y spacing: seven characters each
  // Fields count from 1 in the order of the texts, so a refused x range names 1 and a refused y
  // range 4.
  int field;        // 0: passed
  const char* message;
  ViewRange range;  // passed: the range filled in
};

// In the third case x ends at 0 + 20*10 = 200, and y, its minimum left blank, at 0.5 + 5*10 =
// 50.5. In the last, 0.5 + 0*10 equals the minimum, so field 4 is refused.
const RangeTextCase RangeTextCases[] = {
    {"all blank fills from the series",
     {Blank7, Blank7, Blank7, Blank7, Blank7, Blank7}, 0, "", {1, 40, 0.5F, 99.5F}},
    {"both ranges given",
     {"      5", "     30", Blank7, "    -10", "     10", Blank7}, 0, "", {5, 30, -10, 10}},
    {"a minimum and a spacing",
     {"0      ", Blank7, "20     ", Blank7, Blank7, "  5    "}, 0, "", {0, 200, 0.5F, 50.5F}},
    {"a maximum and a spacing",
     {Blank7, "    100", "     10", Blank7, Blank7, Blank7}, 2,
     "cannot enter both max x AND x spacing", {}},
    {"a minimum not below the maximum",
     {"      6", "      5", Blank7, Blank7, Blank7, Blank7}, 1,
     "Minimum x must be less than maximum x", {}},
    {"a y spacing of 0 empties the range",
     {Blank7, Blank7, Blank7, Blank7, Blank7, "      0"}, 4,
     "Minimum y must be less than maximum y", {}},
};

// Puts the four ends into one value that can be compared and printed as a whole.
std::array<float, 4> Ends(const ViewRange& r) {
  return {r.ViewXMin, r.ViewXMax, r.ViewYMin, r.ViewYMax};
}

class RangeTextTable : public ViewFormTest, public ::testing::WithParamInterface<RangeTextCase> {
};

TEST_P(RangeTextTable, ChecksAsTheFormDoes) {
  const RangeTextCase& c = GetParam();
  ViewRange range;
  const AcceptResult result = CheckViewTexts(c.texts, range);
  EXPECT_EQ(result.passed, c.field == 0);
  EXPECT_EQ(result.field, c.field);
  EXPECT_EQ(result.message, c.message);
  if (c.field == 0) {
    EXPECT_EQ(Ends(range), Ends(c.range));
  }
  // The form, the same texts typed into its fields, decides the same and leaves the same
  // range.
  std::string keys;
  // Blanks are typed too, so each text fills its field and the digits keep their places. The sixth
  // Enter leads to the save answer, which stays N.
  for (const std::string& text : c.texts) keys += text + "<Enter>";
  const bool accepted = View(keys + "<F10>");
  EXPECT_EQ(accepted, c.field == 0);
  if (!accepted) {
    EXPECT_EQ(MessageShown(), c.message);
  }
  // Compared after a refusal as well: what a refused check leaves in a fresh range must match what
  // the form leaves in the state.
  EXPECT_EQ(Ends(State.ViewRange), Ends(range));
}

INSTANTIATE_TEST_SUITE_P(Texts, RangeTextTable, ::testing::ValuesIn(RangeTextCases),
                         CaseName<RangeTextCase>);

// A series without spread (one point; values that are all alike, as a text column's zeros).
// An axis left blank takes its empty range on to the drawing, which answers it as it does
// without the view menu; an empty range made by what was typed is refused here.
struct NoSpreadCase {
  const char* name;
  int points;
  float value;       // every value of the series
  const char* keys;  // then F10
  bool accepted;     // with the range 1 to xMax, value to value
  float xMax;
  int row;  // refused: the cursor's row and the message
  const char* message;
};

// The same range can pass or fail depending on where it came from: one point gives 1 to 1 when x
// is blank, but typing 1 as the minimum gives 1 to 1 and is refused. Each axis is judged by
// itself, so a typed x range of 1 to 10 passes beside a blank y range of 0 to 0.
const NoSpreadCase NoSpreadCases[] = {
    {"one point left blank", 1, 5, "", true, 1, 0, ""},
    {"alike values left blank", 40, 0, "", true, 40, 0, ""},
    {"alike values with x typed", 40, 0, "1<Enter>10", true, 10, 0, ""},
    {"one point with x spacing 0", 1, 5, "<Enter><Enter>0", false, 0, 9,
     "Minimum x must be less than maximum x"},
    {"one point with min x typed", 1, 5, "1", false, 0, 9, "Minimum x must be less than maximum x"},
    {"alike values with y spacing 0", 40, 0, "<Enter><Enter><Enter><Enter><Enter>0", false, 0, 13,
     "Minimum y must be less than maximum y"},
    {"alike values with min y typed", 40, 5, "<Enter><Enter><Enter>5", false, 0, 13,
     "Minimum y must be less than maximum y"},
};

class NoSpreadTable : public ViewFormTest, public ::testing::WithParamInterface<NoSpreadCase> {};

TEST_P(NoSpreadTable, BlankAxisPassesTypedOneIsRefused) {
  const NoSpreadCase& c = GetParam();
  // Replaces the set-up's series before the form runs; equal ends make the y range empty.
  State.PointCount = c.points;
  State.SeriesMin = c.value;
  State.SeriesMax = c.value;
  const bool accepted = View(std::string(c.keys) + "<F10>");
  ASSERT_EQ(accepted, c.accepted);
  if (accepted) {
    EXPECT_EQ(State.ViewRange.ViewXMin, 1);
    EXPECT_EQ(State.ViewRange.ViewXMax, c.xMax);
    EXPECT_EQ(State.ViewRange.ViewYMin, c.value);
    EXPECT_EQ(State.ViewRange.ViewYMax, c.value);
  } else {
    // The row is enough to tell the axis: 9 for x, 13 for y.
    EXPECT_EQ(Console().cursor.row, c.row);
    EXPECT_EQ(MessageShown(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Series, NoSpreadTable, ::testing::ValuesIn(NoSpreadCases),
                         CaseName<NoSpreadCase>);

// ---- The view file ----

TEST_F(ViewFormTest, SavedEntriesComeBackWhereTheyWereTyped) {
  // 10 at the left of min x, 99 at the right of max x, 7 at the right of min y.
  ASSERT_TRUE(
      View("10<Enter><Right><Right><Right><Right><Right>99<Enter><Enter>"
           "<Right><Right><Right><Right><Right><Right>7<Enter><Enter><Enter>Y<F10>"));
  // Six fields are stored with all their blanks, which is what keeps each entry's place; the save
  // answer is not among them.
  EXPECT_EQ(FileBytes("SALES.vue"),
            "10     ,     99,       ,      7,       ,       \r\n" + std::string(1, EndMark));
  EXPECT_FALSE(HasFile("SALES.$$$"));
  EXPECT_EQ(State.ViewRange.ViewYMin, 7.0F);

  // Clears the first run's screen, so the cells checked below can come just from the file.
  ResetConsole();
  EXPECT_FALSE(View(""));
  EXPECT_EQ(Cells(9, 28, 8), "10     ]");
  EXPECT_EQ(Cells(11, 28, 8), "     99]");
  EXPECT_EQ(Cells(13, 28, 8), "      7]");
  EXPECT_EQ(Cells(17, 37, 1), "N");  // the save answer is never stored
}

TEST_F(ViewFormTest, NotWrittenWhenTheAnswerIsNo) {
  ASSERT_TRUE(View("3<F10>"));
  EXPECT_FALSE(HasFile("SALES.vue"));
}

// Up from the first field wraps round to the save answer, and Delete leaves it blank, which saves
// as Y does. Items read from the file keep their own length when written back, "1" staying one
// character, while the empty ones come out as seven blanks.
TEST_F(ViewFormTest, ABlankedAnswerSaves) {
  PutFile("SALES.VUE", "1,2,,4,5,\r\n");
  ASSERT_TRUE(View("<Up><Del><F10>"));
  EXPECT_EQ(FileBytes("SALES.VUE"), std::string("1,2,       ,4,5,       \r\n") + EndMark);
}

// Five commas split the line into six items, and whatever follows the fifth belongs to the last.
// Leading blanks are kept, so "  -7  " stands two cells in.
TEST_F(ViewFormTest, ItemsOfTheFileBecomeTheFields) {
  PutFile("sales.vue", "5,-20,,  -7  ,,12,3\r\n");
  EXPECT_FALSE(View(""));
  EXPECT_EQ(Cells(9, 28, 8), "5      ]");
  EXPECT_EQ(Cells(11, 28, 8), "-20    ]");
  EXPECT_EQ(Cells(11, 59, 8), "       ]");
  EXPECT_EQ(Cells(13, 28, 8), "  -7   ]");
  EXPECT_EQ(Cells(15, 28, 8), "       ]");
  EXPECT_EQ(Cells(15, 59, 8), "12,3   ]");  // the last item keeps its comma
}

TEST_F(ViewFormTest, MissingItemsOfAShortLineAreBlank) {
  PutFile("SALES.vue", "5,6\r\n");
  ASSERT_TRUE(View("<F10>"));
  EXPECT_EQ(Cells(13, 28, 8), "       ]");
  EXPECT_EQ(State.ViewRange.ViewXMin, 5.0F);
  EXPECT_EQ(State.ViewRange.ViewXMax, 6.0F);
  // A missing item acts like a field left blank and takes the series' low value.
  EXPECT_EQ(State.ViewRange.ViewYMin, 0.5F);
}

TEST_F(ViewFormTest, AnOverlongItemIsCutAtColumn79) {
  PutFile("SALES.vue", std::string(60, '1') + ",,,,,\r\n");
  EXPECT_FALSE(View(""));
  // The 52 cells from 28 to 79 run over the closing bracket; column 80 must stay free.
  EXPECT_EQ(Cells(9, 28, 52), std::string(52, '1'));
  EXPECT_EQ(Cells(9, 80, 1), " ");
}

// The file exists, so the fallback for a missing one does not apply, and its first byte is already
// the end mark.
TEST_F(ViewFormTest, AnEmptyFileIsReportedAsReadingPastItsEnd) {
  PutFile("SALES.vue", "\x1a");
  try {
    View("");
    // Reached if nothing was thrown, which would otherwise let the test pass unnoticed.
    FAIL() << "an empty view file was read";
  } catch (const UnhandledError& error) {
    EXPECT_EQ(error.code, ErrorCode::InputPastEnd);
    // The site shows that the reading failed, not the opening.
    EXPECT_EQ(error.site, OperationSite(Site::ViewRead));
  }
}

TEST_F(ViewFormTest, AWriteThatFailsLeavesTheOldFileAsItWas) {
  const std::string old = "1,2,,4,5,\r\n\x1a";
  PutFile("SALES.vue", old);
  // The old file takes 12 bytes, so the limit is 22. The new contents need 26, since the two empty
  // items grow to seven blanks each, and cannot fit.
  backing_.SetSpaceLimit(old.size() + 10);
  try {
    View("<Up>Y<F10>");
    FAIL() << "the full disk was not reported";
  } catch (const UnhandledError& error) {
    EXPECT_EQ(error.code, ErrorCode::DiskFull);
  }
  // Holds if the old file is not given up before the new contents are completely written.
  EXPECT_EQ(FileBytes("SALES.vue"), old);
}

TEST_F(ViewFormTest, AfterAPlotTheFormDrawsItAgain) {
  State.PlotConfig = {3, 22, 2, 78, 0, 1, 1, 10};
  State.ViewRange = {1, 40, 0, 99};
  try {
    // Drawing ends by throwing to the menu wait, and sets the mark that a plot has been drawn.
    // With that mark an accepted form draws again and throws likewise, instead of returning as in
    // the other tests.
    EXPECT_THROW(DrawPlot(PlotArea::FromConfig), GoToMenuWait);
    ASSERT_EQ(State.PlotDrawn, 1);
    // The keys are queued before the form runs and can switch the trap off itself; a live trap
    // would take F10 away from the queue.
    KeyTrapOff(10);  // as the form has it when the keys are typed
    Press("<Enter>20<F10>");
    EXPECT_THROW(ViewMenu(), GoToMenuWait);
  } catch (const UnhandledError& error) {
    // Turns a failure while drawing into a message with its code and place.
    FAIL() << "error " << static_cast<int>(error.code) << " at " << error.site.number;
  }
  // The form works on the text screen, so graphics mode at the end shows that the plot was drawn
  // after it.
  EXPECT_EQ(Console().mode, ScreenMode::Graphics);
  EXPECT_EQ(State.ViewRange.ViewXMax, 20.0F);
}

}  // namespace

// The report listing reader and the report field chooser on small listings of our own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sites.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"
#include "platform/numbers.h"
#include "data_test_support.h"

namespace {

using data_test::DataTest;
using data_test::Listing;

std::vector<float> Series() {
  return {State.PointValues.begin() + 1, State.PointValues.begin() + 1 + State.PointCount};
}

class ReportReader : public DataTest {
 protected:
  // Reads the listing with the field as the chooser would have left it.
  void Read(const std::string& listing, const std::string& field, int column = 0) {
    drive.Write("SALES.LST", listing);
    State.DataFileBase = "SALES   ";
    State.DataFileName = "A:SALES.LST";
    State.FieldName = field;
    ChosenReportColumn = column;
    ReadReport();
  }
};

const std::vector<std::string> Heading = {
    "QUARTERLY SALES 1991                 PAGE  1",
    "",
    "REGION     AMOUNT     UNITS",
    "-------    --------   -----",
};

std::vector<std::string> With(std::vector<std::string> lines,
                              const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

TEST_F(ReportReader, ReadsRecordsAndPassesOverTheRest) {
  const auto lines =
      With({"", "   "}, With(Heading, {
                                          "NORTH      1200.50      12",
                                          "",
                                          "SOUTH       980          9",
                                          "           --------",
                                          " ..Subtotals 2180.50",
                                          "EAST       9999.99   dropped with the subtotal",
                                          "    ",
                                          "QUARTERLY SALES 1991                 PAGE  2",
                                          "",
                                          "REGION     AMOUNT     UNITS",
                                          "WEST       7777    a heading line, skipped",
                                          "-------    --------   -----",
                                          "WEST       1 234        4",
                                          "CENTRE     1,234.50     3",
                                          "HQ         $450         1",
                                          "SHORT",
                                          "           --------",
                                          "TOTAL      4413.00",
                                          "AFTER      5555",
                                      }));
  Read(Listing(lines), "AMOUNT");
  // Blanks inside the columns are ignored, a thousands separator ends the number, a
  // currency sign gives 0, a record ending before the column counts as 0.
  EXPECT_EQ(Series(), (std::vector<float>{1200.5f, 980, 1234, 1, 0, 0}));
  EXPECT_EQ(State.SeriesMax, 1234);
  EXPECT_EQ(State.SeriesMin, 0);
  EXPECT_TRUE(ChannelClosed(1));
}

TEST_F(ReportReader, ShowsProgressAfterEachValue) {
  Read(Listing(With(Heading, {"NORTH      1200.50", "SOUTH       -80", "TOTAL"})), "AMOUNT");
  EXPECT_EQ(data_test::RowTrimmed(10), std::string(24, ' ') + " number of data points =  2");
  EXPECT_EQ(data_test::RowTrimmed(12), std::string(24, ' ') + " maximum value         =  1200.5");
  EXPECT_EQ(data_test::RowTrimmed(14), std::string(24, ' ') + " minimum value         = -80");
  EXPECT_FALSE(Console().cursor.visible);
}

// The progress lines rewrite only what changed from one point to the next: after every
// point they stand as a full drawing of them leaves them, whatever lengths the numbers have.
TEST_F(ReportReader, ProgressAfterEachPointIsWhatAFullDrawingShows) {
  auto lines = [] {
    std::vector<std::string> rows;
    for (int row = 10; row <= 14; ++row) rows.push_back(data_test::RowText(row));
    const CursorState& cursor = Console().cursor;
    rows.push_back(std::to_string(cursor.row) + "," + std::to_string(cursor.column) +
                   (cursor.visible ? " shown" : " hidden"));
    return rows;
  };
  for (float value : {1.234567f, 2.0f, 2.0f, -0.5f, 1234567.0f, 1e20f, -1e-9f, -3.0f, 7.0f}) {
    AddPointValue(value);
    ShowProgress();
    const std::vector<std::string> shown = lines();
    PrintText("");  // the screen has changed since: the next drawing is a full one
    ShowProgress();
    EXPECT_EQ(shown, lines()) << "after " << value;
  }
  // Another text over a progress line: the next point draws the lines again in full.
  SetCursor(12, 1);
  PrintText(std::string(80, 'x'));
  AddPointValue(0.0f);
  ShowProgress();
  EXPECT_EQ(data_test::RowText(12).substr(24, 25), " maximum value         = ");
}

// The count is the form of the number at every point, through every change of its width
// (9 to 10, 99 to 100, 999 to 1000), and again from 1 in the next read, on its own screen.
TEST_F(ReportReader, TheCountShownIsTheNumbersFormAtEveryPoint) {
  const std::string label = std::string(24, ' ') + " number of data points = ";
  for (int read = 0; read < 2; ++read) {
    PlotRunReset();
    ClearScreen();
    for (int n = 1; n <= PointCapacity(); ++n) {
      AddPointValue(static_cast<float>(n % 7));
      ShowProgress();
      ASSERT_EQ(data_test::RowTrimmed(10), label + NumberForm(static_cast<float>(n))) << n;
    }
  }
}

TEST_F(ReportReader, ChosenColumnWinsOverAnEarlierOccurrence) {
  const auto lines = Listing({
      "INVOICES",
      "CUSTOMER   GROSS AMOUNT   AMOUNT",
      "--------   ------------   ------",
      "ACME             100.00    90.00",
      "BAKER            200.00   180.00",
      "TOTAL",
  });
  // Without a chosen column the first occurrence, inside GROSS AMOUNT, decides.
  Read(lines, "AMOUNT");
  EXPECT_EQ(Series(), (std::vector<float>{100, 200}));
  PlotRunReset();
  Read(lines, "AMOUNT", 27);
  EXPECT_EQ(Series(), (std::vector<float>{90, 180}));
}

// A subtitle between the title and the dash row that also holds the field's name, at
// another column than the chosen run's (8).
TEST_F(ReportReader, ChosenColumnWinsOverAnEarlierHeadingLine) {
  const std::string subtitle = "CASH SALES AND CARD SALES BY WEEK";
  const std::string heading = "WEEK   CASH SALES   CARD SALES";
  const std::string dashes = "----   ----------   ----------";
  const std::string week1 = "1           50.00        70.00";
  const std::string week2 = "2           60.00        80.00";
  struct Case {
    std::vector<std::string> lines;  // after the title
    int column;                      // the chosen run's column
    std::vector<float> series;
  };
  const Case cases[] = {
      // The heading holds it at the chosen column and wins over the subtitle.
      {{subtitle, heading, dashes, week1, week2, "TOTAL"}, 8, {50, 60}},
      // No column chosen: the first line holding it, as before (the WEEK run).
      {{subtitle, heading, dashes, week1, week2, "TOTAL"}, 0, {1, 2}},
      // No heading line holds it at the chosen column: the first line holding it decides, and
      // the lines read past it still lead to the dash row.
      {{subtitle, "", "WEEK   CASH  SALES  CARD SALES", dashes, week1, week2, "TOTAL"}, 8, {1, 2}},
      // The dash row ends the heading lines: a record below it holding the name at the chosen
      // column is no heading.
      {{subtitle, dashes, week1, "2      CASH SALES", "TOTAL"}, 8, {1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"WEEKLY RECEIPTS"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    PlotRunReset();
    Read(Listing(lines), "CASH SALES", c.column);
    EXPECT_EQ(Series(), c.series) << c.lines[1] << " / " << c.column;
    EXPECT_TRUE(ChannelClosed(1));
  }
}

TEST_F(ReportReader, HeaderOverABlankOfTheDashRowReadsZeros) {
  // AMOUNT also stands further left, where the dash row has a blank under it.
  const auto lines = Listing({
      "LEDGER",
      "  AMOUNT   AMOUNT",
      "-        ------",
      "  12345    678",
      "TOTAL",
  });
  Read(lines, "AMOUNT");
  EXPECT_EQ(Series(), (std::vector<float>{0}));
}

TEST_F(ReportReader, StopsAtMaxPoints) {
  std::vector<std::string> lines = Heading;
  for (int i = 1; i <= 1005; ++i)
    lines.push_back("R" + std::to_string(i) + "         " + std::to_string(i));
  lines.push_back("TOTAL");
  Read(Listing(lines), "AMOUNT");
  ASSERT_EQ(State.PointCount, 1000);
  EXPECT_EQ(State.PointValues[1000], 1000);
  EXPECT_EQ(State.SeriesMax, 1000);
  EXPECT_TRUE(ChannelClosed(1));
}

TEST_F(ReportReader, FirstValueSetsBothEndsOfTheRange) {
  Read(Listing(With(Heading, {"A          2500000", "B          3000000", "TOTAL"})), "AMOUNT");
  EXPECT_EQ(State.SeriesMin, 2500000);
  EXPECT_EQ(State.SeriesMax, 3000000);
  PlotRunReset();
  Read(Listing(With(Heading, {"A          -2500000", "B          -3000000", "TOTAL"})), "AMOUNT");
  EXPECT_EQ(State.SeriesMin, -3000000);
  EXPECT_EQ(State.SeriesMax, -2500000);
}

TEST_F(ReportReader, TotalAtOnceGivesNoPoint) {
  Read(Listing(With(Heading, {"TOTAL      0"})), "AMOUNT");
  EXPECT_EQ(State.PointCount, 0);
  // A run without values keeps the reset values.
  EXPECT_EQ(State.SeriesMin, 1000000);
  EXPECT_EQ(State.SeriesMax, -1000000);
}

class ReportReaderRefuses : public ReportReader {
 protected:
  // Reads a listing that is refused, taking the one key of the message.
  void ExpectRefused(const std::vector<std::string>& lines, const std::string& field) {
    host.Type("x");
    EXPECT_THROW(Read(Listing(lines), field), GoToMainMenu);
    ASSERT_FALSE(host.waits.empty());
    const test_pc::Snapshot& screen = host.waits.front();
    EXPECT_EQ(screen.Trimmed(1),
              "This does not appear to be a RECORDA file....press any key to continue");
    EXPECT_EQ(screen.Trimmed(2), "");
    EXPECT_GE(screen.bells, 1u);
    EXPECT_EQ(host.StepsLeft(), 0u);
    EXPECT_TRUE(ChannelClosed(1));
  }
};

TEST_F(ReportReaderRefuses, ListingWithoutTotal) {
  ExpectRefused(With(Heading, {"NORTH      12", "SOUTH      13"}), "AMOUNT");
  // What was read stays in the series.
  EXPECT_EQ(Series(), (std::vector<float>{12, 13}));
}

TEST_F(ReportReaderRefuses, FieldNameNotInTheFiveLinesAfterTheTitle) {
  ExpectRefused({"TITLE", "", "", "", "", "", "AMOUNT", "------", "12", "TOTAL"}, "AMOUNT");
}

TEST_F(ReportReaderRefuses, NoDashRowWithinElevenLines) {
  std::vector<std::string> lines = {"TITLE", "AMOUNT"};
  for (int i = 0; i < 11; ++i) lines.push_back("--- ---");
  lines.push_back("------");
  ExpectRefused(lines, "AMOUNT");
}

TEST_F(ReportReaderRefuses, EndInsideAPageHeading) {
  ExpectRefused(With(Heading, {"NORTH      12", "QUARTERLY SALES 1991   PAGE 2", ""}), "AMOUNT");
}

TEST_F(ReportReaderRefuses, EndRightAfterASubtotalLine) {
  ExpectRefused(With(Heading, {"NORTH      12", "..Subtotals 12"}), "AMOUNT");
}

TEST_F(ReportReaderRefuses, EmptyListing) {
  ExpectRefused({}, "AMOUNT");
}

TEST_F(ReportReader, F9InterruptsAtTheNextLine) {
  // F9 is pressed when the program passes its 40th check point.
  int pointsAtPress = -1;
  host.pumps = 0;
  host.onPump = [&pointsAtPress](int pump) {
    if (pump != 40) return;
    pointsAtPress = State.PointCount;
    PressKey(ExtendedKey(scan::F1 + 8));
  };
  std::vector<std::string> lines = Heading;
  for (int i = 1; i <= 900; ++i) lines.push_back("R          " + std::to_string(i));
  lines.push_back("TOTAL");
  EXPECT_THROW(Read(Listing(lines), "AMOUNT"), GoToMainMenu);
  // The handler runs at the check point where the press arrived: no value is added after it.
  EXPECT_GT(pointsAtPress, 0);
  EXPECT_EQ(State.PointCount, pointsAtPress);
  EXPECT_EQ(KeysWaiting(), 0u);
}

class ReportFieldChooser : public DataTest {
 protected:
  void Choose(const std::vector<std::string>& lines, std::string_view keys) {
    drive.Write("SALES.LST", Listing(lines));
    State.DataFileName = "A:SALES.LST";
    host.Type(keys);
    ChooseReportField();
  }
};

const std::vector<std::string> Stock = {
    "STOCK LIST",
    "",
    "ITEM NO   DESCRIPTION      UNIT PRICE   ON HAND",
    "-------   --------------   ----------   -------",
    "A-100     HAMMER                12.50        40",
    "TOTAL",
};

TEST_F(ReportFieldChooser, ListsTheNamesAndTakesTheTypedOne) {
  Choose(Stock, "un\r");
  EXPECT_EQ(State.FieldName, "UNIT PRICE");
  EXPECT_EQ(ChosenReportColumn, 28);
  const test_pc::Snapshot& screen = host.waits.front();
  EXPECT_EQ(screen.Trimmed(1), "which field do you want plotted:");
  EXPECT_EQ(screen.Trimmed(3), "ITEM NO");
  EXPECT_EQ(screen.Trimmed(4), "DESCRIPTION");
  EXPECT_EQ(screen.Trimmed(5), "UNIT PRICE");
  EXPECT_EQ(screen.Trimmed(6), "ON HAND");
  EXPECT_EQ(screen.Trimmed(25),
            "                                                                9-Menu");
  // Typed as typed on the screen, compared in capitals.
  EXPECT_EQ(host.waits.back().Trimmed(1), "which field do you want plotted: un");
  EXPECT_TRUE(ChannelClosed(1));
}

TEST_F(ReportFieldChooser, RefusesNoMatchAndTwoMatches) {
  Choose({"T", "AMOUNT   AMOUNT2  NAME", "------   -------  ----", "TOTAL"}, "x\r.am\r.amount2\r");
  EXPECT_EQ(State.FieldName, "AMOUNT2");
  ASSERT_EQ(host.waits.size(), 15u);
  EXPECT_EQ(host.waits[2].Trimmed(1), "not an option... press any key to continue");
  // The prompt is printed over the message's row, which the entry does not blank.
  EXPECT_EQ(host.waits[3].Trimmed(1), "which field do you want plotted:o continue");
  EXPECT_EQ(host.waits[6].Trimmed(1), "not unique... press any key to continue");
  EXPECT_EQ(host.waits[2].bells, 1u);
  EXPECT_EQ(host.waits[6].bells, 2u);
}

TEST_F(ReportFieldChooser, ExactNameWinsOverTheLongerNameItStarts) {
  Choose({"T", "AMOUNT    AMOUNT2", "--------  -------", "TOTAL"}, "am\r.amount\r");
  EXPECT_EQ(host.waits[3].Trimmed(1), "not unique... press any key to continue");
  EXPECT_EQ(State.FieldName, "AMOUNT  ");
  EXPECT_EQ(ChosenReportColumn, 1);
}

TEST_F(ReportFieldChooser, KeepsBlanksOfNamesAndMatchesThem) {
  Choose({"T", "NAME      AMOUNT", "--------- ------", "TOTAL"}, "name \r");
  EXPECT_EQ(State.FieldName, "NAME     ");
  EXPECT_EQ(ChosenReportColumn, 1);
}

TEST_F(ReportFieldChooser, EmptyEntryChoosesTheOnlyName) {
  Choose({"T", "AMOUNT", "------", "TOTAL"}, "\r");
  EXPECT_EQ(State.FieldName, "AMOUNT");
}

TEST_F(ReportFieldChooser, NoDashRowInTheFirstSixLines) {
  EXPECT_THROW(Choose({"T", "", "", "", "", "", "-------", "TOTAL"}, "x"), GoToMainMenu);
  EXPECT_EQ(host.waits.front().Trimmed(1), "not a valid report file!");
  EXPECT_TRUE(ChannelClosed(1));
}

TEST_F(ReportFieldChooser, DashRowOnTheFirstLineHasNoHeading) {
  EXPECT_THROW(Choose({"-------", "AMOUNT", "------", "TOTAL", "", ""}, "x"), GoToMainMenu);
  EXPECT_EQ(host.waits.front().Trimmed(1), "not a valid report file!");
}

TEST_F(ReportFieldChooser, NoNamesToOfferGoesBackToTheMenu) {
  State.MaxReportFields = 0;
  EXPECT_THROW(Choose(Stock, "x"), GoToMainMenu);
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(host.waits[0].Trimmed(1), "Could not find any fields!! Press any key to continue.");
  EXPECT_EQ(host.waits[0].Trimmed(3), "");  // no list
  EXPECT_EQ(host.waits[0].bells, 1u);
  EXPECT_FALSE(host.waits[0].cursor.visible);
  EXPECT_TRUE(ChannelClosed(1));
}

TEST_F(ReportFieldChooser, ListingEndingWithinSixLines) {
  EXPECT_THROW(Choose({"T", "AMOUNT"}, "x"), GoToMainMenu);
  EXPECT_EQ(host.waits.front().Trimmed(1),
            "This does not appear to be a RECORDA file....press any key to continue");
  EXPECT_TRUE(ChannelClosed(1));
}

TEST(DataSeries, AddPointValueKeepsTheRange) {
  test_pc::ResetProgram();
  State.SeriesMin = 1000000;
  State.SeriesMax = -1000000;
  for (float v : {5.f, -2.f, 9.f, 3.f}) AddPointValue(v);
  EXPECT_EQ(State.PointCount, 4);
  EXPECT_EQ(State.SeriesMin, -2);
  EXPECT_EQ(State.SeriesMax, 9);
  for (int i = 0; i < 1200; ++i) AddPointValue(1);
  EXPECT_EQ(State.PointCount, 1000);  // no slot past the capacity is written
  EXPECT_EQ(State.PointValues[0], 0);
}

}  // namespace

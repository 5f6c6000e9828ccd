// The pure pieces of the data readers: how listing lines are classified, where a column's
// value lies, how names are cut from the heading, how typed text picks an entry, how index
// entries give their record numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"

namespace {

const std::string Title = "MONTHLY SALES REPORT 1991          PAGE   1";

TEST(DataLines, ClassifiesDataAreaLinesInTheirOrder) {
  struct Case {
    std::string line;
    ReportLine kind;
  };
  const Case cases[] = {
      {"", ReportLine::Empty},
      {"TOTAL          1234.00", ReportLine::Total},
      {"   GRAND TOTAL", ReportLine::Total},
      {"Total of the year   12.00", ReportLine::Record},  // only capitals end the data
      {"     ", ReportLine::Blank},
      {"..Subtotals    12.00", ReportLine::Subtotals},
      {"     ..Subtotals NORTH   12.00", ReportLine::Subtotals},
      {"x ..Subtotals", ReportLine::Record},
      {"MONTHLY SALES REPORT 1991          PAGE   2", ReportLine::PageHeading},
      {"MONTHLY SALESMEN", ReportLine::PageHeading},  // the first 13 characters decide
      {"MONTHLY SALE", ReportLine::Record},
      {"          ---------", ReportLine::Rule},
      {"JAN   ---- 12", ReportLine::Rule},
      {"JAN   --- 12", ReportLine::Record},
      {"JAN      1234.50", ReportLine::Record},
      // "TOTAL" is tested before everything else, blanks before subtotals and headings.
      {"MONTHLY SALES TOTAL", ReportLine::Total},
      {"..Subtotals ----", ReportLine::Subtotals},
      {"MONTHLY SALES ----", ReportLine::PageHeading},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyReportLine(c.line, Title), c.kind) << '"' << c.line << '"';
  }
}

TEST(DataLines, ShortTitleMatchesOnlyAnEqualLine) {
  EXPECT_EQ(ClassifyReportLine("SALES", "SALES"), ReportLine::PageHeading);
  EXPECT_EQ(ClassifyReportLine("SALES 2", "SALES"), ReportLine::Record);
  EXPECT_EQ(ClassifyReportLine("SALE", "SALES"), ReportLine::Record);
}

TEST(DataLines, ColumnRangeIsTheDashRunUnderTheHeaderPosition) {
  //                            1        10        20        30
  const std::string dashRow = "-----   ----   ------------   ----------";
  struct Case {
    int position;
    ColumnRange range;
  };
  const Case cases[] = {
      {1, {1, 5}},  // the first run reaches column 1: no blank to its left
      {3, {1, 5}},    {5, {1, 5}},    {9, {9, 12}},
      {16, {16, 27}}, {31, {31, 40}},  // the last run reaches the end of the row
      {40, {31, 40}}, {7, {8, 6}},     // over a blank: empty, reversed
      {45, {31, 40}},                  // past the row's end no blank is met to the right
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldColumnRange(dashRow, c.position), c.range) << "position " << c.position;
  }
  EXPECT_EQ(FieldColumnRange("----- ", 9), (ColumnRange{7, 6}));
  EXPECT_EQ(FieldColumnRange("----------", 4), (ColumnRange{1, 10}));
}

TEST(DataLines, FieldTextTakesWhatTheLineHoldsOfTheRange) {
  EXPECT_EQ(FieldText("JAN      1234.50  x", {6, 16}), "    1234.50");
  EXPECT_EQ(FieldText("JAN      12", {6, 16}), "    12");  // shorter line, fewer characters
  EXPECT_EQ(FieldText("JAN", {6, 16}), "");                // ends before the range
  EXPECT_EQ(FieldText("JAN      1234.50", {8, 7}), "");    // an empty range reads nothing
  EXPECT_EQ(FieldText("ABCDEF", {6, 6}), "F");
}

TEST(DataLines, HeaderPositionPrefersTheChosenColumn) {
  const std::string header = "MONTH   GROSS AMOUNT   AMOUNT";
  EXPECT_EQ(FindHeaderPosition(header, "AMOUNT", 0), 15);   // first occurrence
  EXPECT_EQ(FindHeaderPosition(header, "AMOUNT", 24), 24);  // the chosen run's column
  EXPECT_EQ(FindHeaderPosition(header, "AMOUNT", 9), 15);   // not there: the first
  EXPECT_EQ(FindHeaderPosition(header, "MONTH", 1), 1);
  EXPECT_EQ(FindHeaderPosition(header, "UNITS", 0), 0);
  EXPECT_EQ(FindHeaderPosition(header, "AMOUNTS", 24), 0);      // runs past the line's end
  EXPECT_EQ(FindHeaderPosition("MONTH   ", "MONTH   ", 1), 1);  // blanks belong to the name
  EXPECT_EQ(FindHeaderPosition("MONTH", "MONTH   ", 1), 0);
  EXPECT_EQ(FindHeaderPosition("AB", "", 0), 1);
}

TEST(DataLines, NamesAreCutByRunsOfSingleDashes) {
  struct Case {
    std::string heading;
    std::string dashRow;
    std::vector<std::string> names;
    std::vector<int> columns;
  };
  const Case cases[] = {
      // Nine dashes from column 1 and six from column 11: blanks kept.
      {"NAME      AMOUNT", "--------- ------", {"NAME     ", "AMOUNT"}, {1, 11}},
      // A run reaching the end of the dash row gives a name up to the row's end.
      {"REGION  AMOUNT  ", "------  --------", {"REGION", "AMOUNT  "}, {1, 9}},
      // A single dash under a one-letter heading.
      {"X  Y", "-  ----", {"X", "Y"}, {1, 4}},
      // A heading line that ends early gives shorter or empty names.
      {"MONTH", "-----   ------   ----", {"MONTH", "", ""}, {1, 9, 18}},
      // A heading printed to the right of its dashes keeps its leading blanks.
      {"    AMOUNT", "----------", {"    AMOUNT"}, {1}},
      // Runs start anywhere in the row.
      {"   CODE", "   ----  ", {"CODE"}, {4}},
  };
  for (const Case& c : cases) {
    const std::vector<ReportFieldName> fields = CutFieldNames(c.heading, c.dashRow, 50);
    std::vector<std::string> names;
    std::vector<int> columns;
    for (const ReportFieldName& field : fields) {
      names.push_back(field.name);
      columns.push_back(field.column);
    }
    EXPECT_EQ(names, c.names) << c.dashRow;
    EXPECT_EQ(columns, c.columns) << c.dashRow;
  }
  EXPECT_TRUE(CutFieldNames("ABC", "   ", 50).empty());
}

TEST(DataLines, AtMostFiftyNamesAreCut) {
  std::string dashRow;
  std::string heading;
  for (int i = 0; i < 60; ++i) {
    dashRow += "-- ";
    heading += static_cast<char>('A' + i % 26);
    heading += static_cast<char>('0' + i / 26);
    heading += ' ';
  }
  const std::vector<ReportFieldName> fields = CutFieldNames(heading, dashRow, 50);
  ASSERT_EQ(fields.size(), 50u);
  EXPECT_EQ(fields.front().name, "A0");
  EXPECT_EQ(fields.back().name, "X1");
  EXPECT_EQ(fields.back().column, 148);
}

TEST(DataLines, PrefixMatchingCountsAndKeepsTheLast) {
  const std::vector<std::string> files = {"SALES   ", "SALARY  ", "STOCK   "};
  struct Case {
    std::string typed;
    int count;
    int last;
  };
  const Case cases[] = {
      {"", 3, 2},           {"S", 3, 2},   {"SAL", 2, 1},    {"SALE", 1, 0}, {"SALES   ", 1, 0},
      {"SALES    ", 0, -1}, {"sa", 0, -1}, {"STOCK ", 1, 2}, {"X", 0, -1},
  };
  for (const Case& c : cases) {
    const PrefixMatch match = MatchPrefix(files, c.typed, false);
    EXPECT_EQ(match.count, c.count) << '"' << c.typed << '"';
    EXPECT_EQ(match.last, c.last) << '"' << c.typed << '"';
  }
  // The field choosers compare the upper-cased names.
  const std::vector<std::string> fields = {"Amount", "AMOUNT2", "Name"};
  EXPECT_EQ(MatchPrefix(fields, "AM", true).count, 2);
  EXPECT_EQ(MatchPrefix(fields, "NA", true).last, 2);
  EXPECT_EQ(MatchPrefix(fields, "NA", false).count, 0);
}

TEST(DataLines, ReportNameByTypedText) {
  // Names cut from a heading keep the blanks of their runs.
  const std::vector<std::string> names = {"AMOUNT  ", "AMOUNT2", "Name", "NAMES ", "    CODE"};
  struct Case {
    std::string typed;
    int chosen;
    int count;
  };
  const Case cases[] = {
      {"AMOUNT", 0, 2},  // equal once the trailing blanks are dropped: chosen
      {"AMOUNT ", 0, 1},  {"AMOUNT   ", 0, 0},  // blanks typed after the name count for nothing
      {"AMOUNT2", 1, 1},  {"AM", -1, 2},        // a prefix of both stays not unique
      {"NAME", 2, 2},     {"NAMES", 3, 1},
      {"CODE", -1, 0},  // leading blanks belong to the name
      {"    CODE", 4, 1}, {"", -1, 5},
  };
  for (const Case& c : cases) {
    int count = -1;
    EXPECT_EQ(ChooseNameByText(names, c.typed, count), c.chosen) << '"' << c.typed << '"';
    EXPECT_EQ(count, c.count) << '"' << c.typed << '"';
  }
  // Two names alike but for their trailing blanks are no exact choice.
  int count = 0;
  EXPECT_EQ(ChooseNameByText({"CODE", "code  "}, "CODE", count), -1);
  EXPECT_EQ(count, 2);
}

TEST(DataLines, DatabaseFieldByTypedText) {
  const std::vector<DatabaseField> fields = {
      {"Amount", 8, 1}, {"AMOUNT2", 8, 9}, {"Name", 20, 17}, {"NAMES", 5, 37}};
  struct Case {
    std::string typed;
    int chosen;
    int count;
  };
  const Case cases[] = {
      {"AMOUNT", 0, 2},  // equal to one name exactly: chosen although it starts another
      {"AMOUNT2", 1, 1}, {"AMO", -1, 2}, {"AM", -1, 2}, {"NAME", 2, 2},
      {"NAMES", 3, 1},   {"X", -1, 0},   {"", -1, 4},
  };
  for (const Case& c : cases) {
    int count = -1;
    EXPECT_EQ(ChooseFieldByText(fields, c.typed, count), c.chosen) << c.typed;
    EXPECT_EQ(count, c.count) << c.typed;
  }
  // Two fields of the same name are no exact choice: not unique.
  const std::vector<DatabaseField> twins = {{"CODE", 2, 1}, {"code", 2, 3}};
  int count = 0;
  EXPECT_EQ(ChooseFieldByText(twins, "CODE", count), -1);
  EXPECT_EQ(count, 2);
}

TEST(DataLines, IndexRecordNumbers) {
  const std::string key = "ABCD";  // two fields
  struct Case {
    std::string entry;
    int width;
    int record;
  };
  const Case cases[] = {
      {key + std::string("\x0c\x00", 2), 2, 12},
      {key + std::string("\x01\x01", 2), 2, 257},
      {key + std::string("\xff\x7f", 2), 2, 32767},
      {key + std::string("\x00\x00", 2), 2, 0},
      {key + std::string("\xff\xff", 2), 2, 0},  // -1
      {key + "\x0c", 2, 0},                      // too short
      {key + "  12", 4, 12},
      {key + "0012", 4, 12},
      {key + "12  ", 4, 12},
      {key + "   0", 4, 0},
      {key + "  -3", 4, 0},
      {key + "9E99", 4, 0},
      {key + "    ", 4, 0},
      {key + std::string(4, '\0'), 4, 0},
      {key + " 12", 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IndexRecordNumber(c.entry, 4, c.width), c.record) << c.entry.substr(4);
  }
}

TEST(DataLines, RecordFieldBytes) {
  const std::string record = "NORTH     1234.5  ";
  EXPECT_EQ(RecordFieldText(record, {"REGION", 10, 1}), "NORTH     ");
  EXPECT_EQ(RecordFieldText(record, {"AMOUNT", 8, 11}), "1234.5  ");
  EXPECT_EQ(RecordFieldText(record, {"MORE", 8, 16}), "5  ");
  EXPECT_EQ(RecordFieldText(record, {"PAST", 4, 30}), "");
  EXPECT_TRUE(KeyMatchesRecord("NOxx\x01", record));
  EXPECT_FALSE(KeyMatchesRecord("NxOR", record));
  EXPECT_FALSE(KeyMatchesRecord("NO", ""));
}

TEST(DataLines, ListCellsFillColumnsOfSixteen) {
  struct Case {
    int i;
    int row;
    int column;
  };
  const Case cases[] = {{0, 3, 1},    {15, 18, 1}, {16, 3, 17},
                        {47, 18, 33}, {64, 3, 65}, {79, 18, 65}};
  for (const Case& c : cases) {
    const ListCell cell = ListCellPosition(c.i);
    EXPECT_EQ(cell.row, c.row) << c.i;
    EXPECT_EQ(cell.column, c.column) << c.i;
  }
}

TEST(DataLines, UpperCaseChangesOnlyLettersAToZ) {
  EXPECT_EQ(UpperCase("sales 1991-q\x84"), "SALES 1991-Q\x84");
  EXPECT_TRUE(IsBlankOnly("   "));
  EXPECT_FALSE(IsBlankOnly(""));
  EXPECT_FALSE(IsBlankOnly(" \t "));
}

}  // namespace

// The database reader on databases written by the project's own generator (tools/mkdb.h):
// the field table, the two index layouts, the field chooser and the walk through the index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../tools/mkdb.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"
#include "data_test_support.h"

namespace {

using data_test::DataTest;

std::vector<float> Series() {
  return {State.PointValues.begin() + 1, State.PointValues.begin() + 1 + State.PointCount};
}

// Five orders; the index takes them by month, order 2 was cancelled.
const std::string Orders = R"(
name ORDERS
field CUSTOMER 12
field MONTH 7
field SALES 9 right
field SALESTAX 8 right
record ACME TOOLS | 1991-03 | 300.00 | 21.00
record BAKER | 1991-01 | 100.00 | 7.00
record CITY HARDWARE | 1991-02 | 200.00 | 14.00
record DELTA | 1991-04 | 1,400.00 | 98.00
record EAST |  | | 
delete 2
sort MONTH
)";

class DatabaseReader : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    State.DataFileBase = "ORDERS  ";
    State.DataFileKind = DataFileKind::Database;
  }
  void Database(const std::string& description, int width = 2) {
    mkdb::Description d = mkdb::ParseText(description);
    d.numberWidth = width;
    mkdb::Write(d, drive.Path().string());
  }
  std::vector<DatabaseField> Fields() { return ReadFieldTable("A:ORDERS.HDR"); }
  int Layout() { return DetectIndexLayout("A:ORDERS.inx", "A:ORDERS.dta", Fields()); }
  // Reads with the field chosen by the typed keys.
  void ReadWith(std::string_view keys) {
    host.Type(keys);
    ReadDatabaseSeries();
  }
  // The read ends in a message on row 1 and the main menu, its files closed.
  void ExpectMessage(std::string_view keys, const std::string& message) {
    host.Type(keys);
    EXPECT_THROW(ReadDatabaseSeries(), GoToMainMenu);
    ASSERT_FALSE(host.waits.empty());
    EXPECT_EQ(host.waits.back().Trimmed(1), message);
    EXPECT_EQ(host.StepsLeft(), 0u);
    EXPECT_TRUE(ChannelClosed(1));
    EXPECT_TRUE(ChannelClosed(2));
  }
};

TEST_F(DatabaseReader, FieldTableGivesStartsAndRecordLength) {
  drive.Write("ORDERS.HDR", "\"NAME\",20\r\n\"AMOUNT\",8\r\n\x1a");
  const std::vector<DatabaseField> fields = Fields();
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].name, "NAME");
  EXPECT_EQ(fields[0].start, 1);
  EXPECT_EQ(fields[1].name, "AMOUNT");
  EXPECT_EQ(fields[1].start, 21);
  EXPECT_EQ(fields[1].length, 8);
  EXPECT_EQ(RecordLengthOf(fields), 29);
  EXPECT_TRUE(ChannelClosed(1));
}

TEST_F(DatabaseReader, FieldTableItemsAndQuotes) {
  drive.Write("ORDERS.HDR", "  CODE  , 4,\" UNIT PRICE \",6\r\nQTY,3");
  const std::vector<DatabaseField> fields = Fields();
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].name, "CODE");
  EXPECT_EQ(fields[1].name, " UNIT PRICE ");
  EXPECT_EQ(fields[2].name, "QTY");
  EXPECT_EQ(fields[2].start, 11);
}

TEST_F(DatabaseReader, FieldTableTakesAtMostFortyTwoFields) {
  for (int count : {42, 45}) {
    std::string header;
    for (int i = 1; i <= count; ++i) header += "F" + std::to_string(i) + ",2\r\n";
    drive.Write("ORDERS.HDR", header);
    const std::vector<DatabaseField> fields = Fields();
    ASSERT_EQ(fields.size(), 42u) << count;
    EXPECT_EQ(fields.back().name, "F42");
    EXPECT_EQ(RecordLengthOf(fields), 85);
    EXPECT_TRUE(ChannelClosed(1));
  }
}

TEST_F(DatabaseReader, HeadersThatAreNotTaken) {
  const std::string notRecorda =
      "This does not appear to be a RECORDA file....press any key to continue";
  const std::string headers[] = {
      "",                             // no field at all
      "\x1a",                         // only the end mark
      "NAME,20\r\nAMOUNT\r\n",        // a name without its length
      "NAME,0\r\n",                   // a length below 1
      "NAME,-5\r\n",                  //
      "NAME,30000\r\nMORE,3000\r\n",  // a record longer than 32767 bytes
  };
  for (const std::string& header : headers) {
    drive.Write("ORDERS.HDR", header);
    host.waits.clear();
    host.Type("x");
    EXPECT_THROW(Fields(), GoToMainMenu) << header;
    ASSERT_EQ(host.waits.size(), 1u) << header;
    EXPECT_EQ(host.waits[0].Trimmed(1), notRecorda) << header;
    EXPECT_TRUE(ChannelClosed(1)) << header;
  }
}

TEST_F(DatabaseReader, MissingHeaderFile) {
  State.DataFileBase = "SALES   ";
  host.Type("x");
  EXPECT_THROW(ReadDatabaseSeries(), GoToMainMenu);
  EXPECT_EQ(host.waits[0].Trimmed(1),
            "No .HDR file for SALES    ... cannot plot this file. Press any key to continue");
}

TEST_F(DatabaseReader, RecognisesBothIndexLayouts) {
  Database(Orders, 2);
  EXPECT_EQ(Layout(), 2);
  Database(Orders, 4);
  EXPECT_EQ(Layout(), 4);
  EXPECT_TRUE(ChannelClosed(1));
  EXPECT_TRUE(ChannelClosed(2));
}

TEST_F(DatabaseReader, IndexThatFitsNoLayout) {
  const std::string fields = "name ORDERS\nfield A 2\nfield B 2\nrecord AA | 11\nrecord BB | 22\n";
  const std::string indexes[] = {
      "index 1",         // fewer than two entries
      "index !1 2 \\",   // a key that is not the record's
      "index 1 !2 \\",   //
      "index 0 1 2 \\",  // a record number of 0
      "index 1 -1 \\",   // and below
      "index 1 9 \\",    // a record past the data file's end
  };
  for (const std::string& index : indexes) {
    for (int width : {2, 4}) {
      Database(fields + index, width);
      EXPECT_EQ(Layout(), 0) << index << " width " << width;
      EXPECT_TRUE(ChannelClosed(1));
      EXPECT_TRUE(ChannelClosed(2));
    }
  }
  // The marker bytes get no special treatment while the layout is recognised.
  Database(fields + "delete 1\nindex /1 2 \\", 4);
  EXPECT_EQ(Layout(), 4);
}

TEST_F(DatabaseReader, ReadsTheFieldInIndexOrder) {
  for (int width : {2, 4}) {
    PlotRunReset();
    Database(Orders, width);
    ReadWith("sales\r");
    // By month, the record without a month first; the cancelled order is passed over and
    // a thousands separator ends the number.
    EXPECT_EQ(Series(), (std::vector<float>{0, 200, 300, 1})) << width;
    EXPECT_EQ(State.SeriesMin, 0);
    EXPECT_EQ(State.SeriesMax, 300);
    EXPECT_TRUE(ChannelClosed(1));
    EXPECT_TRUE(ChannelClosed(2));
  }
}

// Opened and read without the field chooser, as a command that names its field would: the
// same series as the chooser's, with no key asked for.
TEST_F(DatabaseReader, ReadsWithoutTheChooser) {
  for (int width : {2, 4}) {
    PlotRunReset();
    Database(Orders, width);
    const DatabaseFiles files = OpenDatabase();
    EXPECT_EQ(files.width, width);
    ASSERT_EQ(files.fields.size(), 4u);
    ReadDatabaseValues(files, files.fields[2]);
    EXPECT_EQ(Series(), (std::vector<float>{0, 200, 300, 1})) << width;
    EXPECT_TRUE(host.waits.empty());
    EXPECT_TRUE(ChannelClosed(1));
    EXPECT_TRUE(ChannelClosed(2));
  }
}

TEST_F(DatabaseReader, ScreenWhileReading) {
  Database(Orders);
  ReadWith("salest\r");
  EXPECT_EQ(Series(), (std::vector<float>{0, 14, 21, 98}));
  EXPECT_EQ(data_test::RowTrimmed(1), "Report: ORDERS");
  EXPECT_EQ(data_test::RowTrimmed(2), "Field: SALESTAX");
  EXPECT_EQ(data_test::RowTrimmed(10), std::string(24, ' ') + " number of data points =  4");
  EXPECT_EQ(data_test::RowTrimmed(12), std::string(24, ' ') + " maximum value         =  98");
  EXPECT_EQ(data_test::RowTrimmed(14), std::string(24, ' ') + " minimum value         =  0");
  // The chooser's list and prompt, at the first key wait.
  const test_pc::Snapshot& chooser = host.waits.front();
  EXPECT_EQ(chooser.Trimmed(1), "Which field do you want plotted:");
  EXPECT_EQ(chooser.Trimmed(3), "CUSTOMER");
  EXPECT_EQ(chooser.Trimmed(6), "SALESTAX");
  EXPECT_EQ(host.waits.back().Trimmed(1), "Which field do you want plotted: salest");
}

TEST_F(DatabaseReader, EndEntryEndsTheWalkAndSkippedEntriesAddNothing) {
  Database(
      "name ORDERS\nfield A 2\nfield V 5\nrecord AA | 1\nrecord BB | 2\nrecord CC | 3\n"
      "record DD | 4\ndelete 3\nindex 4 2 /3 1 \\ 3 1\n",
      4);
  ReadWith("v\r");
  EXPECT_EQ(Series(), (std::vector<float>{4, 2, 1}));
}

TEST_F(DatabaseReader, ReadingTwiceGivesTheSameSeriesAndChangesNoFile) {
  Database(Orders);
  const std::string before =
      drive.Read("ORDERS.DTA") + drive.Read("ORDERS.INX") + drive.Read("ORDERS.HDR");
  ReadWith("sales\r");
  const std::vector<float> first = Series();
  PlotRunReset();
  ReadWith("sales\r");
  EXPECT_EQ(Series(), first);
  EXPECT_EQ(drive.Read("ORDERS.DTA") + drive.Read("ORDERS.INX") + drive.Read("ORDERS.HDR"), before);
}

TEST_F(DatabaseReader, TakesTheFirstThousandLiveEntries) {
  Database("name ORDERS\nfield N 5\nfield V 5\nrecords 1200 N{n} | {n}\n", 4);
  ReadWith("v\r");
  ASSERT_EQ(State.PointCount, 1000);
  EXPECT_EQ(State.PointValues[1000], 1000);
  EXPECT_TRUE(ChannelClosed(1));
  EXPECT_TRUE(ChannelClosed(2));
}

TEST_F(DatabaseReader, FieldChooserMessages) {
  Database(
      "name ORDERS\nfield Amount 5\nfield AMOUNT2 5\nfield NAME 5\nrecord 1 | 2 | x\n"
      "record 3 | 4 | y\n");
  ReadWith("x\r.am\r.amount\r");
  // Typed in any letter case; a name equal to the typed text is chosen although it starts
  // another.
  EXPECT_EQ(Series(), (std::vector<float>{1, 3}));
  ASSERT_EQ(host.waits.size(), 14u);
  EXPECT_EQ(host.waits[2].Trimmed(1), "not an option.... re-enter. Press any key to continue.");
  EXPECT_EQ(host.waits[2].Trimmed(3), "");  // on a cleared screen
  EXPECT_EQ(host.waits[6].Trimmed(1), "entry not unique.... re-enter. Press any key to continue.");
  EXPECT_EQ(host.waits[6].bells, 2u);
  EXPECT_EQ(host.waits[7].Trimmed(3), "Amount");  // the list again
}

TEST_F(DatabaseReader, CorruptedIndexes) {
  const std::string message = "Index file is corrupted... press any key to continue";
  const std::string fields = "name ORDERS\nfield A 2\nfield V 2\nrecord AA | 11\nrecord BB | 22\n";
  // No layout fits: the message before the chooser.
  Database(fields + "index 1 !2 \\\n");
  ExpectMessage("x", message);
  // The index ends without its end entry; a record number below 1 while reading.
  struct Case {
    std::string index;
    int pointsRead;
  };
  const Case cases[] = {{"index 1 2", 2}, {"index 1 2 1 0 \\", 3}, {"index 1 2 -4 \\", 2}};
  for (const Case& c : cases) {
    PlotRunReset();
    host.waits.clear();
    Database(fields + c.index + "\n", 2);
    ExpectMessage("v\rx", message);
    EXPECT_EQ(State.PointCount, c.pointsRead) << c.index;
  }
}

TEST_F(DatabaseReader, MissingIndexOrDataFile) {
  const std::string message = "Index file is corrupted... press any key to continue";
  for (const char* missing : {"ORDERS.INX", "ORDERS.DTA"}) {
    host.waits.clear();
    Database(Orders);
    std::filesystem::remove(drive.Path() / missing);
    ExpectMessage("x", message);
    EXPECT_GE(host.waits.back().bells, 1u);
  }
}

}  // namespace

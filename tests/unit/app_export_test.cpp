// orbiplot export through the built program: which lines of a listing and which entries of
// an index become records, what each field's value is, the fields chosen by name, the
// failures (words, exit status, what is left written), and the CSV and JSON read back by
// Python's own csv and json modules.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/mkdb.h"
#include "app/options.h"
#include "convert_test_support.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

using convert_test::ReadText;
using convert_test::WriteText;
using Outcome = convert_test::RunResult;

// A line with each text at its column (from 1), blanks between.
std::string Place(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string line;
  for (const auto& [column, text] : pieces) {
    const auto at = static_cast<std::size_t>(column - 1);
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
  }
  return line;
}

// Lines joined with CR LF and closed by the end mark, as RECORDA writes its listings.
std::string Listing(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text + '\x1a';
}

// Reads a CSV file and a JSON file back with Python's csv and json modules: the CSV's
// header and rows, and whether the JSON holds the same records (its keys the header, its
// values the rows', numbers compared as numbers).
constexpr const char* ReadBack = R"(import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, strict=True))
with open(sys.argv[2], encoding="utf-8") as f:
    objects = json.load(f)
numbers = sys.argv[3] == "numbers"
header, body = rows[0], rows[1:]
def same(obj, row):
    if list(obj.keys()) != header:
        return False
    values = list(obj.values())
    if numbers:
        return all(isinstance(v, (int, float)) and float(r) == v for v, r in zip(values, row))
    return values == row
print(json.dumps({"header": header, "rows": body,
                  "same": len(objects) == len(body) and all(map(same, objects, body))}))
)";

class ExportTest : public testing::Test {
 protected:
  void SetUp() override {
    work_ =
        fs::temp_directory_path() / ("orbi_export_test_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work_);
    fs::create_directories(work_ / "data");
    WriteText(work_ / "read_back.py", ReadBack);
  }
  void TearDown() override { fs::remove_all(work_); }

  // Runs orbiplot export in the work folder with the arguments (a shell text).
  Outcome Export(const std::string& args) {
    const std::string command = "cd '" + work_.string() + "' && '" +
                                convert_test::Orbiplot().string() + "' export " + args +
                                " < /dev/null > stdout 2> stderr";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadText(work_ / "stdout");
    outcome.err = ReadText(work_ / "stderr");
    return outcome;
  }

  void Database(const std::string& description) {
    mkdb::Write(mkdb::ParseText(description), (work_ / "data").string());
  }

  // Exports the data file as CSV and as JSON (with `options`), reads both back with
  // Python and expects these names and records in both; both runs succeed.
  void ExpectRecords(const std::string& file, const std::string& options,
                     const std::vector<std::string>& names, const Rows& rows) {
    SCOPED_TRACE(file + " " + options);
    for (const char* format : {"csv", "json"}) {
      const Outcome run =
          Export("data/" + file + " " + options + " --format " + format + " -o out." + format);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, "");
    }
    const bool numbers = options.find("--numbers") != std::string::npos;
    const std::string command = "cd '" + work_.string() +
                                "' && python3 read_back.py out.csv out.json " +
                                (numbers ? "numbers" : "text") + " > read_back 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(work_ / "read_back");
    const nlohmann::json back = nlohmann::json::parse(ReadText(work_ / "read_back"));
    EXPECT_EQ(back["header"].get<std::vector<std::string>>(), names);
    const Rows got = back["rows"].get<Rows>();
    EXPECT_EQ(got.size(), rows.size());
    for (std::size_t r = 0; r < std::min(got.size(), rows.size()); ++r) {
      EXPECT_EQ(got[r], rows[r]) << "record " << r + 1;
    }
    EXPECT_TRUE(back["same"].get<bool>()) << "the JSON holds other records than the CSV";
  }

  fs::path work_;
};

// A listing with a leading empty line, a title with a page number, a heading whose first
// name holds a blank and whose last run of dashes has no name over it, records with quotes,
// commas and a code page letter, a record line that stops short, a subtotal block (its rule,
// its line and the line after it), blank lines, a second page's heading, the closing rule,
// the TOTAL line and a line after it.
std::string ShopListing() {
  const std::string title = Place({{1, "SHOP SALES BY ITEM"}, {50, "PAGE   1"}});
  const std::string heading = Place({{1, "ITEM NAME"}, {15, "COLOUR"}, {24, "QTY"}, {30, "PRICE"}});
  const std::string dashes = "------------  ------   ---   --------  ----";
  return Listing({
      "",
      title,
      "",
      heading,
      dashes,
      Place({{1, "\"BIG\" CHAIR"}, {15, "RED"}, {26, "2"}, {33, "49.50"}, {40, "A1"}}),
      Place({{1, "TABLE, OAK"}, {15, "BROWN"}, {26, "1"}, {32, "120.00"}, {40, "B2"}}),
      Place({{1, "CAF\x82 SET"}, {15, "BLUE"}, {25, "12"}, {35, "5.5"}}),
      Place({{24, "---"}, {30, "--------"}}),
      Place({{3, "..Subtotals FURNITURE"}, {25, "15"}, {32, "175.00"}}),
      Place({{1, "DROPPED"}, {15, "GREY"}, {26, "9"}, {34, "9.99"}}),
      "          ",
      "",
      Place({{1, "SHOP SALES BY ITEM"}, {50, "PAGE   2"}}),
      "",
      heading,
      dashes,
      Place({{1, "LAMP"}, {15, "WHITE"}, {26, "4"}, {35, ".25"}, {40, "C3"}}),
      "STOOL",
      Place({{24, "---"}, {30, "--------"}}),
      Place({{1, "TOTAL"}, {25, "19"}, {32, "175.25"}}),
      Place({{1, "AFTER"}, {15, "PINK"}, {26, "7"}, {35, "1.00"}}),
  });
}

const std::vector<std::string> ShopNames = {"ITEM NAME", "COLOUR", "QTY", "PRICE", "FIELD5"};

TEST_F(ExportTest, ListingRecordsAreTheLinesTheReaderTakes) {
  WriteText(work_ / "data" / "SHOP.LST", ShopListing());
  ExpectRecords("SHOP.LST", "", ShopNames,
                {{"\"BIG\" CHAIR", "RED", "2", "49.50", "A1"},
                 {"TABLE, OAK", "BROWN", "1", "120.00", "B2"},
                 {"CAF\xC3\xA9 SET", "BLUE", "12", "5.5", ""},
                 {"LAMP", "WHITE", "4", ".25", "C3"},
                 {"STOOL", "", "", "", ""}});
  // The numbers the plot would take: text gives 0.
  ExpectRecords("SHOP.LST", "--numbers", ShopNames,
                {{"0", "0", "2", "49.5", "0"},
                 {"0", "0", "1", "120", "0"},
                 {"0", "0", "12", "5.5", "0"},
                 {"0", "0", "4", ".25", "0"},
                 {"0", "0", "0", "0", "0"}});
}

TEST_F(ExportTest, TheFilesOwnBytes) {
  WriteText(work_ / "data" / "SHOP.LST", ShopListing());
  const Outcome csv = Export("data/shop.lst qty price");
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, "QTY,PRICE\r\n2,49.50\r\n1,120.00\r\n12,5.5\r\n4,.25\r\n,\r\n");
  const Outcome json = Export("data/SHOP.LST PRICE --numbers --format json");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            "[\n{\"PRICE\":49.5},\n{\"PRICE\":120},\n{\"PRICE\":5.5},\n{\"PRICE\":0.25},\n"
            "{\"PRICE\":0}\n]\n");
}

TEST_F(ExportTest, FieldsChosenAsTheChoosersChoose) {
  WriteText(work_ / "data" / "SHOP.LST", ShopListing());
  // In the order given; a-z as capitals, a unique start, blanks before a name not counting.
  ExpectRecords("SHOP.LST", "pr co 'item name' q", {"PRICE", "COLOUR", "ITEM NAME", "QTY"},
                {{"49.50", "RED", "\"BIG\" CHAIR", "2"},
                 {"120.00", "BROWN", "TABLE, OAK", "1"},
                 {"5.5", "BLUE", "CAF\xC3\xA9 SET", "12"},
                 {".25", "WHITE", "LAMP", "4"},
                 {"", "", "STOOL", ""}});
  // A field named twice is written twice, the second under a name of its own.
  ExpectRecords("SHOP.LST", "QTY qty", {"QTY", "QTY_2"},
                {{"2", "2"}, {"1", "1"}, {"12", "12"}, {"4", "4"}, {"", ""}});
}

TEST_F(ExportTest, FieldsNotFoundOrNotUnique) {
  WriteText(work_ / "data" / "TWO.LST",
           Listing({"TWO AMOUNTS", "NAME  AMOUNT  AMOUNT2", "----  ------  -------",
                    "A         10       5", "TOTAL"}));
  // A name typed in full wins over the longer one it starts.
  ExpectRecords("TWO.LST", "amount", {"AMOUNT"}, {{"10"}});
  fs::remove(work_ / "out.csv");
  // Each refusal is followed by the file's fields, so that the next try can name one.
  const std::string fieldsAre = "\nthe fields are: NAME, AMOUNT, AMOUNT2";
  const std::pair<std::string, std::string> refusals[] = {
      {"AMOUNT WEIGHT", "no field named \"WEIGHT\"" + fieldsAre},
      {"am", "field \"am\" is not unique" + fieldsAre},
      {"'NAME\xC3\xA9'", "no field named \"NAME\xC3\xA9\"" + fieldsAre},
      {"'\xE2\x82\xAC'", "no field named \"\xE2\x82\xAC\"" + fieldsAre},  // not in code page 437
  };
  for (const auto& [fields, words] : refusals) {
    for (const char* output : {"", " -o out.csv"}) {
      SCOPED_TRACE(fields + output);
      const Outcome run = Export("data/TWO.LST " + fields + output);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "orbiplot: data/TWO.LST: " + words + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_FALSE(fs::exists(work_ / "out.csv"));
    }
  }
}

// Every record of a listing of many pages, far more than the 1000 a plot takes, each page
// with its heading again and a subtotal block every twelve records.
TEST_F(ExportTest, EveryRecordOfAListingOfManyPages) {
  constexpr int Records = 2500;
  const std::string title = Place({{1, "STOCK LEVELS"}, {40, "PAGE"}});
  const std::string heading = Place({{1, "PART"}, {11, "ON HAND"}});
  const std::string dashes = "--------  ----------";
  std::vector<std::string> lines = {title, heading, dashes};
  Rows rows;
  for (int n = 1; n <= Records; ++n) {
    const std::string part = "P" + std::to_string(n);
    char amount[16];
    std::snprintf(amount, sizeof amount, "%10.2f", n * 1.25);
    lines.push_back(Place({{1, part}, {11, amount}}));
    rows.push_back({part, std::string(amount).substr(std::string(amount).find_first_not_of(' '))});
    if (n % 12 == 0) {
      lines.push_back(Place({{11, "----------"}}));
      lines.push_back("  ..Subtotals");
      lines.push_back(Place({{1, "P0"}, {11, "99999.99"}}));
      lines.push_back("");
    }
    if (n % 60 == 0) {
      lines.push_back(Place({{1, "STOCK LEVELS"}, {40, "PAGE " + std::to_string(n / 60 + 1)}}));
      lines.push_back(heading);
      lines.push_back(dashes);
    }
  }
  lines.push_back(Place({{11, "----------"}}));
  lines.push_back("TOTAL");
  WriteText(work_ / "data" / "STOCK.LST", Listing(lines));
  ExpectRecords("STOCK.LST", "", {"PART", "ON HAND"}, rows);
}

// A listing that ends without its TOTAL line: every record is written, to standard output
// and to OUT alike, then the not-a-listing message.
TEST_F(ExportTest, ListingWithoutItsTotalLine) {
  WriteText(work_ / "data" / "SHORT.LST",
           Listing({"SHORT", "NAME  AMOUNT", "----  ------", "A         10", "B         20"}));
  const std::string message =
      "orbiplot: data/SHORT.LST: This does not appear to be a RECORDA file\n";
  const Outcome out = Export("data/SHORT.LST");
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, message);
  EXPECT_EQ(out.out, "NAME,AMOUNT\r\nA,10\r\nB,20\r\n");
  const Outcome file = Export("data/SHORT.LST --format json -o out.json");
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err, message);
  EXPECT_EQ(ReadText(work_ / "out.json"),
            "[\n{\"NAME\":\"A\",\"AMOUNT\":\"10\"},\n{\"NAME\":\"B\",\"AMOUNT\":\"20\"}\n]\n");
}

// A database's records in index order: skipped entries passed over, a record named twice
// written twice, nothing after the end entry; names with blanks, values with quotes and
// commas, blanks around values, a code page letter.
constexpr const char* ShopDatabase = R"(name SHOP
numbers 4
field "ITEM NAME" 12
field COLOUR 6
field "UNIT PRICE" 8 right
field NOTE 10
record "BIG" CHAIR | RED | 49.50 | A, B
record TABLE | BROWN | 120 |
record CAF)"
                                     "\x82"
                                     R"( SET | BLUE | .25 | "  X  "
record STOOL | GREY | -3 | SAY "HI"
record GONE | GREY | 1 | DELETED
delete 5
)";

TEST_F(ExportTest, DatabaseRecordsInIndexOrder) {
  Database(std::string(ShopDatabase) + "index 1 2 /5 3 4 2 \\ 1\n");
  const std::vector<std::string> names = {"ITEM NAME", "COLOUR", "UNIT PRICE", "NOTE"};
  ExpectRecords("SHOP.DTA", "", names,
                {{"\"BIG\" CHAIR", "RED", "49.50", "A, B"},
                 {"TABLE", "BROWN", "120", ""},
                 {"CAF\xC3\xA9 SET", "BLUE", ".25", "X"},
                 {"STOOL", "GREY", "-3", "SAY \"HI\""},
                 {"TABLE", "BROWN", "120", ""}});
  ExpectRecords("SHOP.DTA", "--numbers unit", {"UNIT PRICE"},
                {{"49.5"}, {"120"}, {".25"}, {"-3"}, {"120"}});
}

TEST_F(ExportTest, DatabaseIndexEndsAtTheEndOfItsFile) {
  Database(std::string(ShopDatabase) + "index 1 2 3\n");
  ExpectRecords("shop.dta", "item", {"ITEM NAME"},
                {{"\"BIG\" CHAIR"}, {"TABLE"}, {"CAF\xC3\xA9 SET"}});
}

// A record number below 1: "Index file is corrupted". Standard output has had the records
// before it; an OUT is not written.
TEST_F(ExportTest, DatabaseRecordNumberBelowOne) {
  for (const char* number : {"0", "-2"}) {
    SCOPED_TRACE(number);
    Database(std::string(ShopDatabase) + "index 1 2 " + number + " 3 \\\n");
    const std::string message = "orbiplot: data/SHOP.DTA: Index file is corrupted\n";
    const Outcome out = Export("data/SHOP.DTA COLOUR");
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, message);
    EXPECT_EQ(out.out, "COLOUR\r\nRED\r\nBROWN\r\n");
    const Outcome file = Export("data/SHOP.DTA -o out.csv");
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, message);
    EXPECT_FALSE(fs::exists(work_ / "out.csv"));
  }
}

// What a failure leaves: the old OUT stands, no scratch file is left beside it, and
// nothing is written into the data file's folder.
TEST_F(ExportTest, AFailedRunLeavesTheOldOutput) {
  Database(std::string(ShopDatabase) + "index 1 2 0\n");
  WriteText(work_ / "out.csv", "old");
  const Outcome run = Export("data/SHOP.DTA -o out.csv");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadText(work_ / "out.csv"), "old");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"data", "out.csv", "read_back.py", "stderr", "stdout"}));
  std::vector<std::string> data;
  for (const auto& entry : fs::directory_iterator(work_ / "data")) {
    data.push_back(entry.path().filename().string());
  }
  std::sort(data.begin(), data.end());
  EXPECT_EQ(data, (std::vector<std::string>{"SHOP.DTA", "SHOP.HDR", "SHOP.INX"}));
}

TEST_F(ExportTest, DataFilesThatCannotBeRead) {
  WriteText(work_ / "data" / "PLAIN.LST",
           Listing({"A plain letter", "", "with no columns", "", "and no rule", "", "at all"}));
  WriteText(work_ / "data" / "NOTE.LST", Listing({"A short note"}));
  WriteText(work_ / "data" / "ALONE.DTA", "");
  struct Case {
    const char* args;
    const char* err;
  };
  const Case cases[] = {
      {"data/PLAIN.LST", "orbiplot: data/PLAIN.LST: not a valid report file!\n"},
      {"data/NOTE.LST", "orbiplot: data/NOTE.LST: This does not appear to be a RECORDA file\n"},
      {"data/ALONE.DTA",
       "orbiplot: data/ALONE.DTA: No .HDR file for ALONE    ... cannot plot "
       "this file\n"},
      {"data/GONE.LST", "orbiplot: data/GONE.LST: cannot read: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Export(std::string(c.args) + " -o out.csv");
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(fs::exists(work_ / "out.csv"));
  }
}

TEST_F(ExportTest, OutputsThatCannotBeWritten) {
  WriteText(work_ / "data" / "SHOP.LST", ShopListing());
  struct Case {
    const char* args;
    const char* err;
  };
  const Case cases[] = {
      {"data/SHOP.LST -o none/out.csv",
       "orbiplot: none/out.csv: cannot write: No such file or directory\n"},
      {"data/SHOP.LST -o data", "orbiplot: data: cannot write: it is a folder\n"},
      {"data/SHOP.LST -o /dev/full",
       "orbiplot: /dev/full: cannot write: No space left on device\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Export(c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// An OUT that is one of the files the export reads, by any spelling or link, would replace
// the data with its own records: it is refused and every data file stays as it was.
TEST_F(ExportTest, AnOutputOverTheDataItReadsIsRefused) {
  WriteText(work_ / "data" / "SHOP.LST", ShopListing());
  Database(std::string(ShopDatabase) + "index 1 2 3\n");
  fs::create_symlink("SHOP.INX", work_ / "data" / "link.csv");
  std::vector<std::pair<fs::path, std::string>> before;
  for (const auto& entry : fs::directory_iterator(work_ / "data")) {
    before.emplace_back(entry.path(), ReadText(entry.path()));
  }
  for (const char* args : {"data/SHOP.LST -o data/SHOP.LST", "data/shop.lst -o ./data/SHOP.LST",
                           "data/SHOP.DTA -o data/SHOP.DTA", "data/SHOP.DTA -o data/SHOP.HDR",
                           "data/SHOP.DTA -o data/link.csv"}) {
    const Outcome run = Export(args);
    const std::string out = std::string(args).substr(std::string(args).rfind(' ') + 1);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(run.err, "orbiplot: " + out + ": cannot write: it is a file the export reads\n");
  }
  for (const auto& [path, bytes] : before) EXPECT_EQ(ReadText(path), bytes) << path;
  // Another data file is the user's to replace.
  EXPECT_EQ(Export("data/SHOP.DTA -o data/SHOP.LST").status, 0);
}

TEST_F(ExportTest, BadCommandLines) {
  WriteText(work_ / "data" / "SHOP.LST", ShopListing());
  WriteText(work_ / "data" / "NOTES.TXT", "");
  WriteText(work_ / "data" / "LONGERNAME.LST", ShopListing());
  for (const char* args : {"", "data/SHOP.LST --format xml", "data/NOTES.TXT",
                           "data/LONGERNAME.LST", "data/SHOP.LST --colour", "data/SHOP.LST -o",
                           "data/SHOP.LST -o ''", "data/GONE.LST -o ''"}) {
    const Outcome run = Export(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.err.find("usage: orbiplot export DATAFILE [FIELD ...]"), std::string::npos)
        << args << ": " << run.err;
    EXPECT_EQ(run.out, "");
  }
  const Outcome help = Export("--help");
  EXPECT_EQ(help.status, 0);
  // Both forms: one data file, and many into a folder; then the options.
  EXPECT_EQ(help.out.rfind(UsageLines(Command::Export) + "\nOptions:\n  -o OUT ", 0), 0u)
      << help.out;
}

}  // namespace

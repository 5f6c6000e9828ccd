// How orbiplot export writes what it is given: values trimmed and turned into UTF-8, numbers
// in the program's form, field names made usable as keys, CSV after RFC 4180 and JSON, and
// the output handed on in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/export_writer.h"

namespace {

struct TextCase {
  std::string in;  // code page 437
  std::string out;
};

TEST(ExportWriter, ValuesAreTrimmedAndUtf8) {
  const TextCase cases[] = {
      {"  NORTH  ", "NORTH"},
      {"", ""},
      {"     ", ""},
      {"NEW YORK", "NEW YORK"},                  // blanks inside stay
      {std::string("\0\0A\0B\0", 6), "A B"},     // bytes 0 are blanks
      {"CAF\x90", "CAF\xC3\x89"},                // 144: E acute
      {"\xB0\xDB", "\xE2\x96\x91\xE2\x96\x88"},  // shades and the full block
      {"A\tB", "A\tB"},                          // a tab stays a tab
      {"\x7F", "\x7F"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ExportText(c.in), c.out) << c.in;
}

struct NumberCase {
  std::string in;
  std::string csv;
  std::string json;
};

TEST(ExportWriter, NumbersInTheProgramsForm) {
  const NumberCase cases[] = {
      {"   12415.00", "12415", "12415"},
      {" .25", ".25", "0.25"},
      {"-.25", "-.25", "-0.25"},
      {"-3", "-3", "-3"},
      {"NORTH", "0", "0"},  // a text field gives 0, as the plot takes it
      {"", "0", "0"},
      {"1,234.50", "1", "1"},     // a thousands separator ends the number
      {"1 234", "1234", "1234"},  // blanks are skipped
      {"10000000", "1E+07", "1E+07"},
      {"0.000001", ".000001", "0.000001"},
      {"-0.00000001", "-1E-08", "-1E-08"},
      {"1234567.8", "1234568", "1234568"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(ExportNumber(c.in, false), c.csv) << c.in;
    EXPECT_EQ(ExportNumber(c.in, true), c.json) << c.in;
  }
}

TEST(ExportWriter, FieldNamesTrimmedNumberedAndMadeUnique) {
  EXPECT_EQ(
      ExportFieldNames({"NAME     ", "", " AMOUNT", "AMOUNT", "AMOUNT", "   "}, {1, 2, 3, 4, 5, 6}),
      (std::vector<std::string>{"NAME", "FIELD2", "AMOUNT", "AMOUNT_2", "AMOUNT_3", "FIELD6"}));
  // A made name that a real one already has is made unique in turn; the number is the
  // field's own among the data file's fields, not its place in the export.
  EXPECT_EQ(ExportFieldNames({"A_2", "A", "A", ""}, {7, 1, 2, 9}),
            (std::vector<std::string>{"A_2", "A", "A_3", "FIELD9"}));
  EXPECT_EQ(ExportFieldNames({"a", "A"}, {1, 2}), (std::vector<std::string>{"a", "A"}));
}

// The whole output of a writer given these fields and records.
std::string Written(ExportFormat format, bool numbers, const std::vector<std::string>& names,
                    const std::vector<std::vector<std::string>>& records) {
  std::string out;
  RecordWriter writer(format, numbers, [&](std::string_view bytes) { out += bytes; });
  std::vector<int> numbersOf;
  for (std::size_t k = 0; k < names.size(); ++k) numbersOf.push_back(static_cast<int>(k) + 1);
  writer.Fields(names, numbersOf);
  for (const auto& record : records) {
    const std::vector<std::string_view> values(record.begin(), record.end());
    writer.Record(values);
  }
  EXPECT_FALSE(writer.Ended());
  writer.End();
  EXPECT_TRUE(writer.Ended());
  return out;
}

TEST(ExportWriter, CsvAfterRfc4180) {
  EXPECT_EQ(Written(ExportFormat::Csv, false, {"NAME  ", "SAY \"HI\"", "A,B"},
                    {{"  SMITH, J ", "   12.50", "\"Q\""}, {"", "", ""}, {"X\r\nY", "1", "2"}}),
            "NAME,\"SAY \"\"HI\"\"\",\"A,B\"\r\n"
            "\"SMITH, J\",12.50,\"\"\"Q\"\"\"\r\n"
            ",,\r\n"
            "\"X\r\nY\",1,2\r\n");
  // Long values, in which what needs doing comes after their first eight bytes.
  EXPECT_EQ(Written(ExportFormat::Csv, false, {"A", "B"},
                    {{"12345678", "ABCDEFGHIJ,K"},
                     {"  ABCDEFGH  ", std::string("ABCDEFGH\0IJ", 11)},
                     {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO\x90"},
                     {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQRS\""}}),
            "A,B\r\n"
            "12345678,\"ABCDEFGHIJ,K\"\r\n"
            "ABCDEFGH,ABCDEFGH IJ\r\n"
            "ABCDEFGHIJKLMNOP,ABCDEFGHIJKLMNO\xC3\x89\r\n"
            "ABCDEFGHIJKLMNOPQ,\"ABCDEFGHIJKLMNOPQRS\"\"\"\r\n");
  // A record of one empty field is not an empty line.
  EXPECT_EQ(Written(ExportFormat::Csv, false, {"ONLY"}, {{"  "}, {"A"}}), "ONLY\r\n\"\"\r\nA\r\n");
  EXPECT_EQ(Written(ExportFormat::Csv, true, {"NAME", "AMOUNT"}, {{"NORTH", " .5"}}),
            "NAME,AMOUNT\r\n0,.5\r\n");
  EXPECT_EQ(Written(ExportFormat::Csv, false, {"ONLY"}, {}), "ONLY\r\n");
}

TEST(ExportWriter, JsonArrayOfObjects) {
  EXPECT_EQ(Written(ExportFormat::Json, false, {"NAME", "SAY \"HI\"\\"},
                    {{" CAF\x90 ", "a\tb\x01"}, {"", "\x7F"}}),
            "[\n{\"NAME\":\"CAF\xC3\x89\",\"SAY \\\"HI\\\"\\\\\":\"a\\tb\\u0001\"},\n"
            "{\"NAME\":\"\",\"SAY \\\"HI\\\"\\\\\":\"\x7F\"}\n]\n");
  EXPECT_EQ(
      Written(ExportFormat::Json, true, {"NAME", "AMOUNT", "AMOUNT"}, {{"NORTH", "-.25", "1E3"}}),
      "[\n{\"NAME\":0,\"AMOUNT\":-0.25,\"AMOUNT_2\":1000}\n]\n");
  EXPECT_EQ(Written(ExportFormat::Json, false, {"A"}, {}), "[]\n");
}

// Many records leave the writer in pieces, none of them much larger than its buffer, and
// together they are the whole output.
TEST(ExportWriter, HandsOnItsOutputInPieces) {
  std::string out;
  std::size_t pieces = 0;
  std::size_t largest = 0;
  RecordWriter writer(ExportFormat::Csv, false, [&](std::string_view bytes) {
    out += bytes;
    ++pieces;
    largest = std::max(largest, bytes.size());
  });
  writer.Fields({"N"}, {1});
  const std::string value(100, 'x');
  constexpr int Records = 10000;
  for (int n = 0; n < Records; ++n) writer.Record({value});
  writer.End();
  EXPECT_EQ(out.size(), 3 + Records * (value.size() + 2));
  EXPECT_GT(pieces, 10u);
  EXPECT_LT(largest, std::size_t{70000});
}

}  // namespace

// The pieces of the data readers that need no screen and no file: how a report listing's
// lines are told apart, where a column's value lies, how names are cut from the heading
// line, how index entries are read, how typed text picks an entry. The readers and the
// choosers call them; the unit tests call them directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

// ---- Text ----
// Not empty and made of blanks only.
bool IsBlankOnly(std::string_view line);
// Holds "----" (four dashes in a row) somewhere.
bool HasDashRule(std::string_view line);

// ---- Choosing by typed text ----
struct PrefixMatch {
  int count = 0;  // how many names start with the typed text
  int last = -1;  // the index of the last such name
};
// Counts the names that have `typed` at their first position. With `upperNames` a name is
// upper-cased before the comparison (the field choosers); the file chooser compares the
// names as listed.
PrefixMatch MatchPrefix(const std::vector<std::string>& names, std::string_view typed,
                        bool upperNames);
// The name chosen by a typed text (already in capitals) in a field chooser, or -1 with
// `count` set to the number of names it starts (0: not an option, 2 or more: not unique). A
// name equal to the typed text once trailing blanks are dropped from both, compared in
// capitals, chooses that name even when the text starts others; two such names are not
// unique.
int ChooseNameByText(const std::vector<std::string>& names, std::string_view typed, int& count);

// ---- Report listings ----
// The classes of a line of the data area, in the order they are tested.
enum class ReportLine { Empty, Total, Blank, Subtotals, PageHeading, Rule, Record };
ReportLine ClassifyReportLine(std::string_view line, std::string_view titleLine);

// A 1-based inclusive column range; start > end is an empty range.
struct ColumnRange {
  int start = 1;
  int end = 0;
  friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};
// The run of non-blank characters of the dash row that covers column p. A column past the
// end of the row holds no blank; a blank at p gives an empty (reversed) range.
ColumnRange FieldColumnRange(std::string_view dashRow, int p);
// The characters of the range that the line holds (fewer if it is shorter, none if it ends
// before the range or the range is empty). Inline: it runs for every field of every record
// an export writes.
inline std::string_view FieldText(std::string_view line, ColumnRange range) {
  const int length = static_cast<int>(line.size());
  if (range.start < 1 || range.start > range.end || range.start > length) return {};
  const int last = range.end < length ? range.end : length;
  return line.substr(static_cast<std::size_t>(range.start - 1),
                     static_cast<std::size_t>(last - range.start + 1));
}

// The 1-based column where `fieldName` occurs in the line, 0 if nowhere. When it occurs at
// `preferredColumn` (the column of the dash run the user chose), that column; otherwise the
// first, from the left.
int FindHeaderPosition(std::string_view line, std::string_view fieldName, int preferredColumn);

// A column name cut from the heading line: the heading text over one run of dashes.
struct ReportFieldName {
  std::string name;  // blanks kept; shorter or empty where the heading line ends early
  int column = 0;    // 1-based column of the run's first dash
};
// Runs are found by single dashes from column 1; at most `maxNames` are cut.
std::vector<ReportFieldName> CutFieldNames(std::string_view heading, std::string_view dashRow,
                                           int maxNames);

// ---- Databases ----
struct DatabaseField {
  std::string name;
  int length = 0;
  int start = 0;  // first byte in a data record, from 1
};
// The record number an index entry points to: `width` 2 reads the two bytes after the key
// as a signed 16-bit little-endian number, `width` 4 converts the four characters after it
// as a number. Gives 0 when the entry is too short or the number is not a record number
// (0 or below, or above 32767).
int IndexRecordNumber(std::string_view entry, int keyLength, int width);
// Whether an index entry's key and the data record it points to begin with the same two
// bytes.
bool KeyMatchesRecord(std::string_view entry, std::string_view record);
// The field's bytes of a data record (fewer if the record is shorter).
std::string_view RecordFieldText(std::string_view record, const DatabaseField& field);
// ChooseNameByText over the field names of a database.
int ChooseFieldByText(const std::vector<DatabaseField>& fields, std::string_view typed, int& count);

// The database reader's pieces. The header file to the field table (at most 42 fields); a
// header with no field, a length below 1 or a record length above 32767 is not taken.
std::vector<DatabaseField> ReadFieldTable(std::string_view headerName);
// The record length of a field table: 1 + the sum of the field lengths.
long RecordLengthOf(const std::vector<DatabaseField>& fields);
// 2 or 4, the width of the record numbers of the index, or 0 when neither fits.
int DetectIndexLayout(std::string_view indexName, std::string_view dataName,
                      const std::vector<DatabaseField>& fields);
// The field chooser of a database; gives the index of the chosen field.
int ChooseDatabaseField(const std::vector<DatabaseField>& fields);

// ---- Shared between the choosers and the readers ----
// The run column of the report field chosen last (0 before any choice).
extern int ChosenReportColumn;
// How many values the series takes: MaxPoints, within the slots PointValues has.
int PointCapacity();
// The progress lines of a read: count, maximum and minimum at rows 10, 12 and 14.
void ShowProgress();

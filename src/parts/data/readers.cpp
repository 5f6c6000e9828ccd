// The readers' and choosers' pieces that need no screen and no file.
#include "base/base.h"
#include "parts/data/readers.h"

bool IsBlankOnly(std::string_view line) {
  // An empty line must be ruled out first: the search finds no non-blank character in it either,
  // so it would otherwise pass as blank.
  return !line.empty() && line.find_first_not_of(' ') == std::string_view::npos;
}

bool HasDashRule(std::string_view line) {
  return line.find("----") != std::string_view::npos;
}

PrefixMatch MatchPrefix(const std::vector<std::string>& names, std::string_view typed,
                        bool upperNames) {
  PrefixMatch match;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = upperNames ? UpperCase(names[i]) : names[i];
    // An empty `typed` starts every name, so `count` is then the number of names and `last` the
    // final index.
    if (std::string_view(name).starts_with(typed)) {
      ++match.count;
      match.last = static_cast<int>(i);
    }
  }
  return match;
}

ReportLine ClassifyReportLine(std::string_view line, std::string_view titleLine) {
  if (line.empty()) return ReportLine::Empty;
  // The word counts anywhere in the line and is tested before the heading and record classes, so a
  // line holding it never reaches `take` in WalkReportRecords.
  if (line.find("TOTAL") != std::string_view::npos) return ReportLine::Total;
  if (IsBlankOnly(line)) return ReportLine::Blank;
  // Relies on the blank test above: with no non-blank character the position would be npos and
  // `substr` would throw.
  if (line.substr(line.find_first_not_of(' ')).starts_with("..Subtotals")) {
    return ReportLine::Subtotals;
  }
  // A repeated page heading is known by the title's first 13 characters (all of a shorter
  // title, which then matches only a line exactly as long).
  if (line.substr(0, 13) == titleLine.substr(0, 13)) return ReportLine::PageHeading;
  if (HasDashRule(line)) return ReportLine::Rule;
  return ReportLine::Record;
}

namespace {
// Column c (from 1) of the row holds a blank; columns past its end hold nothing.
bool BlankAt(std::string_view row, int c) {
  return c >= 1 && c <= static_cast<int>(row.size()) && row[static_cast<std::size_t>(c - 1)] == ' ';
}

// The text of the line from column `from` to column `to` (both from 1), as far as it reaches.
std::string Columns(std::string_view line, int from, int to) {
  const int length = static_cast<int>(line.size());
  // Columns 7 to 20 of the 10-character "NAME  CITY" are cut back to 7 to 10 and give "CITY".
  if (from > length || to < from) return {};
  const int last = std::min(to, length);
  return std::string(
      line.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(last - from + 1)));
}
}  // namespace

// Walks outwards from p to the nearest blank on each side. In "---- ------ ---", p = 7 meets
// blanks at 5 and 12 and gives 6 to 11; p = 5 is itself blank and gives 6 to 4, which is empty.
ColumnRange FieldColumnRange(std::string_view dashRow, int p) {
  p = std::max(p, 1);
  ColumnRange range;
  range.start = 1;
  for (int c = p; c >= 1; --c) {
    if (BlankAt(dashRow, c)) {
      range.start = c + 1;
      break;
    }
  }
  const int length = static_cast<int>(dashRow.size());
  // Stays in force for the last run, which may have no blank after it, and for a p beyond the row,
  // where the loop below does not run.
  range.end = length;
  for (int c = p; c <= length; ++c) {
    if (BlankAt(dashRow, c)) {
      range.end = c - 1;
      break;
    }
  }
  return range;
}

int FindHeaderPosition(std::string_view line, std::string_view fieldName, int preferredColumn) {
  const auto at = [&](int c) {
    // The length test comes first because `substr` throws when its start lies past the end of the
    // line.
    return line.size() >= static_cast<std::size_t>(c - 1) + fieldName.size() &&
           line.substr(static_cast<std::size_t>(c - 1), fieldName.size()) == fieldName;
  };
  if (preferredColumn >= 1 && at(preferredColumn)) return preferredColumn;
  // Computed in signed numbers, so a name longer than the line gives 0 or less and the loop is
  // skipped.
  const int lastStart = static_cast<int>(line.size()) - static_cast<int>(fieldName.size()) + 1;
  for (int c = 1; c <= lastStart; ++c) {
    if (at(c)) return c;
  }
  return 0;
}

std::vector<ReportFieldName> CutFieldNames(std::string_view heading, std::string_view dashRow,
                                           int maxNames) {
  std::vector<ReportFieldName> names;
  std::size_t s = 0;  // search position, from 0
  while (static_cast<int>(names.size()) < maxNames) {
    const std::size_t a = dashRow.find('-', s);
    if (a == std::string_view::npos) break;
    // Only a blank ends a run, so other characters between dashes stay within the same name.
    const std::size_t b = dashRow.find(' ', a);
    const int first = static_cast<int>(a) + 1;
    if (b == std::string_view::npos) {
      names.push_back({Columns(heading, first, static_cast<int>(dashRow.size())), first});
      break;
    }
    // `b` counts from 0 and so equals the 1-based column just before the blank. For "----  ----",
    // b = 4 cuts columns 1 to 4, and the next run starts at column 7.
    names.push_back({Columns(heading, first, static_cast<int>(b)), first});
    s = b;
  }
  return names;
}

int IndexRecordNumber(std::string_view entry, int keyLength, int width) {
  const auto key = static_cast<std::size_t>(keyLength);
  // Guards both `substr` calls below; a negative key length is refused before its converted value
  // is used.
  if (keyLength < 0 || entry.size() < key + static_cast<std::size_t>(width)) return 0;
  if (width == 2) return std::max(TwoByteInteger(entry.substr(key, 2)), 0);
  if (width != 4) return 0;
  const float number = TextToNumber(entry.substr(key, 4));
  // Record numbers run from 1 to 32767; anything else cannot point to a record.
  if (!(number >= 0.5f) || !(number < 32767.5f)) return 0;
  return static_cast<int>(RoundHalfAway(number));
}

bool KeyMatchesRecord(std::string_view entry, std::string_view record) {
  // The size tests keep two empty or one-byte texts from counting as a match, which
  // DetectIndexLayout would take as evidence for a width.
  return entry.size() >= 2 && record.size() >= 2 && entry.substr(0, 2) == record.substr(0, 2);
}

std::string_view RecordFieldText(std::string_view record, const DatabaseField& field) {
  const auto start = static_cast<std::size_t>(std::max(field.start, 1) - 1);
  if (start >= record.size() || field.length < 1) return {};
  // The result is a view into `record`, valid only as long as the caller's record text is.
  return record.substr(start, static_cast<std::size_t>(field.length));
}

namespace {
std::string_view WithoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}
}  // namespace

int ChooseNameByText(const std::vector<std::string>& names, std::string_view typed, int& count) {
  int exact = -1;
  int exactCount = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (WithoutTrailingBlanks(UpperCase(names[i])) == WithoutTrailingBlanks(typed)) {
      ++exactCount;
      exact = static_cast<int>(i);
    }
  }
  const PrefixMatch match = MatchPrefix(names, typed, true);
  // Set even when an exact name is returned below, so callers must look at the returned index
  // before `count`. With "AGE" and "AGE GROUP", typing "AGE" gives index 0 and count 2; typing
  // "AG" gives -1 and count 2.
  count = match.count;
  // A name equal to the typed text wins over the longer names it starts.
  if (exactCount == 1) return exact;
  return match.count == 1 ? match.last : -1;
}

int ChooseFieldByText(const std::vector<DatabaseField>& fields, std::string_view typed,
                      int& count) {
  std::vector<std::string> names;
  names.reserve(fields.size());
  // The names keep the order of the fields, so the index returned is valid for `fields` as well.
  for (const DatabaseField& field : fields) names.push_back(field.name);
  return ChooseNameByText(names, typed, count);
}

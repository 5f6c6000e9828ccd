// Writes a RECORDA database (header .HDR, data .DTA, index .INX) from a small text
// description, so that example drives and test fixtures can be rebuilt and varied. Used by
// the orbi_mkdb tool and by the unit tests.
//
// The description, one statement a line ('#' starts a comment):
//   name BASE                 base name of the three files (at most 8 characters)
//   numbers 2|4               record numbers of the index: 2 bytes (signed 16-bit,
//                             little-endian) or 4 characters of decimal text ("  12")
//   names quoted|plain        how the header writes field names (default quoted)
//   endmark yes|no            whether the header ends with the end mark, byte 26 (yes)
//   field NAME LENGTH [left|right]
//                             a field, in order; a NAME with blanks is written in quotes;
//                             values are aligned left (default) or right in their bytes
//   record V1 | V2 | ...      a data record, one value per field (missing values blank);
//                             a value in double quotes keeps its blanks
//   records COUNT V1 | ...    COUNT records; "{n}" in a value becomes the record's number
//   delete N ...              records marked deleted: their first byte becomes "/", and
//                             so does the first byte of their index key
//   sort FIELD                the index in the order of that field's values (as numbers
//                             when every value is one, otherwise as text); otherwise the
//                             index is in record order
//   index TOKEN ...           the index entry by entry instead (lines add up): N a live
//                             entry for record N, /N a skipped entry for record N, \ the
//                             end entry, !N an entry for record N whose key does not match
//                             the record; N may be 0 or negative for broken fixtures
// Without "index" the index holds every record (deleted ones as skipped entries) and ends
// with the end entry. Each index entry is the key, 2 bytes per field (the first bytes of
// the record it points to, blank-filled), then the record number. A data record is the
// fields' bytes followed by one unused blank.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <numeric>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mkdb {

struct Field {
  std::string name;
  int length = 1;
  bool alignRight = false;
};

struct IndexEntry {
  enum class Kind { Live, Skipped, End, Mismatch };
  Kind kind = Kind::Live;
  long record = 0;
};

struct Description {
  std::string base;
  int numberWidth = 2;
  bool quoteNames = true;
  bool endMark = true;
  std::vector<Field> fields;
  std::vector<std::vector<std::string>> records;
  std::set<long> deleted;
  std::string sortField;
  bool explicitIndex = false;
  std::vector<IndexEntry> index;
};

struct Files {
  std::string header;
  std::string data;
  std::string index;
};

namespace detail {
inline std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Splits at blanks; a token in double quotes keeps its blanks.
inline std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
      ++i;
    } else if (text[i] == '"') {
      const auto close = text.find('"', i + 1);
      if (close == std::string_view::npos) throw std::runtime_error("unclosed quote");
      tokens.emplace_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      const auto end = text.find_first_of(" \t\r", i);
      const auto stop = end == std::string_view::npos ? text.size() : end;
      tokens.emplace_back(text.substr(i, stop - i));
      i = stop;
    }
  }
  return tokens;
}

inline std::vector<std::string> Values(std::string_view text) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    const auto bar = text.find('|', start);
    std::string value = Trim(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    values.push_back(value);
    if (bar == std::string_view::npos) return values;
    start = bar + 1;
  }
}

inline long Number(const std::string& token) {
  char* end = nullptr;
  const long value = std::strtol(token.c_str(), &end, 10);
  if (token.empty() || *end != '\0') throw std::runtime_error("not a number: " + token);
  return value;
}

inline std::string Replace(std::string text, std::string_view what, std::string_view with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

inline bool IsNumber(const std::string& text, double& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  value = std::strtod(trimmed.c_str(), &end);
  return *end == '\0';
}

inline std::string Fit(const std::string& value, const Field& field) {
  const auto width = static_cast<std::size_t>(field.length);
  std::string text = value.substr(0, width);
  const std::string fill(width - text.size(), ' ');
  return field.alignRight ? fill + text : text + fill;
}

inline std::string RecordNumber(long record, int width) {
  if (width == 2) {
    const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(record));
    return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
  }
  std::string digits = std::to_string(record);
  if (digits.size() > 4) throw std::runtime_error("record number too long: " + digits);
  return std::string(4 - digits.size(), ' ') + digits;
}
}  // namespace detail

// Reads a description; throws std::runtime_error naming the line of a mistake.
inline Description Parse(std::istream& in) {
  Description d;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    try {
      const auto hash = line.find('#');
      // A '#' inside a record's values is kept; comments elsewhere start at '#'.
      const std::string text =
          detail::Trim(line.starts_with("record") ? line : line.substr(0, hash));
      if (text.empty()) continue;
      const auto space = text.find(' ');
      const std::string word = text.substr(0, space);
      const std::string rest = space == std::string::npos ? "" : detail::Trim(text.substr(space));
      const std::vector<std::string> tokens = detail::Tokens(rest);
      const auto need = [&](std::size_t n) {
        if (tokens.size() < n) throw std::runtime_error("too few items");
      };
      if (word == "name") {
        need(1);
        d.base = tokens[0];
      } else if (word == "numbers") {
        need(1);
        d.numberWidth = static_cast<int>(detail::Number(tokens[0]));
        if (d.numberWidth != 2 && d.numberWidth != 4) throw std::runtime_error("numbers 2 or 4");
      } else if (word == "names") {
        need(1);
        d.quoteNames = tokens[0] != "plain";
      } else if (word == "endmark") {
        need(1);
        d.endMark = tokens[0] != "no";
      } else if (word == "field") {
        need(2);
        Field field{tokens[0], static_cast<int>(detail::Number(tokens[1])),
                    tokens.size() > 2 && tokens[2] == "right"};
        if (field.length < 1) throw std::runtime_error("a field needs a length of 1 or more");
        d.fields.push_back(field);
      } else if (word == "record") {
        d.records.push_back(detail::Values(rest));
      } else if (word == "records") {
        const auto space2 = rest.find(' ');
        const long count = detail::Number(rest.substr(0, space2));
        const std::vector<std::string> values =
            detail::Values(space2 == std::string::npos ? "" : rest.substr(space2));
        for (long n = 1; n <= count; ++n) {
          std::vector<std::string> record;
          const std::string number = std::to_string(d.records.size() + 1);
          for (const std::string& value : values)
            record.push_back(detail::Replace(value, "{n}", number));
          d.records.push_back(record);
        }
      } else if (word == "delete") {
        for (const std::string& token : tokens) d.deleted.insert(detail::Number(token));
      } else if (word == "sort") {
        need(1);
        d.sortField = tokens[0];
      } else if (word == "index") {
        d.explicitIndex = true;
        for (const std::string& token : tokens) {
          IndexEntry entry;
          if (token == "\\") {
            entry.kind = IndexEntry::Kind::End;
          } else if (token[0] == '/' || token[0] == '!') {
            entry.kind = token[0] == '/' ? IndexEntry::Kind::Skipped : IndexEntry::Kind::Mismatch;
            entry.record = detail::Number(token.substr(1));
          } else {
            entry.record = detail::Number(token);
          }
          d.index.push_back(entry);
        }
      } else {
        throw std::runtime_error("unknown statement: " + word);
      }
    } catch (const std::runtime_error& e) {
      throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + e.what());
    }
  }
  if (d.base.empty()) throw std::runtime_error("the description has no name");
  if (d.fields.empty()) throw std::runtime_error("the description has no field");
  return d;
}

// The bytes of the three files.
inline Files Build(const Description& d) {
  Files files;
  for (const Field& field : d.fields) {
    if (d.quoteNames) files.header += '"';
    files.header += field.name;
    if (d.quoteNames) files.header += '"';
    files.header += "," + std::to_string(field.length) + "\r\n";
  }
  if (d.endMark) files.header += '\x1a';

  std::vector<std::string> records;
  for (std::size_t r = 0; r < d.records.size(); ++r) {
    std::string record;
    for (std::size_t f = 0; f < d.fields.size(); ++f) {
      const std::string value = f < d.records[r].size() ? d.records[r][f] : "";
      record += detail::Fit(value, d.fields[f]);
    }
    record += ' ';
    if (d.deleted.count(static_cast<long>(r + 1)) != 0) record[0] = '/';
    records.push_back(record);
    files.data += record;
  }

  std::vector<IndexEntry> index = d.index;
  if (!d.explicitIndex) {
    std::vector<long> order(records.size());
    std::iota(order.begin(), order.end(), 1L);
    if (!d.sortField.empty()) {
      const auto field = std::find_if(d.fields.begin(), d.fields.end(),
                                      [&](const Field& f) { return f.name == d.sortField; });
      if (field == d.fields.end()) throw std::runtime_error("no field " + d.sortField);
      const auto f = static_cast<std::size_t>(field - d.fields.begin());
      const auto value = [&](long r) {
        const auto& record = d.records[static_cast<std::size_t>(r - 1)];
        return f < record.size() ? record[f] : std::string();
      };
      bool numeric = true;
      double ignored = 0;
      for (long r : order) numeric = numeric && detail::IsNumber(value(r), ignored);
      std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
        double x = 0, y = 0;
        if (numeric && detail::IsNumber(value(a), x) && detail::IsNumber(value(b), y)) return x < y;
        return value(a) < value(b);
      });
    }
    for (long r : order) {
      const bool gone = d.deleted.count(r) != 0;
      index.push_back({gone ? IndexEntry::Kind::Skipped : IndexEntry::Kind::Live, r});
    }
    index.push_back({IndexEntry::Kind::End, 0});
  }

  const std::size_t keyLength = 2 * d.fields.size();
  for (const IndexEntry& entry : index) {
    std::string key(keyLength, ' ');
    if (entry.record >= 1 && static_cast<std::size_t>(entry.record) <= records.size()) {
      const std::string& record = records[static_cast<std::size_t>(entry.record - 1)];
      key = record.substr(0, std::min(keyLength, record.size()));
      key.resize(keyLength, ' ');
    }
    switch (entry.kind) {
      case IndexEntry::Kind::Live:
        break;
      case IndexEntry::Kind::Skipped:
        key[0] = '/';
        break;
      case IndexEntry::Kind::End:
        key[0] = '\\';
        break;
      case IndexEntry::Kind::Mismatch:
        key[0] = key[0] == '?' ? '!' : '?';
        break;
    }
    files.index += key + detail::RecordNumber(entry.record, d.numberWidth);
  }
  return files;
}

// Writes BASE.HDR, BASE.DTA and BASE.INX into the folder.
inline void Write(const Description& d, const std::string& folder) {
  const Files files = Build(d);
  const auto put = [&](const std::string& extension, const std::string& bytes) {
    const std::string path = folder + "/" + d.base + extension;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
  };
  put(".HDR", files.header);
  put(".DTA", files.data);
  put(".INX", files.index);
}

inline Description ParseText(const std::string& text) {
  std::istringstream in(text);
  return Parse(in);
}

}  // namespace mkdb

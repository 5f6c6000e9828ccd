// How orbiplot export writes the records it is given: CSV (RFC 4180: a header row of the
// field names, then a row a record, fields quoted where they must be, CR LF line ends) or
// JSON (one array of objects, one a line, the field names as keys), in UTF-8.
//
// A value is the field's text without the blanks around it; code page 437 becomes UTF-8,
// codes 1-31 and 127 being the control characters they are in a text file (a tab stays a
// tab), and a byte 0, which the PC shows as a blank, a blank (a record past the end of a
// database's data file is all zero bytes, so its fields are empty). With numbers, a value
// is the number the plot would take from the text, written as the program writes numbers,
// without the blank before a positive one; in JSON a number written from its point gets a
// 0 before it (.25 is 0.25), and is written as a number, not as a string.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "top/export.h"

enum class ExportFormat { Csv, Json };

// The field names as written: trimmed and in UTF-8; an empty one is FIELDn (n its number
// among the data file's fields), and one that stands already gets _2, _3, ... after it.
std::vector<std::string> ExportFieldNames(const std::vector<std::string>& names,
                                          const std::vector<int>& numbers);
// A value as written (before any quoting): the text trimmed and in UTF-8.
std::string ExportText(std::string_view text);
// A value written as a number: the text read as the readers read it, in the program's form
// without its leading blank; `json` puts a 0 before a point that starts it.
std::string ExportNumber(std::string_view text, bool json);

// The bytes a writer gathers before it hands them on: written in place, as a string's
// appends would write them, without the string's own checks on each (a record of an export
// is a dozen appends).
class GatheredBytes {
 public:
  GatheredBytes& operator+=(std::string_view bytes) {
    if (bytes.empty()) return *this;  // an empty view may have no bytes to copy from at all
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
    return *this;
  }
  GatheredBytes& operator+=(char c) {
    *Room(1) = c;
    ++size_;
    return *this;
  }
  void append(std::string_view bytes, std::size_t from, std::size_t count) {
    *this += bytes.substr(from, count);
  }
  std::string_view View() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }
  // Room for `count` bytes more, to be written in place and then counted in (Taken).
  char* Room(std::size_t count) {
    if (capacity_ - size_ < count) Grow(count);
    return data_.get() + size_;
  }
  void Taken(std::size_t count) { size_ += count; }

 private:
  void Grow(std::size_t count);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Writes the records in the format into `output`, a piece at a time (each at most a few
// tens of kilobytes, so that memory stays small whatever the size of the file).
class RecordWriter final : public RecordSink {
 public:
  using Output = std::function<void(std::string_view bytes)>;
  RecordWriter(ExportFormat format, bool numbers, Output output);

  void Fields(const std::vector<std::string>& names, const std::vector<int>& numbers) override;
  void Record(const std::vector<std::string_view>& values) override;
  void End() override;
  // Hands on what is gathered so far.
  void Flush();
  // Whether End has been called: every record the data file has was written.
  bool Ended() const { return ended_; }

 private:
  void PutValue(std::string_view text);
  bool PutPlainCsvRecord(const std::vector<std::string_view>& values);

  ExportFormat format_;
  bool numbers_;
  Output output_;
  GatheredBytes buffer_;
  GatheredBytes handed_;  // the last piece handed on: its room is the next buffer's
  std::vector<std::string> keys_;  // JSON: each field's key, quoted, with its colon
  bool anyRecord_ = false;
  bool ended_ = false;
};

#include "app/export_writer.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "platform/cp437.h"
#include "platform/numbers.h"

namespace {

constexpr std::size_t FlushAt = std::size_t{1} << 16;

constexpr unsigned char Code(char c) {
  return static_cast<unsigned char>(c);
}

// A blank, or a byte 0, which the PC shows as one.
bool IsBlank(char c) {
  return c == ' ' || c == '\0';
}

inline std::string_view Trimmed(std::string_view text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

// The UTF-8 form of each code of the page: codes below 128 are ASCII (0 a blank), the
// others the characters the PC shows for them.
const std::array<std::string, 256>& Utf8OfCode() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int code = 0; code < 256; ++code) {
      auto& out = t[static_cast<std::size_t>(code)];
      if (code == 0) {
        out = " ";
      } else if (code < 128) {
        out = std::string(1, static_cast<char>(code));
      } else {
        AppendUtf8(out, Cp437ToUnicode(code));
      }
    }
    return t;
  }();
  return table;
}

// Which bytes of the page need something done to them in a format: codes from 128 and
// byte 0 always, and the format's own `special` bytes (with every control character, for
// JSON).
using Attention = std::array<bool, 256>;
constexpr Attention AttentionTo(std::string_view special, bool controls) {
  Attention table{};
  for (int code = 0; code < 256; ++code) {
    table[static_cast<std::size_t>(code)] = code == 0 || code >= 0x80 || (controls && code < 0x20);
  }
  for (char c : special) table[Code(c)] = true;
  return table;
}

// The place of the first byte from `from` that needs attention, or the text's size.
std::size_t NextAttention(std::string_view text, std::size_t from, const Attention& table) {
  while (from < text.size() && !table[Code(text[from])]) ++from;
  return from;
}

// Appends the text of the page as UTF-8: the bytes that need no attention as they are,
// the others through `put`. (Out: a std::string, or the bytes a writer gathers.)
template <class Out, class Put>
void AppendConverted(Out& out, std::string_view text, const Attention& table, Put put) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t j = NextAttention(text, i, table);
    out.append(text, i, j - i);
    if (j == text.size()) break;
    put(out, text[j]);
    i = j + 1;
  }
}

template <class Out>
void PutCode(Out& out, char c) {
  out += Utf8OfCode()[Code(c)];
}

// The characters a JSON string writes as an escape of their own.
struct JsonEscape {
  char c;
  std::string_view text;
};
constexpr JsonEscape JsonEscapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
                                      {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"}};

// A JSON string's character: the two that must be escaped and the control characters as
// escapes, the rest as UTF-8.
template <class Out>
void PutJsonCode(Out& out, char c) {
  static constexpr std::string_view Hex = "0123456789abcdef";
  for (const JsonEscape& escape : JsonEscapes) {
    if (escape.c == c) {
      out += escape.text;
      return;
    }
  }
  if (c != '\0' && Code(c) < 0x20) {
    out += "\\u00";
    out += Hex[Code(c) >> 4];
    out += Hex[Code(c) & 15];
    return;
  }
  PutCode(out, c);
}

// What makes a CSV field need its quotes, and what needs attention inside them.
constexpr std::string_view CsvSpecial = ",\"\r\n";
constexpr Attention CsvPlain = AttentionTo(CsvSpecial, false);
constexpr Attention CsvQuoted = AttentionTo("\"", false);
constexpr Attention JsonPlain = AttentionTo("\"\\", true);
constexpr Attention AsciiPlain = AttentionTo("", false);

// A CSV field from text of the page, or from UTF-8.
template <class Out>
void AppendCsvField(Out& out, std::string_view text, bool fromCodePage) {
  // Most fields need nothing: they go in at once.
  const std::size_t first = NextAttention(text, 0, CsvPlain);
  if (first == text.size()) {
    out += text;
    return;
  }
  const bool quoted = text.find_first_of(CsvSpecial, first) != std::string_view::npos;
  if (quoted) out += '"';
  // Within quotes only the quote itself is doubled.
  if (!fromCodePage) {  // UTF-8 already
    for (char c : text) {
      if (c == '"') out += '"';
      out += c;
    }
  } else {
    AppendConverted(out, text, quoted ? CsvQuoted : AsciiPlain, [](Out& o, char c) {
      if (c == '"') o += '"';
      PutCode(o, c);
    });
  }
  if (quoted) out += '"';
}

// A JSON string from text of the page, or from UTF-8.
template <class Out>
void AppendJsonString(Out& out, std::string_view text, bool fromCodePage) {
  out += '"';
  if (fromCodePage) {
    AppendConverted(out, text, JsonPlain, PutJsonCode<Out>);
  } else {
    // UTF-8 already: only the escapes.
    for (char c : text) {
      if (Code(c) < 0x80) {
        PutJsonCode(out, c);
      } else {
        out += c;
      }
    }
  }
  out += '"';
}

}  // namespace

std::string ExportText(std::string_view text) {
  std::string out;
  AppendConverted(out, Trimmed(text), AsciiPlain, PutCode<std::string>);
  return out;
}

std::string ExportNumber(std::string_view text, bool json) {
  std::string form = NumberForm(TextToNumber(text));
  if (!form.empty() && form[0] == ' ') form.erase(0, 1);
  if (json) {
    const std::size_t digits = !form.empty() && form[0] == '-' ? 1 : 0;
    if (form.size() > digits && form[digits] == '.') form.insert(digits, "0");
  }
  return form;
}

std::vector<std::string> ExportFieldNames(const std::vector<std::string>& names,
                                          const std::vector<int>& numbers) {
  std::vector<std::string> written;
  std::set<std::string> taken;
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::string name = ExportText(names[k]);
    if (name.empty()) name = "FIELD" + std::to_string(k < numbers.size() ? numbers[k] : 0);
    std::string unique = name;
    for (int n = 2; taken.contains(unique); ++n) unique = name + "_" + std::to_string(n);
    taken.insert(unique);
    written.push_back(std::move(unique));
  }
  return written;
}

void GatheredBytes::Grow(std::size_t count) {
  const std::size_t capacity = std::max({capacity_ * 2, size_ + count, FlushAt + 4096});
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = capacity;
}

RecordWriter::RecordWriter(ExportFormat format, bool numbers, Output output)
    : format_(format), numbers_(numbers), output_(std::move(output)) {}

void RecordWriter::Fields(const std::vector<std::string>& names, const std::vector<int>& numbers) {
  const std::vector<std::string> written = ExportFieldNames(names, numbers);
  if (format_ == ExportFormat::Json) {
    for (const std::string& name : written) {
      std::string key;
      AppendJsonString(key, name, false);
      keys_.push_back(key + ':');
    }
    buffer_ += '[';
    return;
  }
  for (std::size_t k = 0; k < written.size(); ++k) {
    if (k > 0) buffer_ += ',';
    AppendCsvField(buffer_, written[k], false);
  }
  buffer_ += "\r\n";
}

void RecordWriter::PutValue(std::string_view text) {
  if (numbers_) {
    const std::string number = ExportNumber(text, format_ == ExportFormat::Json);
    if (format_ == ExportFormat::Json) {
      buffer_ += number;
    } else {
      AppendCsvField(buffer_, number, false);
    }
    return;
  }
  if (format_ == ExportFormat::Json) {
    AppendJsonString(buffer_, Trimmed(text), true);
  } else {
    AppendCsvField(buffer_, Trimmed(text), true);
  }
}

// A CSV row of texts that need nothing done to them, nearly every row of a listing: each
// value trimmed and copied as it is checked, the row written in place at once. False,
// with nothing written, when a value needs more (quotes, a byte beyond ASCII, a byte 0),
// and for a row of one field, which may need its quotes when empty.
bool RecordWriter::PutPlainCsvRecord(const std::vector<std::string_view>& values) {
  if (values.size() < 2) return false;
  std::size_t most = values.size() + 1;  // the commas and the line end
  for (const std::string_view value : values) most += value.size();
  char* const start = buffer_.Room(most);
  char* at = start;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0) *at++ = ',';
    const std::string_view value = Trimmed(values[k]);
    const char* from = value.data();
    const char* const end = from + value.size();
    // Eight bytes at a time looked up together, then the rest one by one.
    for (; end - from >= 8; from += 8, at += 8) {
      bool attention = false;
      for (int i = 0; i < 8; ++i) attention |= CsvPlain[Code(from[i])];
      if (attention) return false;
      std::memcpy(at, from, 8);
    }
    for (; from != end; ++from) {
      if (CsvPlain[Code(*from)]) return false;
      *at++ = *from;
    }
  }
  *at++ = '\r';
  *at++ = '\n';
  buffer_.Taken(static_cast<std::size_t>(at - start));
  return true;
}

void RecordWriter::Record(const std::vector<std::string_view>& values) {
  if (format_ == ExportFormat::Csv && !numbers_ && PutPlainCsvRecord(values)) {
    anyRecord_ = true;
    if (buffer_.size() >= FlushAt) Flush();
    return;
  }
  if (format_ == ExportFormat::Json) {
    buffer_ += anyRecord_ ? ",\n{" : "\n{";
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k > 0) buffer_ += ',';
      buffer_ += keys_[k];
      PutValue(values[k]);
    }
    buffer_ += '}';
  } else {
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k > 0) buffer_ += ',';
      PutValue(values[k]);
    }
    // A row of one empty field would be an empty line, which readers take for no field.
    if (values.size() == 1 && Trimmed(values[0]).empty() && !numbers_) buffer_ += "\"\"";
    buffer_ += "\r\n";
  }
  anyRecord_ = true;
  if (buffer_.size() >= FlushAt) Flush();
}

void RecordWriter::End() {
  if (format_ == ExportFormat::Json) buffer_ += anyRecord_ ? "\n]\n" : "]\n";
  ended_ = true;
  Flush();
}

void RecordWriter::Flush() {
  // Cleared first: an output that fails by throwing leaves nothing to hand on twice. The
  // two buffers take turns, so that no piece needs new memory.
  std::swap(buffer_, handed_);
  buffer_.clear();
  output_(handed_.View());
}

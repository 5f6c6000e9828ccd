#include "hosts/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace keyscript {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct NameAndKey {
  const char* name;
  int code;  // >= 0: a one-character key; < 0: the extended key of scan code -code
};

// F1-F10, C-a to C-z and the numbered keys are read by NamedKey itself.
constexpr std::array<NameAndKey, 18> NamedKeys = {{
    {"enter", 13},
    {"esc", 27},
    {"tab", 9},
    {"s-tab", -scan::ShiftTab},
    {"bs", 8},
    {"del", -scan::Delete},
    {"ins", -scan::Insert},
    {"home", -scan::Home},
    {"end", -scan::End},
    {"pgup", -scan::PageUp},
    {"pgdn", -scan::PageDown},
    {"up", -scan::Up},
    {"down", -scan::Down},
    {"left", -scan::Left},
    {"right", -scan::Right},
    {"space", ' '},
    {"lt", '<'},
    {"lb", '{'},
}};

std::string OneChar(int code) {
  return std::string(1, static_cast<char>(code));
}

// A decimal number 0-255 taking the whole text.
std::optional<int> ByteNumber(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 255) return std::nullopt;
  return value;
}

// The compact form. A byte other than 0 is the plain key of that code; a 0 is followed by
// a tag saying what comes next. Numbers are written in 7-bit groups, low group first, the
// top bit set on every group but the last; the items an {ahead} or a {busy} holds follow
// their length in 4 bytes, low byte first.
enum Tag : char {
  KeyZero,
  Extended,
  DumpTag,
  ScrollLockTag,
  DriveTag,
  PrinterTag,
  AheadTag,
  BusyTag,
  CopyTag
};

}  // namespace

class ScriptWriter {
 public:
  explicit ScriptWriter(Script& script) : bytes_(script.bytes_), busyCount_(script.busyCount_) {}

  void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }

  void Key(const std::string& key) {
    if (key.size() == 2) return Put(Extended, key[1]);
    if (key[0] != '\0') return bytes_.push_back(key[0]);
    bytes_ += {'\0', KeyZero};
  }

  // A directive of one byte or none, or the start of a longer one.
  void Put(Tag tag, std::optional<char> value = std::nullopt) {
    if (tag == BusyTag) ++busyCount_;
    bytes_ += {'\0', tag};
    if (value) bytes_ += *value;
  }

  void Number(std::uint64_t n) {
    for (; n >= 0x80; n >>= 7) bytes_ += static_cast<char>(0x80 | (n & 0x7F));
    bytes_ += static_cast<char>(n);
  }

  void Text(const std::string& text) {
    Number(text.size());
    bytes_ += text;
  }

  // The length of nested items, filled in by CloseSpan once they are written.
  std::size_t OpenSpan() {
    bytes_.append(4, '\0');
    return bytes_.size();
  }
  // True when the span holds anything.
  bool CloseSpan(std::size_t start) {
    const std::size_t length = bytes_.size() - start;
    for (int i = 0; i < 4; ++i) bytes_[start - 4 + i] = static_cast<char>(length >> (8 * i));
    return length > 0;
  }

  // A whole item given in full (with its nested items in `items`).
  void Put(const Item& item) {
    switch (item.kind) {
      case ItemKind::Key:
        return Key(item.key);
      case ItemKind::Dump:
        Put(DumpTag);
        return Text(item.name);
      case ItemKind::ScrollLock:
        return Put(ScrollLockTag, item.on ? 1 : 0);
      case ItemKind::Drive:
        Put(DriveTag, item.drive);
        return bytes_.push_back(static_cast<char>(item.driveAction));
      case ItemKind::Printer:
        return Put(PrinterTag, static_cast<char>(item.printer));
      case ItemKind::Ahead:
      case ItemKind::Busy: {
        Put(item.kind == ItemKind::Ahead ? AheadTag : BusyTag);
        if (item.kind == ItemKind::Busy) Number(static_cast<std::uint64_t>(item.count));
        const std::size_t start = OpenSpan();
        for (const Item& nested : item.items) Put(nested);
        CloseSpan(start);
        return;
      }
      case ItemKind::Copy:
        Put(CopyTag);
        Number(static_cast<std::uint64_t>(item.line));
        Number(static_cast<std::uint64_t>(item.column));
        Text(item.name);
        return Text(item.target);
    }
  }

 private:
  std::string& bytes_;
  std::uint32_t& busyCount_;
};

Script::Script(const std::vector<Item>& items) {
  ScriptWriter writer(*this);
  for (const Item& item : items) writer.Put(item);
}

namespace {

// Reads the compact form from `at`, which moves on.
struct Reader {
  const std::string& bytes;
  std::uint32_t& at;

  char Byte() { return bytes[at++]; }
  std::uint64_t Number() {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      const auto group = static_cast<unsigned char>(Byte());
      n |= static_cast<std::uint64_t>(group & 0x7F) << shift;
      if (group < 0x80) return n;
    }
  }
  std::string Text() {
    const auto length = static_cast<std::uint32_t>(Number());
    std::string text = bytes.substr(at, length);
    at += length;
    return text;
  }
  Span Nested() {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
      length |= static_cast<std::uint32_t>(static_cast<unsigned char>(Byte())) << (8 * i);
    const Span span{at, at + length};
    at = span.end;
    return span;
  }
};

}  // namespace

Item Script::Take(std::uint32_t& at) const {
  Reader in{bytes_, at};
  Item item;
  const char first = in.Byte();
  if (first != '\0') {
    item.key = std::string(1, first);
    return item;
  }
  switch (static_cast<Tag>(in.Byte())) {
    case KeyZero:
      item.key = std::string(1, '\0');
      break;
    case Extended:
      item.key = ExtendedKey(static_cast<unsigned char>(in.Byte()));
      break;
    case DumpTag:
      item.kind = ItemKind::Dump;
      item.name = in.Text();
      break;
    case ScrollLockTag:
      item.kind = ItemKind::ScrollLock;
      item.on = in.Byte() != 0;
      break;
    case DriveTag:
      item.kind = ItemKind::Drive;
      item.drive = in.Byte();
      item.driveAction = static_cast<DriveAction>(in.Byte());
      break;
    case PrinterTag:
      item.kind = ItemKind::Printer;
      item.printer = static_cast<PrinterFault>(in.Byte());
      break;
    case AheadTag:
      item.kind = ItemKind::Ahead;
      item.inner = in.Nested();
      break;
    case BusyTag:
      item.kind = ItemKind::Busy;
      item.count = static_cast<long>(in.Number());
      item.inner = in.Nested();
      break;
    case CopyTag:
      item.kind = ItemKind::Copy;
      item.line = static_cast<int>(in.Number());
      item.column = static_cast<int>(in.Number());
      item.name = in.Text();
      item.target = in.Text();
      break;
  }
  return item;
}

std::vector<Item> Script::ItemsOf(Span span) const {
  std::vector<Item> items;
  for (std::uint32_t at = span.begin; at < span.end;) {
    Item item = Take(at);
    item.items = ItemsOf(item.inner);
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<Item> Script::Items() const {
  return ItemsOf(Whole());
}

namespace {

// Reads the script one character at a time, keeping the line and column.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  ParseResult Run() {
    if (text_.size() > MaxText) {
      Fail(Here(), "the script is too long");
    } else {
      // Room for the compact form at once, so that it is never copied as it grows: no item
      // takes more than half as much again as its text (a {copy} with its place).
      out_.Reserve(text_.size() + text_.size() / 2 + 16);
      ParseItems(/*nested=*/false, /*keysOnly=*/false);
    }
    if (error_) result_.script = Script();
    result_.error = error_;
    return std::move(result_);
  }

 private:
  struct Where {
    int line;
    int column;
  };

  bool AtEnd() const { return pos_ >= text_.size(); }
  char PeekByte() const { return AtEnd() ? '\0' : text_[pos_]; }
  Where Here() const { return {line_, column_}; }

  // Moves past one character (a whole UTF-8 sequence); returns its value or -1.
  long Take() {
    long c = DecodeUtf8(text_, pos_);
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    return c;
  }

  void Fail(Where where, std::string message) {
    if (!error_) error_ = ScriptError{where.line, where.column, std::move(message)};
  }

  static bool IsLayout(char c) { return c == '\t' || c == '\r' || c == '\n'; }

  // Items up to the end of the text, or (nested) up to the closing brace, which is taken;
  // true when that brace was found.
  bool ParseItems(bool nested, bool keysOnly) {
    while (!error_) {
      if (AtEnd()) return false;
      char c = PeekByte();
      if (IsLayout(c)) {
        Take();
      } else if (c == '}' && nested) {
        Take();
        return true;
      } else if (c == '<') {
        ParseNamedKey();
      } else if (c == '{') {
        if (keysOnly) {
          Fail(Here(), "directives cannot stand inside {ahead}; type '{' as <lb>");
          return false;
        }
        ParseDirective();
      } else {
        ParsePlainKey();
      }
    }
    return false;
  }

  void ParsePlainKey() {
    Where where = Here();
    long c = Take();
    if (c < 0) return Fail(where, "the script is not valid UTF-8");
    int code = UnicodeToCp437(static_cast<char32_t>(c));
    if (code < 0) {
      char buffer[48];
      std::snprintf(buffer, sizeof buffer, "character U+%04lX has no PC code", c);
      return Fail(where, buffer);
    }
    out_.Key(OneChar(code));
  }

  void ParseNamedKey() {
    Where where = Here();
    Take();  // '<'
    std::size_t start = pos_;
    while (!AtEnd() && PeekByte() != '>' && PeekByte() != '\n' && PeekByte() != '<' &&
           PeekByte() != '{') {
      Take();
    }
    if (AtEnd() || PeekByte() != '>') return Fail(where, "'<' without its closing '>'");
    std::string_view name = text_.substr(start, pos_ - start);
    Take();  // '>'
    std::optional<std::string> key = NamedKey(name);
    if (!key) return Fail(where, "unknown key name <" + std::string(name) + ">");
    out_.Key(*key);
  }

  // A word of letters (the directive's name or an argument), lower-cased.
  std::string Word() {
    std::size_t start = pos_;
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(PeekByte()))) Take();
    return Lower(text_.substr(start, pos_ - start));
  }

  // An argument: the characters up to a blank, a layout character or a brace.
  std::string Argument() {
    std::size_t start = pos_;
    while (!AtEnd()) {
      char c = PeekByte();
      if (c == ' ' || c == '}' || c == '{' || IsLayout(c)) break;
      Take();
    }
    return std::string(text_.substr(start, pos_ - start));
  }

  // Blanks, tabs and line ends between the arguments of a directive.
  bool SkipGaps() {
    bool any = false;
    while (!AtEnd() && (PeekByte() == ' ' || IsLayout(PeekByte()))) {
      Take();
      any = true;
    }
    return any;
  }

  // The blank that separates a directive's name from what follows, then the argument.
  std::string NextArgument(Where directive, const std::string& what, Where& where) {
    SkipGaps();
    where = Here();
    std::string argument = Argument();
    if (argument.empty())
      Fail(where,
           "missing " + what + " in the directive at column " + std::to_string(directive.column));
    return argument;
  }

  void ExpectClose(Where directive) {
    SkipGaps();
    if (AtEnd()) return Fail(directive, "'{' without its closing '}'");
    if (PeekByte() != '}') return Fail(Here(), "unexpected text in the directive");
    Take();
  }

  // One of the words of a table, case-blind; its index or -1 (then the error is set).
  int Choice(Where directive, const std::string& what, std::initializer_list<const char*> words) {
    Where where{};
    std::string argument = NextArgument(directive, what, where);
    if (error_) return -1;
    std::string word = Lower(argument);
    int index = 0;
    std::string list;
    for (const char* w : words) {
      if (word == w) return index;
      list += (index ? ", " : "") + std::string(w);
      ++index;
    }
    Fail(where, "unknown " + what + " '" + argument + "' (one of " + list + ")");
    return -1;
  }

  static bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string_view::npos) end = path.size();
      if (path.substr(start, end - start) == "..") return false;
      start = end + 1;
    }
    return true;
  }

  static bool IsDumpName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    if (!std::isalnum(static_cast<unsigned char>(name.front())) && name.front() != '_') {
      return false;
    }
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '_' || c == '-' || c == '.';
    });
  }

  void ParseDirective() {
    Where where = Here();
    Take();  // '{'
    std::string name = Word();
    Item item;
    item.line = where.line;
    item.column = where.column;
    if (name == "dump") {
      item.kind = ItemKind::Dump;
      Where at{};
      item.name = NextArgument(where, "dump name", at);
      if (error_) return;
      if (!IsDumpName(item.name)) {
        return Fail(at, "bad dump name '" + item.name + "' (letters, digits, '_', '-', '.')");
      }
      ExpectClose(where);
    } else if (name == "scrolllock") {
      int choice = Choice(where, "Scroll Lock state", {"on", "off"});
      if (choice < 0) return;
      item.kind = ItemKind::ScrollLock;
      item.on = choice == 0;
      ExpectClose(where);
    } else if (name == "drive") {
      Where at{};
      std::string letter = NextArgument(where, "drive letter", at);
      if (error_) return;
      char d = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
      if (letter.size() != 1 || d < 'A' || d > 'H') {
        return Fail(at, "bad drive letter '" + letter + "' (A to H)");
      }
      int choice = Choice(where, "drive state", {"notready", "ready", "protect", "unprotect"});
      if (choice < 0) return;
      item.kind = ItemKind::Drive;
      item.drive = d;
      item.driveAction = static_cast<DriveAction>(choice);
      ExpectClose(where);
    } else if (name == "printer") {
      int choice = Choice(where, "printer state", {"paperout", "fault", "timeout", "ready"});
      if (choice < 0) return;
      constexpr PrinterFault Faults[] = {PrinterFault::OutOfPaper, PrinterFault::DeviceFault,
                                         PrinterFault::TimeOut, PrinterFault::None};
      item.kind = ItemKind::Printer;
      item.printer = Faults[choice];
      ExpectClose(where);
    } else if (name == "ahead" || name == "busy") {
      return ParseKeysDirective(where, name == "busy");
    } else if (name == "copy") {
      item.kind = ItemKind::Copy;
      Where fromAt{};
      Where toAt{};
      item.name = NextArgument(where, "source path", fromAt);
      if (error_) return;
      item.target = NextArgument(where, "destination path", toAt);
      if (error_) return;
      if (!IsSafeRelativePath(item.name)) {
        return Fail(fromAt, "the path '" + item.name + "' must stay inside the script's folder");
      }
      if (!IsSafeRelativePath(item.target)) {
        return Fail(toAt, "the path '" + item.target + "' must stay inside the script's folder");
      }
      ExpectClose(where);
    } else {
      if (AtEnd()) return Fail(where, "'{' without its closing '}'");
      return Fail(where, "unknown directive {" + name + Argument() + "}");
    }
    if (!error_) out_.Put(item);
  }

  // {ahead KEYS} and {busy N ITEMS}: one blank (or line end) after the name or the count
  // separates; everything after it up to the matching brace is in the key notation.
  void ParseKeysDirective(Where where, bool busy) {
    long count = 0;
    if (busy) {
      if (!SkipGaps()) return Fail(Here(), "{busy} needs a count of check points");
      Where at = Here();
      std::string number = Argument();
      if (number.empty() || number.size() > 9 ||
          !std::all_of(number.begin(), number.end(),
                       [](unsigned char c) { return std::isdigit(c); })) {
        return Fail(at, "bad count '" + number + "' in {busy} (a whole number)");
      }
      count = std::stol(number);
    }
    if (AtEnd()) return Fail(where, "'{' without its closing '}'");
    if (PeekByte() == ' ') {
      Take();
    } else if (!IsLayout(PeekByte()) && PeekByte() != '}') {
      return Fail(Here(), "a blank must follow the directive's name");
    }
    if (depth_ >= MaxDepth) return Fail(where, "directives nested too deeply");
    out_.Put(busy ? BusyTag : AheadTag);
    if (busy) out_.Number(static_cast<std::uint64_t>(count));
    const std::size_t start = out_.OpenSpan();
    ++depth_;
    bool closed = ParseItems(/*nested=*/true, /*keysOnly=*/!busy);
    --depth_;
    if (error_) return;
    if (!closed) return Fail(where, "'{' without its closing '}'");
    if (!out_.CloseSpan(start)) {
      return Fail(where, busy ? "{busy} without keys or directives" : "{ahead} without keys");
    }
  }

  // Offsets into the compact form are 32 bits; the command line allows far less.
  static constexpr std::size_t MaxText = std::size_t{1} << 30;

  std::string_view text_;
  ParseResult result_;
  ScriptWriter out_{result_.script};
  std::size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
  std::optional<ScriptError> error_;
  int depth_ = 0;  // {busy} and {ahead} open around the current item
  static constexpr int MaxDepth = 64;
};

}  // namespace

std::optional<std::string> NamedKey(std::string_view name) {
  const std::string lower = Lower(name);
  for (const NameAndKey& entry : NamedKeys) {
    if (lower == entry.name) {
      return entry.code >= 0 ? OneChar(entry.code) : ExtendedKey(-entry.code);
    }
  }
  if (lower.size() >= 2 && lower[0] == 'f') {
    std::optional<int> n = ByteNumber(std::string_view(lower).substr(1));
    if (n && *n >= 1 && *n <= 10 && lower[1] != '0') return ExtendedKey(scan::F1 + *n - 1);
    return std::nullopt;
  }
  if (lower.size() == 3 && lower[0] == 'c' && lower[1] == '-' && lower[2] >= 'a' &&
      lower[2] <= 'z') {
    return OneChar(lower[2] - 'a' + 1);
  }
  if (lower.size() >= 2 && lower[0] == '#') {
    std::string_view rest = std::string_view(lower).substr(1);
    std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) {
      std::optional<int> n = ByteNumber(rest);
      if (n) return OneChar(*n);
      return std::nullopt;
    }
    std::optional<int> first = ByteNumber(rest.substr(0, comma));
    std::optional<int> second = ByteNumber(rest.substr(comma + 1));
    if (first && *first == 0 && second) return ExtendedKey(*second);
  }
  return std::nullopt;
}

ParseResult ParseKeyScript(std::string_view text) {
  return Parser(text).Run();
}

}  // namespace keyscript

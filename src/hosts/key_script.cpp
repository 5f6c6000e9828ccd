#include "hosts/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

#include "hosts/cp437.h"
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
constexpr std::array<NameAndKey, 18> kNamedKeys = {{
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

// Reads the script one character at a time, keeping the line and column.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  ParseResult Run() {
    ParseResult result;
    ParseItems(result.items, /*nested=*/false, /*keysOnly=*/false);
    if (error_) result.items.clear();
    result.error = error_;
    return result;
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
  bool ParseItems(std::vector<Item>& items, bool nested, bool keysOnly) {
    while (!error_) {
      if (AtEnd()) return false;
      char c = PeekByte();
      if (IsLayout(c)) {
        Take();
      } else if (c == '}' && nested) {
        Take();
        return true;
      } else if (c == '<') {
        ParseNamedKey(items);
      } else if (c == '{') {
        if (keysOnly) {
          Fail(Here(), "directives cannot stand inside {ahead}; type '{' as <lb>");
          return false;
        }
        ParseDirective(items);
      } else {
        ParsePlainKey(items);
      }
    }
    return false;
  }

  void ParsePlainKey(std::vector<Item>& items) {
    Where where = Here();
    long c = Take();
    if (c < 0) return Fail(where, "the script is not valid UTF-8");
    int code = UnicodeToCp437(static_cast<char32_t>(c));
    if (code < 0) {
      char buffer[48];
      std::snprintf(buffer, sizeof buffer, "character U+%04lX has no PC code", c);
      return Fail(where, buffer);
    }
    items.push_back(KeyItem(OneChar(code), where));
  }

  static Item KeyItem(std::string key, Where where) {
    Item item;
    item.kind = ItemKind::Key;
    item.key = std::move(key);
    item.line = where.line;
    item.column = where.column;
    return item;
  }

  void ParseNamedKey(std::vector<Item>& items) {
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
    items.push_back(KeyItem(*key, where));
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

  void ParseDirective(std::vector<Item>& items) {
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
      constexpr PrinterFault faults[] = {PrinterFault::OutOfPaper, PrinterFault::DeviceFault,
                                         PrinterFault::TimeOut, PrinterFault::None};
      item.kind = ItemKind::Printer;
      item.printer = faults[choice];
      ExpectClose(where);
    } else if (name == "ahead" || name == "busy") {
      ParseKeysDirective(item, where, name == "busy");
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
    if (!error_) items.push_back(std::move(item));
  }

  // {ahead KEYS} and {busy N ITEMS}: one blank (or line end) after the name or the count
  // separates; everything after it up to the matching brace is in the key notation.
  void ParseKeysDirective(Item& item, Where where, bool busy) {
    item.kind = busy ? ItemKind::Busy : ItemKind::Ahead;
    if (busy) {
      if (!SkipGaps()) return Fail(Here(), "{busy} needs a count of check points");
      Where at = Here();
      std::string number = Argument();
      if (number.empty() || number.size() > 9 ||
          !std::all_of(number.begin(), number.end(),
                       [](unsigned char c) { return std::isdigit(c); })) {
        return Fail(at, "bad count '" + number + "' in {busy} (a whole number)");
      }
      item.count = std::stol(number);
    }
    if (AtEnd()) return Fail(where, "'{' without its closing '}'");
    if (PeekByte() == ' ') {
      Take();
    } else if (!IsLayout(PeekByte()) && PeekByte() != '}') {
      return Fail(Here(), "a blank must follow the directive's name");
    }
    if (depth_ >= kMaxDepth) return Fail(where, "directives nested too deeply");
    ++depth_;
    bool closed = ParseItems(item.items, /*nested=*/true, /*keysOnly=*/!busy);
    --depth_;
    if (error_) return;
    if (!closed) return Fail(where, "'{' without its closing '}'");
    if (item.items.empty()) {
      return Fail(where, busy ? "{busy} without keys or directives" : "{ahead} without keys");
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
  std::optional<ScriptError> error_;
  int depth_ = 0;  // {busy} and {ahead} open around the current item
  static constexpr int kMaxDepth = 64;
};

}  // namespace

std::optional<std::string> NamedKey(std::string_view name) {
  const std::string lower = Lower(name);
  for (const NameAndKey& entry : kNamedKeys) {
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

// The one-line editor: typed characters echoed at the cursor, Backspace and Escape erase,
// the reply read as one item.
#include "platform/line_editor.h"

#include <optional>
#include <vector>

#include "platform/console.h"
#include "platform/key_wait.h"
#include "platform/keyboard.h"

namespace {

// The longest reply the editor takes.
constexpr std::size_t MaxLineLength = 255;

struct CellPosition {
  int row;
  int column;
};

void EraseLast(std::string& text, std::vector<CellPosition>& positions) {
  const CellPosition at = positions.back();
  positions.pop_back();
  text.pop_back();
  SetCursor(at.row, at.column);
  PrintText(" ");
  SetCursor(at.row, at.column);
}

// Echoes typed characters until Enter; the cursor then goes to the next row.
std::string EditLine() {
  std::string text;
  std::vector<CellPosition> positions;  // where each typed character was echoed
  for (;;) {
    const std::string key = WaitKey();
    if (IsExtendedKey(key)) continue;
    const int code = FirstCode(key);
    if (code == 13) {
      PrintText("", true);
      return text;
    }
    if (code == 8) {
      if (!text.empty()) EraseLast(text, positions);
    } else if (code == 27) {
      while (!text.empty()) EraseLast(text, positions);
    } else if (code >= 32) {
      if (text.size() >= MaxLineLength) {
        SoundBell();
        continue;
      }
      positions.push_back(CellPosition{CursorRow(), CursorColumn()});
      text += key[0];
      PrintText(key.substr(0, 1));
    }
  }
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The reply as one text item: nothing when it must be typed again.
std::optional<std::string> ParseReply(std::string_view line) {
  const std::string_view reply = TrimBlanks(line);
  if (!reply.empty() && reply.front() == '"') {
    const std::string_view afterQuote = line.substr(line.find('"') + 1);
    const auto close = afterQuote.find('"');
    if (close == std::string_view::npos) return std::string(afterQuote);
    // Only blanks may follow the closing quote.
    if (!TrimBlanks(afterQuote.substr(close + 1)).empty()) return std::nullopt;
    return std::string(afterQuote.substr(0, close));
  }
  if (reply.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(reply);
}

}  // namespace

std::string ReadKeyboardLine(std::string_view prompt) {
  for (;;) {
    PrintText(prompt);
    PrintText("? ");
    const bool wasVisible = CursorVisible();
    SetCursor(CursorRow(), CursorColumn(), true);
    std::string line;
    {
      SuspendTraps editing;
      line = EditLine();
    }
    SetCursor(CursorRow(), CursorColumn(), wasVisible);
    if (std::optional<std::string> reply = ParseReply(line)) {
      // Function keys pressed while editing act now.
      CheckPoint();
      return *reply;
    }
    PrintText("?Redo from start", true);
  }
}

// What every chooser of the program shares: the layout of its list and the one-line typed
// entry on row 1 (the data file, report field, database field and saved plot choosers).
#include "base/base.h"

namespace {
constexpr int EntryLimit = 15;  // characters of a typed entry
constexpr int Backspace = 8;
constexpr int Enter = 13;
}  // namespace

ListCell ListCellPosition(int i) {
  return {i % 16 + 3, 16 * (i / 16) + 1};
}

// A name that runs past column 80 is cut at the screen's edge rather than wrapped onto the
// rows below.
void PrintListEntry(int i, std::string_view name) {
  const ListCell cell = ListCellPosition(i);
  const auto room = static_cast<std::size_t>(TextColumns - cell.column + 1);
  PrintAt(cell.row, cell.column, name.substr(0, room));
}

std::string EntryAfterPrompt(int promptLength, bool storeAsTyped) {
  const int firstColumn = promptLength + 2;
  int column = firstColumn;
  std::string stored;
  for (;;) {
    SetCursor(1, column);
    const std::string key = WaitKey();
    const int code = FirstCode(key);
    if (code == Backspace) {
      if (column > firstColumn) {
        --column;
        stored.pop_back();
        SetCursor(1, column);
        PrintText(" ");
      }
      continue;
    }
    if (code == Enter) return stored;
    if (code < 32) continue;
    // The entry holds 15 characters; a further one is refused with the bell.
    if (static_cast<int>(stored.size()) == EntryLimit) {
      SoundBell();
      continue;
    }
    const char typed = key[0];
    PrintText(std::string_view(&typed, 1));
    stored += storeAsTyped ? typed : UpperCase(std::string_view(&typed, 1))[0];
    ++column;
  }
}

std::string PromptLineEntry(std::string_view prompt, bool storeAsTyped) {
  SetCursor(1, 1, true);
  BlankRow(1);
  SetCursor(1, 1);
  PrintText(prompt);
  return EntryAfterPrompt(static_cast<int>(prompt.size()), storeAsTyped);
}

// Printing at a place, blank rows, the "press any key" wait, and the messages with which a
// plot run gives up for the main menu, or a run without keys gives up altogether.
#include "base/base.h"

namespace {
// While this is null, GiveUpWithoutKeys does nothing and its callers go on to show their message
// and wait for a key.
GiveUpHandler giveUpHandler = nullptr;
}  // namespace

void SetGiveUpHandler(GiveUpHandler handler) {
  giveUpHandler = handler;
}

// Drops the key prompt with the dots and blanks before it: "Index file is corrupted... press any
// key to continue" gives "Index file is corrupted". Text without the prompt comes back whole,
// final dots included.
std::string MessageWords(std::string_view message) {
  const std::string upper = UpperCase(message);
  // UpperCase keeps the length, so a position found in the copy also fits the original.
  std::size_t end = upper.find("PRESS ANY KEY");
  if (end == std::string::npos) return std::string(message);
  while (end > 0 && (message[end - 1] == '.' || message[end - 1] == ' ')) --end;
  return std::string(message.substr(0, end));
}

void GiveUpWithoutKeys(std::string_view message, std::string_view file) {
  if (giveUpHandler != nullptr) giveUpHandler(MessageWords(message), file);
}

void PrintAt(int row, int column, std::string_view text, bool lineEnd) {
  SetCursor(row, column);
  PrintText(text, lineEnd);
}

void PrintAtHidden(int row, int column, std::string_view text, bool lineEnd) {
  SetCursor(row, column, false);
  PrintText(text, lineEnd);
}

// A negative count would become a huge length in the cast.
void BlankRow(int row, int count) {
  SetCursor(row, 1);
  PrintText(std::string(static_cast<std::size_t>(count), ' '));
}

std::string WaitAnyKey() {
  return WaitKey();
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

void MessageThenMainMenu(std::string_view text) {
  GiveUpWithoutKeys(text);
  // Hides the cursor; PrintAt leaves it hidden during the wait.
  SetCursor(1, 1, false);
  BlankRow(1);
  SoundBell();
  PrintAt(1, 1, text);
  WaitAnyKey();
  throw GoToMainMenu{};
}

void ClearedMessageThenMainMenu(std::string_view text, OperationSite closeSite) {
  GiveUpWithoutKeys(text);
  ClearScreen();
  PrintAtHidden(1, 1, text);
  SoundBell();
  // Must precede the throw, which ends this function.
  Close(FileChannel, closeSite);
  WaitAnyKey();
  throw GoToMainMenu{};
}

void NotARecordaFile(OperationSite closeSite) {
  ClearedMessageThenMainMenu(
      "This does not appear to be a RECORDA file....press any key to continue", closeSite);
}

void IndexFileCorrupted() {
  MessageThenMainMenu("Index file is corrupted... press any key to continue");
}

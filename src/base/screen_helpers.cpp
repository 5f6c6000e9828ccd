// Printing at a place, blank rows, the "press any key" wait, and the messages with which a
// plot run gives up for the main menu.
#include "base/base.h"

void PrintAt(int row, int column, std::string_view text, bool lineEnd) {
  SetCursor(row, column);
  PrintText(text, lineEnd);
}

void PrintAtHidden(int row, int column, std::string_view text, bool lineEnd) {
  SetCursor(row, column, false);
  PrintText(text, lineEnd);
}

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
  SetCursor(1, 1, false);
  BlankRow(1);
  SoundBell();
  PrintAt(1, 1, text);
  WaitAnyKey();
  throw GoToMainMenu{};
}

void ClearedMessageThenMainMenu(std::string_view text, OperationSite closeSite) {
  ClearScreen();
  PrintAtHidden(1, 1, text);
  SoundBell();
  Close(1, closeSite);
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

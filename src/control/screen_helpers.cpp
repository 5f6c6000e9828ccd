/*
 * Places text by moving the cursor and then printing, so each print leaves the cursor after its
 * text; WaitAnyKey hands back the key.
 */
#include "program.h"

#include "control/control.h"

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

std::string WaitAnyKey() { return WaitKey(); }

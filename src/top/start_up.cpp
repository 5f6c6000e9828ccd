// The start-up sequence: the key table, fixed values, the error handler, the text table,
// the title screen with its two questions, and the hand-over to the main menu.
#include "top/top.h"

void LoadTextTable() {
  // A file whose header names fewer bytes leaves the rest of the table at 0; one that names
  // more gives only what fits.
  State.TextTable.fill(0);
  LoadImage("ortext.bin", State.TextTable.data(), State.TextTable.size(), 0, Site::LoadTextTable);
}

void StartProgram() {
  SetKeyTable(CommandKeys());
  SetStartValues();
  ClearScreen();
  ArmErrorHandler(ErrorRecovery);
  LoadTextTable();
  // An untrapped F10 then reaches the forms as its extended code, their accept key.
  SetKeyText(F10, "");
  TitleScreen();
  ChooseDrive();
  ChoosePrinter();
  ClearScreen();
  RunMenuLoop();
}

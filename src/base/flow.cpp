// The ways out of an activity that handlers and messages take.
#include "base/flow.h"

void MainMenu() {
  throw GoToMainMenu{};
}

void MenuWait() {
  throw GoToMenuWait{};
}

void ExitProgram() {
  ClearScreen();
  SetTextMode();
  CloseAll();
  throw ProgramEnd{0};
}

// How a handler leaves an activity. Only the top's menu loop catches the first two, only
// the one piece of code that owns a fallback catches Fallback, and only main catches
// ProgramEnd (platform/host.h). Nothing else catches them: never catch (...) without
// rethrowing.
#pragma once

#include "platform/errors.h"

// Abandon every activity and show the main menu.
struct GoToMainMenu {};
// Abandon every activity and wait at the main menu's key wait, the screen left standing.
struct GoToMenuWait {};
// The error handler continues at the fallback that the code running the failed operation
// keeps for its site (a missing configuration file, the end of a printout ...).
struct Fallback {
  OperationSite site;
};

[[noreturn]] void MainMenu();  // abandons every activity: throws GoToMainMenu
[[noreturn]] void MenuWait();  // abandons every activity: throws GoToMenuWait
// Clears the screen in text mode, closes every file and ends the run: throws ProgramEnd.
[[noreturn]] void ExitProgram();

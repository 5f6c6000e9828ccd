// How a handler leaves an activity. Only StartProgram's loop catches the first two,
// only the one piece of code that owns a fallback catches Fallback, and only main
// catches ProgramEnd (platform/host.h). Nothing else catches them: never catch (...)
// without rethrowing.
#pragma once

#include "platform/errors.h"

// Abandon every activity and show the main menu.
struct GoToMainMenu {};
// Abandon every activity and wait at the main menu's key wait, the screen left standing.
struct GoToMenuWait {};
// The error handler continues at the named fallback of the failing Part.
struct Fallback {
  OperationSite site;
};

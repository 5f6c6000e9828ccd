// Start-up, key bar and main menu, function-key handlers of this subsystem, drive and
// printer questions, error recovery.
#pragma once

#include <string>
#include <string_view>

#include "platform/errors.h"

// ---- Start-up (never returns; ends by throwing ProgramEnd) ----
void StartProgram();
void TitleScreen();
void ChooseDrive();
void ChoosePrinter();

// ---- Key bar, traps and main menu ----
void ShowKeyBar();
void ArmKeys();
void RefuseKey();
[[noreturn]] void MainMenu();  // throws GoToMainMenu when called from a handler
[[noreturn]] void MenuWait();  // throws GoToMenuWait when called from a handler
[[noreturn]] void ExitProgram();
void PlotCommand();  // F1
void PlotRunReset();  // steps 1-3 of the plot command
void ToggleKeyRow();  // F7

// ---- Error recovery ----
void ErrorRecovery(ErrorCode code, OperationSite site);
[[noreturn]] void FatalErrorScreen(ErrorCode code, OperationSite site);

// ---- Small screen helpers every screen uses ----
// Cursor to (row, column), then PrintText. The cursor's visibility is left as it is.
void PrintAt(int row, int column, std::string_view text, bool lineEnd = false);
// Cursor to (row, column), hidden, then PrintText.
void PrintAtHidden(int row, int column, std::string_view text, bool lineEnd = false);
// `count` blanks from (row, column 1) without a line end.
void BlankRow(int row, int count = 78);
// A "press any key" wait: one key taken and returned (the caller may ignore it).
std::string WaitAnyKey();

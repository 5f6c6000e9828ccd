// Start-up, key bar and main menu, function-key handlers of this subsystem, drive and
// printer questions, error recovery.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/errors.h"

// ---- Start-up (never returns; ends by throwing ProgramEnd) ----
[[noreturn]] void StartProgram();
// Loads ortext.bin from the program folder into TextTable.
void LoadTextTable();
void TitleScreen();
void ChooseDrive();
void ChoosePrinter();
// The 11 lines of the title box, each 54 characters of CP437 codes.
inline constexpr int TitleLineCount = 11;
inline constexpr int TitleLineLength = 54;
const std::array<std::string, TitleLineCount>& TitleLines();

// ---- Key bar, traps and main menu ----
void ShowKeyBar();
void ArmKeys();
void RefuseKey();
[[noreturn]] void MainMenu();  // abandons every activity: throws GoToMainMenu
[[noreturn]] void MenuWait();  // abandons every activity: throws GoToMenuWait
// The resting loop: shows the main menu (or only waits at it) and enters it again each
// time a handler abandons what it interrupted. Only ExitProgram or an end of the
// program leaves it.
[[noreturn]] void RunMenuLoop(bool showMenuFirst = true);
[[noreturn]] void ExitProgram();
void PlotCommand();   // F1
void PlotRunReset();  // steps 1-3 of the plot command
void ToggleKeyRow();  // F7

// ---- Error recovery ----
void ErrorRecovery(ErrorCode code, OperationSite site);
[[noreturn]] void FatalErrorScreen(ErrorCode code, OperationSite site);
// Whether the recovery is handling an error at this moment (tests).
bool RecoveryActive();
// The code of the error the recovery handled last.
ErrorCode LastErrorCode();

// ---- Small screen helpers every screen uses ----
// Cursor to (row, column), then PrintText. The cursor's visibility is left as it is.
void PrintAt(int row, int column, std::string_view text, bool lineEnd = false);
// Cursor to (row, column), hidden, then PrintText.
void PrintAtHidden(int row, int column, std::string_view text, bool lineEnd = false);
// `count` blanks from (row, column 1) without a line end.
void BlankRow(int row, int count = 78);
// A "press any key" wait: one key taken and returned (the caller may ignore it).
std::string WaitAnyKey();

// ---- Messages that give up a plot run for the main menu ----
// `text` on row 1, blanked first, with the bell; one key; then the main menu.
[[noreturn]] void MessageThenMainMenu(std::string_view text);
// `text` alone on a cleared screen with the bell; file 1 closed at `closeSite`; one key;
// then the main menu.
[[noreturn]] void ClearedMessageThenMainMenu(std::string_view text, OperationSite closeSite);
// The readers' messages, which the error recovery also gives.
// "This does not appear to be a RECORDA file", on a cleared screen, file 1 closed.
[[noreturn]] void NotARecordaFile(OperationSite closeSite);
// "Index file is corrupted", on row 1.
[[noreturn]] void IndexFileCorrupted();

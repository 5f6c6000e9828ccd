// The program's top: start-up with the title screen and its two questions, the key table
// that binds F1-F10 to the parts' commands, the main menu and its key wait, and the plot
// command's chain from the file chooser through a reader and the configuration form to the
// drawing. The one place that knows every part: where one part's result goes on to the next,
// the top passes it. Only main and the app include this.
#pragma once

#include <array>
#include <string>

#include "base/base.h"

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

// ---- The key table and the main menu ----
// F1..F10: each key's command, label and label's column, for SetKeyTable.
const KeyTable& CommandKeys();
// The resting loop: shows the main menu (or only waits at it) and enters it again each
// time a handler abandons what it interrupted. Only ExitProgram or an end of the
// program leaves it.
[[noreturn]] void RunMenuLoop(bool showMenuFirst = true);

// ---- The plot command ----
void PlotCommand();  // F1
// The start of every plot run: the plot screen's keys off, the series emptied.
void PlotRunReset();
// The plot command once the file chooser has set DataFileBase and DataFileKind: the field,
// the reading, the configuration form and the drawing.
void ContinuePlotCommand();
// A database's series, then the configuration form and the drawing.
void ReadDatabase();
// F5: the view form, then, over a plot drawn from data, the plot again with the new ranges
// in the plot area it had (ending in MenuWait).
void ViewMenu();

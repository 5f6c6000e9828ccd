// Data sources: the file chooser, field selection, the report listing and database readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ListCell {
  int row = 0;
  int column = 0;
};
// Entry i (from 0): row (i mod 16) + 3, column 16 (i div 16) + 1.
ListCell ListCellPosition(int i);

// The one-line typed entry on row 1 used by every chooser. With `storeAsTyped` false the
// letters are stored as capitals (the file choosers); with true they are stored as typed
// (the field choosers, which upper-case the text after Enter).
std::string PromptLineEntry(std::string_view prompt, bool storeAsTyped = false);

// Sets DataFileBase and DataFileKind, or goes to the main menu.
void ChooseDataFile();
// Steps 5-8 of the plot command, after the chooser: the field, the reading, the
// configuration form and the drawing.
void ContinuePlotCommand();
void ChooseReportField();
void ReadReport();
void ReadDatabase();

// Adds one value to the data series and keeps SeriesMin and SeriesMax (the first value
// read sets both).
void AddPointValue(float value);

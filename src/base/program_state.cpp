// The one program-wide record and the values start-up gives it.
#include "base/program_state.h"

ProgramState State;

// The result includes the dot, so a caller can append it directly to a base name.
const char* DataFileExtension(DataFileKind kind) {
  switch (kind) {
    case DataFileKind::Report:
      return ".LST";
    case DataFileKind::Database:
      return ".DTA";
    case DataFileKind::SavedPlot:
      return ".PLT";
    case DataFileKind::None:
      break;
  }
  return "";
}

// Assigning a fresh record keeps the address of State, so references to its fields stay valid but
// see the cleared values.
void ResetProgramState() { State = ProgramState{}; }

void SetStartValues() {
  State.MaxReportFields = 50;
  State.FieldCount = 10;
  // Must not start at 0: ToggleKeyRow flips the sign, and -0 is 0, so the row could never switch.
  State.KeyRowShown = 1;
  State.LabelModeActive = 0;
  State.DataLineState = 0;
  State.PlotDrawn = 0;
  State.PlotLoaded = 0;
  // The last usable slot: MaxPointSlots is 1001 and slot 0 stays empty.
  State.MaxPoints = 1000;
  State.KindPrompt = "Indicate Report file [R] or Database file [D] >";
  State.ValidationMessages = {
      "This field requires a number",
      "This field requires a Y or N",
      "No entry for this field",
      "Bottom edge is above top edge",
      "Left edge is greater than right edge",
      "Entry is outside defined limit",
      "Axis and Grid cannot both be Yes",
      "Minimum x must be less than maximum x",
      "Minimum y must be less than maximum y",
      "cannot enter both max x AND x spacing",
      "cannot enter both max y AND y spacing",
  };
  State.PrinterGraphicsPrefix = std::string{27, 75, static_cast<char>(144), 1};
  State.PrinterLineSpacing = std::string{27, 51, 24};
  State.PrinterLineEnd = std::string{13, 10};
  // Parentheses matter here: braces would build a string of two characters.
  State.PrinterMargin = std::string(6, ' ');
}

// Number 1 reads index 0; 0 or 12 makes at() throw std::out_of_range.
const std::string& ValidationMessage(int number) { return State.ValidationMessages.at(number - 1); }

// The report field chooser: the column names are cut from the listing's own heading line,
// over the runs of the dash row that RECORDA prints under its column headings.
#include "base/base.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"

int ChosenReportColumn = 0;

namespace {
constexpr std::string_view FieldPrompt = "which field do you want plotted:";
constexpr int DashRowSearch = 6;  // lines from the top of the listing

struct HeadingLines {
  std::string heading;
  std::string dashRow;
};

// The dash row among the first 6 lines and the line just above it. A dash row on the very
// first line has no heading above it and is not taken for one.
HeadingLines FindHeadingLines() {
  OpenInput(FileChannel, State.DataFileName, Site::FieldChooserOpen);
  std::string previous;
  for (int n = 1; n <= DashRowSearch; ++n) {
    std::string line = ReadLine(FileChannel, Site::FieldChooserRead);
    if (HasDashRule(line)) {
      if (n == 1) break;
      Close(FileChannel, Site::FieldChooserClose);
      return {previous, line};
    }
    previous = std::move(line);
  }
  Close(FileChannel, Site::FieldChooserClose);
  MessageThenMainMenu("not a valid report file!");
}

// Rings, shows the message on row 1 and takes one key.
void RejectChoice(std::string_view message) {
  SoundBell();
  BlankRow(1);
  PrintAt(1, 1, message);
  WaitAnyKey();
}
}  // namespace

std::vector<ReportFieldName> ReportFields() {
  const HeadingLines lines = FindHeadingLines();
  std::vector<ReportFieldName> fields =
      CutFieldNames(lines.heading, lines.dashRow, std::max(State.MaxReportFields, 0));
  if (fields.empty()) MessageThenMainMenu("Could not find any fields!! Press any key to continue.");
  return fields;
}

void ChooseReportField() {
  ClearScreen();
  ShowKeyBar();
  const std::vector<ReportFieldName> fields = ReportFields();
  std::vector<std::string> names;
  for (const ReportFieldName& field : fields) names.push_back(field.name);
  for (;;) {
    SetCursor(1, 1, true);
    PrintText(FieldPrompt);
    for (std::size_t i = 0; i < names.size(); ++i) PrintListEntry(static_cast<int>(i), names[i]);
    SetCursor(1, 1);
    PrintText(FieldPrompt);
    const std::string typed =
        UpperCase(EntryAfterPrompt(static_cast<int>(FieldPrompt.size()), true));
    int count = 0;
    const int chosen = ChooseNameByText(names, typed, count);
    if (chosen >= 0) {
      State.FieldName = names[static_cast<std::size_t>(chosen)];
      ChosenReportColumn = fields[static_cast<std::size_t>(chosen)].column;
      return;
    }
    RejectChoice(count == 0 ? "not an option... press any key to continue"
                            : "not unique... press any key to continue");
  }
}

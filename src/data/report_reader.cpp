// The report listing reader: title, header line, dash row, then the records of the data
// area, each giving the value in the chosen column's range.
#include "program.h"

#include "control/control.h"
#include "control/program_state.h"
#include "control/sites.h"
#include "data/data.h"
#include "data/readers.h"

namespace {
constexpr int HeaderSearch = 5;    // lines after the title
constexpr int DashRowSearch = 11;  // lines after the header line

std::string ReadTitle() {
  for (;;) {
    std::string line = ReadLine(1, Site::ReportReadTitle);
    if (!line.empty() && !IsBlankOnly(line)) return line;
  }
}

// The header position of FieldName in the first of the lines after the title that holds it.
int FindHeader() {
  for (int n = 0; n < HeaderSearch; ++n) {
    const int p = FindHeaderPosition(ReadLine(1, Site::ReportReadHeader), State.FieldName,
                                     ChosenReportColumn);
    if (p != 0) return p;
  }
  NotARecordaFile(Site::ReportClose);
}

std::string FindDashRow() {
  for (int n = 0; n < DashRowSearch; ++n) {
    std::string line = ReadLine(1, Site::ReportReadDashRow);
    if (HasDashRule(line)) return line;
  }
  NotARecordaFile(Site::ReportClose);
}

// A repeated page heading runs up to and including the next line with "----".
void SkipPageHeading() {
  while (!HasDashRule(ReadLine(1, Site::ReportReadHeading))) {
  }
}
}  // namespace

void ReadReport() {
  OpenInput(1, State.DataFileName, Site::ReportOpen);
  const std::string title = ReadTitle();
  const int position = FindHeader();
  const ColumnRange range = FieldColumnRange(FindDashRow(), position);
  const int capacity = PointCapacity();
  while (State.PointCount < capacity) {
    const std::string line = ReadLine(1, Site::ReportReadData);
    const ReportLine kind = ClassifyReportLine(line, title);
    if (kind == ReportLine::Total) break;
    if (kind == ReportLine::Subtotals) {
      ReadLine(1, Site::ReportReadSubtotal);  // the line after it goes with the block
    } else if (kind == ReportLine::PageHeading) {
      SkipPageHeading();
    } else if (kind == ReportLine::Record) {
      AddPointValue(TextToNumber(FieldText(line, range)));
      ShowProgress();
    }
  }
  Close(1, Site::ReportClose);
}

// The report listing reader: title, header line, dash row, then the records of the data
// area, each giving the value in the chosen column's range.
#include "base/base.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"

namespace {
constexpr int HeaderSearch = 5;    // lines after the title
constexpr int DashRowSearch = 11;  // lines after the header line

// The next line into `line` at the site; false at the file's end when the walk was asked
// to be told of it (`toldAtFileEnd`). A plain function: it runs for every line.
bool NextLine(bool toldAtFileEnd, std::string& line, OperationSite site) {
  if (toldAtFileEnd && AtEnd(FileChannel)) return false;
  ReadLine(FileChannel, line, site);
  return true;
}

std::string ReadTitle() {
  for (;;) {
    std::string line = ReadLine(FileChannel, Site::ReportReadTitle);
    if (!line.empty() && !IsBlankOnly(line)) return line;
  }
}

// The header position, and the lines read past the header line while looking for it.
struct HeaderFound {
  int position = 0;
  std::vector<std::string> readAhead;
};

// The header position of FieldName among the lines after the title. A line holding it at the
// column of the dash run the user chose wins, so a subtitle that also names the field does
// not move the column read. Once a line holds it elsewhere, the lines after it are looked
// through as far as the dash row, which ends the heading lines; if none holds it at the
// chosen column, that first line decides, and the lines read past it are kept for the dash
// row search.
HeaderFound FindHeader() {
  HeaderFound found;
  for (int n = 0; n < HeaderSearch; ++n) {
    std::string line = ReadLine(FileChannel, Site::ReportReadHeader);
    if (found.position != 0 && HasDashRule(line)) {
      found.readAhead.push_back(std::move(line));
      return found;
    }
    const int p = FindHeaderPosition(line, State.FieldName, ChosenReportColumn);
    if (p != 0 && (p == ChosenReportColumn || ChosenReportColumn < 1)) return {p, {}};
    if (found.position != 0) {
      found.readAhead.push_back(std::move(line));
    } else {
      found.position = p;
    }
  }
  if (found.position == 0) NotARecordaFile(Site::ReportClose);
  return found;
}

// The first line with "----" among the 11 after the header line, taking first the lines the
// header search has already read past it.
std::string FindDashRow(std::vector<std::string>& readAhead) {
  for (int n = 0; n < DashRowSearch; ++n) {
    const auto ahead = static_cast<std::size_t>(n);
    std::string line = ahead < readAhead.size() ? std::move(readAhead[ahead])
                                                : ReadLine(FileChannel, Site::ReportReadDashRow);
    if (HasDashRule(line)) return line;
  }
  NotARecordaFile(Site::ReportClose);
}

// A repeated page heading runs up to and including the next line with "----". False when
// the file ended first and `atFileEnd` asked to be told rather than the error raised.
bool SkipPageHeading(bool toldAtFileEnd) {
  std::string line;
  do {
    if (!NextLine(toldAtFileEnd, line, Site::ReportReadHeading)) return false;
  } while (!HasDashRule(line));
  return true;
}
}  // namespace

ReportHead OpenReport() {
  OpenInput(FileChannel, State.DataFileName, Site::ReportOpen);
  ReportHead head;
  head.title = ReadTitle();
  HeaderFound header = FindHeader();
  head.dashRow = FindDashRow(header.readAhead);
  head.range = FieldColumnRange(head.dashRow, header.position);
  return head;
}

ReportEnd WalkReportRecords(std::string_view title, bool toldAtFileEnd,
                            const std::function<bool(std::string_view line)>& take) {
  std::string line;
  while (NextLine(toldAtFileEnd, line, Site::ReportReadData)) {
    const ReportLine kind = ClassifyReportLine(line, title);
    if (kind == ReportLine::Total) return ReportEnd::Total;
    if (kind == ReportLine::Subtotals) {
      std::string dropped;  // the line after it goes with the block
      if (!NextLine(toldAtFileEnd, dropped, Site::ReportReadSubtotal)) break;
    } else if (kind == ReportLine::PageHeading) {
      if (!SkipPageHeading(toldAtFileEnd)) break;
    } else if (kind == ReportLine::Record && !take(line)) {
      return ReportEnd::Stopped;
    }
  }
  return ReportEnd::FileEnd;
}

void ReadReport() {
  const ReportHead head = OpenReport();
  const int capacity = PointCapacity();
  if (State.PointCount < capacity) {
    WalkReportRecords(head.title, false, [&](std::string_view line) {
      AddPointValue(TextToNumber(FieldText(line, head.range)));
      ShowProgress();
      return State.PointCount < capacity;
    });
  }
  Close(FileChannel, Site::ReportClose);
}

// The export's walk over a data file: the readers' own heads and walks, each record's
// chosen fields cut as the readers cut the one they plot, handed to the sink.
#include <numeric>

#include "base/base.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"
#include "top/batch.h"
#include "top/export.h"

namespace {

// The places of the chosen fields among the data file's names: every field in order when
// none is named.
std::vector<std::size_t> ChosenFields(const std::vector<std::string>& names,
                                      const std::vector<std::string>& wanted) {
  std::vector<std::size_t> chosen;
  if (wanted.empty()) {
    chosen.resize(names.size());
    std::iota(chosen.begin(), chosen.end(), std::size_t{0});
    return chosen;
  }
  for (const std::string& field : wanted) chosen.push_back(MatchFieldName(names, field));
  return chosen;
}

// Tells the sink the chosen fields' names and numbers.
void GiveFields(const std::vector<std::string>& names, const std::vector<std::size_t>& chosen,
                RecordSink& sink) {
  std::vector<std::string> given;
  std::vector<int> numbers;
  for (const std::size_t place : chosen) {
    given.push_back(names[place]);
    numbers.push_back(static_cast<int>(place) + 1);
  }
  sink.Fields(given, numbers);
}

void ExportReport(const std::vector<std::string>& wanted, RecordSink& sink) {
  const std::vector<ReportFieldName> fields = ReportFields();
  std::vector<std::string> names;
  for (const ReportFieldName& field : fields) names.push_back(field.name);
  const std::vector<std::size_t> chosen = ChosenFields(names, wanted);
  GiveFields(names, chosen, sink);

  // The records are the data lines below the heading that the report reader finds for the
  // listing's first field, whichever fields are written; each field's values lie in the
  // columns of its run of dashes in the dash row above them (for a field whose name is not
  // blank and stands over its dashes, as in every listing RECORDA prints, the columns the
  // reader reads when it plots that field).
  const ReportFieldName& first = fields.front();
  State.FieldName = first.name;
  ChosenReportColumn = first.column;
  const ReportHead head = OpenReport();
  std::vector<ColumnRange> ranges;
  for (const std::size_t place : chosen) {
    ranges.push_back(FieldColumnRange(head.dashRow, fields[place].column));
  }
  std::vector<std::string_view> values(chosen.size());
  const ReportEnd end = WalkReportRecords(head.title, true, [&](std::string_view line) {
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = FieldText(line, ranges[k]);
    sink.Record(values);
    return true;
  });
  Close(FileChannel, Site::ReportClose);
  // A listing that ends without its TOTAL line has had every record written.
  sink.End();
  if (end == ReportEnd::FileEnd) NotARecordaFile(Site::ReportClose);
}

void ExportDatabase(const std::vector<std::string>& wanted, RecordSink& sink) {
  const DatabaseFiles files = OpenDatabase();
  std::vector<std::string> names;
  for (const DatabaseField& field : files.fields) names.push_back(field.name);
  const std::vector<std::size_t> chosen = ChosenFields(names, wanted);
  GiveFields(names, chosen, sink);

  OpenDatabaseFiles(files);
  std::vector<std::string_view> values(chosen.size());
  WalkDatabaseRecords(files, true, [&](std::string_view record) {
    for (std::size_t k = 0; k < values.size(); ++k) {
      values[k] = RecordFieldText(record, files.fields[chosen[k]]);
    }
    sink.Record(values);
    return true;
  });
  CloseDatabaseFiles();
  sink.End();
}

}  // namespace

void ExportRecords(const std::vector<std::string>& fields, RecordSink& sink) {
  if (State.DataFileKind == DataFileKind::Database) {
    ExportDatabase(fields, sink);
  } else {
    ExportReport(fields, sink);
  }
}

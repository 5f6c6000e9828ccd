// The export: every record of a report listing or a database, as the readers read them,
// handed one at a time to whoever writes them out. Runs inside RunWithoutKeys (batch.h),
// which has set the data file; only the app calls it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Receives an export's records. The texts are code page 437, as read, blanks kept.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // The names of the fields written, in the order their values come, each with its
  // number among the data file's fields (from 1).
  virtual void Fields(const std::vector<std::string>& names, const std::vector<int>& numbers) = 0;
  // One record: the fields' texts in that order.
  virtual void Record(const std::vector<std::string_view>& values) = 0;
  // Every record has been given. It is also called for a listing that ends without its
  // TOTAL line, before the not-a-listing message ends the run.
  virtual void End() = 0;
};

// Every record of the data file: a listing's data lines in file order (its fields those
// the field chooser lists), a database's records in index order (its fields those of the
// header). `fields` (UTF-8, as typed) chooses the fields and their order as the choosers
// match a typed name; none means every field.
void ExportRecords(const std::vector<std::string>& fields, RecordSink& sink);

// Data sources: the file chooser, field selection, the report listing and database readers.
// Each fills the data series in ProgramState and returns; the top goes on from there.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "parts/data/readers.h"

// Sets DataFileBase and DataFileKind, or goes to the main menu.
void ChooseDataFile();
// Sets FieldName (and ChosenReportColumn) from the listing DataFileName names.
void ChooseReportField();
// The fields the report field chooser lists: the names cut from the heading line over the
// dash row among the first lines of the listing DataFileName (at most MaxReportFields),
// each with the column of its run of dashes. A listing without a dash row there, or
// without names over it, gives the chooser's message and the main menu.
std::vector<ReportFieldName> ReportFields();
// The series from the listing DataFileName, in FieldName's column.
void ReadReport();
// The database of DataFileBase: its header, the layout of its index, the field chooser and
// the values. OpenDatabase and ReadDatabaseValues are the same without the chooser.
void ReadDatabaseSeries();

// A database ready to be read: its files, its field table and the width of the record
// numbers of its index.
struct DatabaseFiles {
  std::string index;
  std::string data;
  std::vector<DatabaseField> fields;
  int width = 0;
};
// The header and the layout of DataFileBase's database on the data drive; a header, index
// or data file that cannot be read as one gives its message and the main menu.
DatabaseFiles OpenDatabase();
// The chosen field of every record the index points to, in index order, into the series.
void ReadDatabaseValues(const DatabaseFiles& files, const DatabaseField& field);

// Adds one value to the data series and keeps SeriesMin and SeriesMax (the first value
// read sets both).
void AddPointValue(float value);
// The file name of the data drive for a base name (its filling blanks dropped) and an
// extension with its point.
std::string DataDriveFileName(std::string_view base, std::string_view extension);

// ---- The readers' walks over every record, which the export shares ----
// The head of the listing DataFileName as the report reader finds it for FieldName (at
// ChosenReportColumn): its title, the dash row above the data area and the field's columns
// in it; channel 1 is left open at the first line of the data area.
struct ReportHead {
  std::string title;
  std::string dashRow;
  ColumnRange range;
};
ReportHead OpenReport();
// How a walk over a listing's data area ended.
enum class ReportEnd { Total, Stopped, FileEnd };
// From where channel 1 stands: every record line of the data area, in file order, goes to
// `take`, which answers whether it wants more, up to the TOTAL line; page headings, rules,
// blank lines and subtotal blocks are passed over. A file that ends first raises the
// input-past-end error at the read's site, unless `toldAtFileEnd` asks for FileEnd instead.
ReportEnd WalkReportRecords(std::string_view title, bool toldAtFileEnd,
                            const std::function<bool(std::string_view line)>& take);

// The index on channel 1 and the data file on channel 2; both closed again.
void OpenDatabaseFiles(const DatabaseFiles& files);
void CloseDatabaseFiles();
// Walks the index from its first entry: the data record of every live entry, in index
// order, goes to `take`, which answers whether it wants more; "/" entries are passed over,
// the first "\" entry ends the walk. With `endsAtFileEnd` the end of the index file ends it
// too; otherwise an entry past the end, like one whose record number is below 1, means a
// corrupted index (both files closed, the message).
void WalkDatabaseRecords(const DatabaseFiles& files, bool endsAtFileEnd,
                         const std::function<bool(std::string_view record)>& take);

// Data sources: the file chooser, field selection, the report listing and database readers.
// Each fills the data series in ProgramState and returns; the top goes on from there.
#pragma once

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

// What the batch commands (orbiplot plot, orbiplot export) share around a run without keys
// (top/batch.h): the data file named on the command line and the messages they end with
// (the file they write is hosts/output_file.h's).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "top/batch.h"

// The exit status of a data file that could not be read, plotted or exported, or an output
// file that could not be written.
inline constexpr int BatchFailed = 1;

// DATAFILE, a host path, as the data file of a run: its folder (absolute) and its DOS name.
// Nothing, with the reason in `error`, when the name is no DOS 8.3 name or names neither a
// .LST nor a .DTA file (a bad command line: exit status 2); whether the file can be read
// shows when it is read.
std::optional<BatchDataFile> DataFileOfPath(const std::string& path, std::string& error);

// Why the data file cannot be read at all ("cannot read: ..."), or empty: the program's own
// reading then says what is wrong with what it holds.
std::string UnreadableDataFile(const std::string& path);

// Whether `out` is, on the disk, one of the files a run on the data file reads: the data
// file itself or, for a database, its header or index file (by any name or link to it).
// Writing OUT over one of them would replace the data with what was read from it.
bool IsReadByTheRun(const std::string& out, const BatchDataFile& file);

// Says "orbiplot: FILE: WORDS" on standard error; BatchFailed.
int SayBatchFailure(const std::string& file, std::string_view words);
// The same for a run on the data file at `path` (as given) that failed: named is the file
// the failure is about (the data file, or another file of its folder that the run could
// not read), and the line that follows its words comes after, when it has one.
int SayBatchFailure(const std::string& path, const BatchFailure& failure);

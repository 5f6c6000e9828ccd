// What the batch commands (orbiplot plot, orbiplot export) share around a run without keys
// (top/batch.h): the data file named on the command line, the file they write and the
// messages they end with.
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
// The same for a run that failed, with the line that follows its words, when it has one.
int SayBatchFailure(const std::string& file, const BatchFailure& failure);

// The output of a batch command: OUT, written under a scratch name of its own beside it
// (".orbiplot-scratch-" and six characters, in OUT's folder) and renamed over OUT only by
// Commit, so that a failed or interrupted run leaves no OUT and an old OUT stands whole
// until the new one replaces it (SIGINT, SIGTERM, SIGHUP or SIGQUIT meanwhile removes the
// scratch file, then ends the run as the signal does); or standard output. An OUT that is
// a named pipe or a device (/dev/null, /dev/stdout) is written as it is. Writes are
// gathered in a buffer of 64 KB, so that small pieces cost little.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // a scratch file not committed is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens OUT, or standard output when `path` is empty or "-". False with the reason in
  // `error` ("cannot write: <the system's reason>").
  bool Open(const std::string& path, std::string& error);
  // False once a write has failed (the reason kept for Commit, which then fails).
  bool Write(std::string_view bytes);
  // Writes what is gathered, makes it durable and puts the file in place of OUT. False
  // with the reason in `error`; the scratch file is then removed and OUT left as it was.
  bool Commit(std::string& error);

 private:
  bool Flush();
  void Abandon();

  int fd_ = -1;
  bool ownsFd_ = false;  // a file of its own (not standard output)
  std::string target_;   // OUT; empty for standard output
  std::string scratch_;  // the scratch file's path; empty when OUT is written as it is
  std::string buffer_;
  int writeError_ = 0;  // the system's error number of the first failed write
};

// Writes `bytes` whole to OUT as OutputFile does. False with the reason in `error`.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);

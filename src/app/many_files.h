// orbiplot plot and orbiplot export over many data files into one folder (--out-dir DIR):
// the data files named (every positional name, and the lines of --files-from), each one's
// output DIR/NAME.EXT (NAME its file name without the extension, as it is spelt), and their
// runs, --jobs at a time in worker processes forked from this one (app/worker_pool.h). Each
// file's run is the one-file form's, to that output: the same bytes, the same words.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/options.h"
#include "top/batch.h"

// One file's run of the command's one-file form: the data file at `path` (as named) to the
// output file `out`, its messages said on standard error; its exit status.
using FileRun =
    std::function<int(const std::string& path, const BatchDataFile& file, const std::string& out)>;

// The most --jobs takes, and a --files-from list's largest size.
inline constexpr int MaxJobs = 256;
inline constexpr std::size_t MaxFileListBytes = std::size_t{64} << 20;

// Reads the data files, --out-dir and --jobs of the command line, makes DIR where it is
// missing, and runs `run` for each data file to DIR/NAME.`extension`. The exit status: 2 for
// a bad command line (a data file's name, two data files of one NAME in any letter case,
// --jobs, a --files-from list that cannot be read), 1 when DIR cannot be made or any file
// failed, 0 when every file was done. A signal that ends the run ends the workers, then
// this process, by that signal.
int RunManyFiles(Command command, const ParsedArgs& parsed, std::string_view extension,
                 const FileRun& run);

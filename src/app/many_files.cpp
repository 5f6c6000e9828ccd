#include "app/many_files.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "app/batch_output.h"
#include "app/file_commands.h"
#include "app/progress_line.h"
#include "app/read_file.h"
#include "app/worker_pool.h"

namespace fs = std::filesystem;

namespace {

// A data file of the run: as named, as the run takes it, and its output.
struct NamedFile {
  std::string path;
  BatchDataFile file;
  std::string out;
};

// --jobs N, else the processors this process may use; 0 for a value that is none.
int ReadJobs(const ParsedArgs& parsed) {
  const std::optional<std::string> given = parsed.Value("--jobs");
  if (!given) return std::min(UsableProcessors(), MaxJobs);
  if (given->empty() || given->size() > 3 ||
      given->find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  const int jobs = std::stoi(*given);
  return jobs >= 1 && jobs <= MaxJobs ? jobs : 0;
}

// The paths of a --files-from list, one a line (a line end of CR LF as well; empty lines
// name nothing); false with the refusal in `error`.
bool ReadFileList(const std::string& source, std::vector<std::string>& paths, std::string& error) {
  std::vector<std::uint8_t> bytes;
  const bool standardInput = source == "-";
  const FileRead read = standardInput ? ReadStandardInput(bytes, MaxFileListBytes)
                                      : ReadWholeFile(source, bytes, MaxFileListBytes);
  if (read.fault != FileRead::Fault::None) {
    error = ReadRefusal(
        read, standardInput ? "the file list from standard input" : "the file list " + source,
        MaxFileListBytes);
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) paths.emplace_back(line);
    start = end + 1;
  }
  return true;
}

// The data file's name without its extension, as it is spelt.
std::string Stem(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  return name.substr(0, name.rfind('.'));
}

// The refusal of the first two data files whose outputs would have one name in any letter
// case (as the data files' DOS names are matched), or empty.
std::string SameOutputs(const std::vector<NamedFile>& files) {
  std::unordered_map<std::string, std::size_t> first;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& base = files[i].file.base;
    const auto [at, isNew] = first.emplace(base.substr(0, base.find_last_not_of(' ') + 1), i);
    if (isNew) continue;
    const NamedFile& earlier = files[at->second];
    std::string refusal =
        earlier.path + " and " + files[i].path + " would both be written as " + earlier.out;
    if (files[i].out != earlier.out) refusal += " (" + files[i].out + " in other letters)";
    return refusal;
  }
  return "";
}

// Makes the folder, and those it is in, where missing; false with the reason in `error`.
bool MakeFolder(const std::string& folder, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  if (!fs::exists(folder, ec)) fs::create_directories(folder, ec);
  std::error_code made;
  if (fs::is_directory(folder, made)) return true;
  error = ec ? ec.message() : "it is not a folder";
  return false;
}

// Runs every file, --jobs at a time, saying each one's messages in the order of the files
// whatever order they end in; the exit status.
int RunAll(const std::vector<NamedFile>& files, int jobs, const FileRun& run,
           const std::string& folder) {
  ProgressLine progress(files.size(), ProgressLine::OnTerminal());
  std::map<std::size_t, TaskOutcome> unsaid;
  std::size_t nextToSay = 0;
  std::size_t done = 0;
  std::size_t failed = 0;
  const auto finished = [&](std::size_t i, const TaskOutcome& outcome) {
    ++done;
    failed += outcome.status != 0;
    unsaid.emplace(i, outcome);
    std::string said;
    for (auto it = unsaid.find(nextToSay); it != unsaid.end(); it = unsaid.find(++nextToSay)) {
      said += it->second.said;
      if (!it->second.lost.empty()) {
        said += "orbiplot: " + files[it->first].path + ": " + it->second.lost + "\n";
      }
      unsaid.erase(it);
    }
    progress.Report(done, failed, said);
  };
  progress.Report(0, 0);
  const int workers =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), files.size()));
  const std::optional<int> signal = RunInWorkers(
      files.size(), workers,
      [&](std::size_t i) { return run(files[i].path, files[i].file, files[i].out); }, finished);
  if (signal) {
    progress.Break();
    EndBySignal(*signal);
  }
  progress.End(folder);
  return failed > 0 ? BatchFailed : 0;
}

}  // namespace

int RunManyFiles(Command command, const ParsedArgs& parsed, std::string_view extension,
                 const FileRun& run) {
  const std::string folder = parsed.Value("--out-dir").value_or("");
  if (folder.empty()) return RefuseCommand(command, "--out-dir names no folder");
  const int jobs = ReadJobs(parsed);
  if (jobs == 0) {
    return RefuseCommand(command,
                         "--jobs takes a whole number from 1 to " + std::to_string(MaxJobs));
  }
  std::vector<std::string> paths = parsed.names;
  if (const std::optional<std::string> list = parsed.Value("--files-from")) {
    std::string error;
    if (list->empty()) return RefuseCommand(command, "--files-from names no file");
    if (!ReadFileList(*list, paths, error)) return RefuseCommand(command, error);
  } else if (paths.empty()) {
    return RefuseCommand(command, "needs the data files (or --files-from FILE)");
  }
  std::vector<NamedFile> files;
  files.reserve(paths.size());
  for (std::string& path : paths) {
    std::string error;
    std::optional<BatchDataFile> file = DataFileOfPath(path, error);
    if (!file) return RefuseCommand(command, path + ": " + error);
    std::string out = (fs::path(folder) / (Stem(path) + "." + std::string(extension))).string();
    files.push_back(NamedFile{std::move(path), std::move(*file), std::move(out)});
  }
  if (std::string refusal = SameOutputs(files); !refusal.empty()) {
    return RefuseCommand(command, refusal);
  }
  if (std::string error; !MakeFolder(folder, error)) {
    return SayBatchFailure(folder, "cannot write: " + error);
  }
  if (files.empty()) return 0;
  return RunAll(files, jobs, run, folder);
}

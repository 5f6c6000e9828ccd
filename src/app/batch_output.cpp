#include "app/batch_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

std::optional<BatchDataFile> DataFileOfPath(const std::string& path, std::string& error) {
  const fs::path given(path);
  std::error_code ec;
  fs::path absolute = fs::absolute(given, ec);
  if (ec) absolute = given;
  const std::string name = given.filename().string();
  // The folder as the system finds it: a ".." after a link leads where the link leads, so
  // the path is not tidied by its text.
  std::string folder = absolute.parent_path().string();
  if (folder.empty()) folder = ".";
  return BatchDataFileOf(folder, name, error);
}

namespace {
// The file the drive would open for the path: the path itself, else the file of its folder
// whose name is the same DOS name in other letters (the drive matches names so); the path
// when there is none.
std::string FileOnTheDrive(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 || errno != ENOENT) return path;
  const fs::path given(path);
  const std::optional<std::string> dos = DosFormOfHostName(given.filename().string());
  std::error_code ec;
  const fs::path folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (dos && DosFormOfHostName(it->path().filename().string()) == dos) {
      return it->path().string();
    }
  }
  return path;
}
}  // namespace

std::string UnreadableDataFile(const std::string& path) {
  const std::string file = FileOnTheDrive(path);
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || ::access(file.c_str(), R_OK) != 0) {
    return std::string("cannot read: ") + std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return "cannot read: it is a folder";
  return "";
}

bool IsReadByTheRun(const std::string& out, const BatchDataFile& file) {
  struct stat outInfo {};
  if (::stat(out.c_str(), &outInfo) != 0) return false;
  std::string base = file.base;
  base.erase(base.find_last_not_of(' ') + 1);
  const bool database = file.kind == DataFileKind::Database;
  std::error_code ec;
  for (fs::directory_iterator it(file.folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<std::string> dos = DosFormOfHostName(it->path().filename().string());
    const bool read = dos && (*dos == base + (database ? ".DTA" : ".LST") ||
                              (database && (*dos == base + ".HDR" || *dos == base + ".INX")));
    struct stat info {};
    if (read && ::stat(it->path().c_str(), &info) == 0 && info.st_dev == outInfo.st_dev &&
        info.st_ino == outInfo.st_ino) {
      return true;
    }
  }
  return false;
}

int SayBatchFailure(const std::string& file, std::string_view words) {
  std::cerr << "orbiplot: " << file << ": " << words << '\n';
  return BatchFailed;
}

int SayBatchFailure(const std::string& path, const BatchFailure& failure) {
  SayBatchFailure(failure.file.empty() ? path : (fs::path(path).parent_path() / failure.file).string(),
                  failure.words);
  if (!failure.then.empty()) std::cerr << failure.then << '\n';
  return BatchFailed;
}

#include "app/batch_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BufferBytes = 1 << 16;
constexpr int StandardOutput = 1;

std::string CannotWrite(int error) {
  return std::string("cannot write: ") + std::strerror(error);
}

// The scratch file being written, removed when a signal ends the run before it is renamed:
// an interrupted run leaves neither OUT nor its scratch file.
char pendingScratch[4096];
volatile std::sig_atomic_t scratchPending = 0;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RemoveScratchAndEnd(int signal) {
  if (scratchPending != 0) ::unlink(pendingScratch);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Takes over the ending signals whose action is still the default one (a signal the
// caller ignores, as nohup does SIGHUP, stays ignored), once.
void CatchEndingSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (const int signal : EndingSignals) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) continue;
    action.sa_handler = RemoveScratchAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(signal, &action, nullptr);
  }
}

void SetPendingScratch(const std::string& path) {
  scratchPending = 0;
  if (path.empty() || path.size() >= sizeof pendingScratch) return;
  CatchEndingSignals();
  std::memcpy(pendingScratch, path.c_str(), path.size() + 1);
  scratchPending = 1;
}

// The mode a new file gets from the process's umask, as open(2) would give it.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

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

int SayBatchFailure(const std::string& file, const BatchFailure& failure) {
  SayBatchFailure(file, failure.words);
  if (!failure.then.empty()) std::cerr << failure.then << '\n';
  return BatchFailed;
}

OutputFile::~OutputFile() {
  Abandon();
}

bool OutputFile::Open(const std::string& path, std::string& error) {
  Abandon();
  if (path.empty() || path == "-") {
    fd_ = StandardOutput;
    return true;
  }
  target_ = path;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = "cannot write: it is a folder";
      return false;
    }
    // A pipe or a device takes the bytes as they come: there is nothing to rename over.
    if (!S_ISREG(info.st_mode)) {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) {
        error = CannotWrite(errno);
        return false;
      }
      ownsFd_ = true;
      return true;
    }
  }
  std::string folder = fs::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  std::string scratch = folder + "/.orbiplot-scratch-XXXXXX";
  fd_ = ::mkostemp(scratch.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = CannotWrite(errno);
    return false;
  }
  ownsFd_ = true;
  scratch_ = scratch;
  SetPendingScratch(scratch_);
  if (::fchmod(fd_, NewFileMode()) != 0) {
    error = CannotWrite(errno);
    Abandon();
    return false;
  }
  return true;
}

bool OutputFile::Write(std::string_view bytes) {
  if (writeError_ != 0 || fd_ < 0) return false;
  buffer_.append(bytes);
  return buffer_.size() < BufferBytes || Flush();
}

bool OutputFile::Flush() {
  std::size_t done = 0;
  while (writeError_ == 0 && done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return writeError_ == 0;
}

bool OutputFile::Commit(std::string& error) {
  if (fd_ < 0) {
    error = "no output file is open";
    return false;
  }
  Flush();
  // What the disk has taken is made durable before the name points to it.
  if (writeError_ == 0 && !scratch_.empty() && ::fsync(fd_) != 0) writeError_ = errno;
  if (ownsFd_) {
    if (::close(fd_) != 0 && writeError_ == 0) writeError_ = errno;
    ownsFd_ = false;
  }
  fd_ = -1;
  if (writeError_ == 0 && !scratch_.empty() &&
      std::rename(scratch_.c_str(), target_.c_str()) != 0) {
    writeError_ = errno;
  }
  if (writeError_ != 0) {
    error = CannotWrite(writeError_);
    Abandon();
    return false;
  }
  scratchPending = 0;
  scratch_.clear();
  return true;
}

void OutputFile::Abandon() {
  if (ownsFd_) ::close(fd_);
  ownsFd_ = false;
  fd_ = -1;
  if (!scratch_.empty()) ::unlink(scratch_.c_str());
  scratchPending = 0;
  scratch_.clear();
  target_.clear();
  buffer_.clear();
  writeError_ = 0;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
  OutputFile out;
  if (!out.Open(path, error)) return false;
  out.Write(bytes);
  return out.Commit(error);
}

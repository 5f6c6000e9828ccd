#include "hosts/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "hosts/end_signals.h"
#include "platform/host_folders.h"

namespace {

constexpr std::size_t BufferBytes = 1 << 16;
constexpr int StandardOutput = 1;
constexpr int NameAttempts = 100;
constexpr int LinkHops = 40;  // as many links as the system follows on one path

bool namedScratchOnly = false;

std::string Reason(int error) {
  return std::strerror(error);
}

// ---- The scratch files a signal removes ----

// The named scratch files of this process still under way, in slots a signal's handler can
// read: a path, and the process it belongs to (a child forked off inherits the slots, and
// must not remove its parent's files).
constexpr int PendingSlots = 32;
struct PendingScratch {
  volatile std::sig_atomic_t used = 0;
  pid_t owner = 0;
  char path[PATH_MAX] = {};
};
PendingScratch pending[PendingSlots];

void RemovePendingAndEnd(int signal) {
  const pid_t self = ::getpid();
  for (PendingScratch& slot : pending) {
    if (slot.used != 0 && slot.owner == self) ::unlink(slot.path);
  }
  // The run ends as the signal would have ended it.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

// Takes over, once, every signal that would end the process while its action is still the
// default one (a signal the caller ignores, as nohup does SIGHUP, stays ignored; a
// sanitizer's crash handler stays in place).
void CatchEndingSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  std::vector<int> signals(EndSignals().begin(), EndSignals().end());
  signals.push_back(SIGPIPE);
  signals.insert(signals.end(), CrashSignals().begin(), CrashSignals().end());
  struct sigaction action {};
  action.sa_handler = RemovePendingAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int signal : EndSignals()) sigaddset(&action.sa_mask, signal);
  // Each action is set and the one it replaces read in one call, and put back where it was
  // not the default; the signals wait meanwhile, so that none meets the action in between.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  for (const int signal : signals) {
    struct sigaction was {};
    if (::sigaction(signal, &action, &was) == 0 && was.sa_handler != SIG_DFL) {
      ::sigaction(signal, &was, nullptr);
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Puts a path among those a signal removes; the slot, or -1 when none is free (or the path
// too long for one), and then a signal leaves the file.
int AddPending(const std::string& path) {
  CatchEndingSignals();
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < PendingSlots; ++i) {
    PendingScratch& slot = pending[i];
    if (slot.used != 0) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.owner = ::getpid();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return i;
  }
  return -1;
}

void DropPending(int& slot) {
  if (slot >= 0) pending[slot].used = 0;
  slot = -1;
}

// ---- Names ----

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Whether `folder` is /proc/PID/fd (or a thread's) of this process.
bool IsOwnDescriptorFolder(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return false;
  const std::string path = real;
  std::free(real);
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
  if (!path.starts_with(own)) return false;
  const std::string rest = path.substr(own.size());
  return rest == "fd" || (rest.starts_with("task/") && rest.ends_with("/fd"));
}

// The descriptor of this process that the path names through /proc (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1), following the links on the way; -1 when it names none.
int DescriptorNamed(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < LinkHops; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return -1;
    const std::string folder = FolderOf(current);
    if (IsOwnDescriptorFolder(folder)) {
      const std::string number = std::filesystem::path(current).filename().string();
      if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
          number.size() > 9) {
        return -1;
      }
      return std::atoi(number.c_str());
    }
    char target[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
    if (length <= 0) return -1;
    const std::string link(target, static_cast<std::size_t>(length));
    current = link.front() == '/' ? link : HostPath(folder, link);
  }
  return -1;
}

// The scratch files that runs killed long ago left in the folder, removed once a process.
void RemoveStaleScratchOnce(const std::string& folder) {
  static std::set<std::string> swept;
  if (!swept.insert(folder).second) return;
  HostFolderBacking host;
  std::vector<std::string> names;
  if (host.ListFiles(folder, names) == HostError::None) host.RemoveStaleScratch(folder, names);
}

// Whether a scratch file without a name can be given one later: through /proc/self/fd, or
// with the power to link any open file. Asked once a process.
bool CanNameAnonymousFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
  return can;
}

}  // namespace

void UseNamedScratchFiles(bool named) {
  namedScratchOnly = named;
}

OutputFile::~OutputFile() {
  Abandon();
}

void OutputFile::OpenStandardOutput() {
  Abandon();
  fd_ = StandardOutput;
}

bool OutputFile::Open(const std::string& path, std::string& error, OutputDurability durability) {
  Abandon();
  durability_ = durability;
  if (path.empty()) {
    error = Reason(ENOENT);
    return false;
  }
  // What stands at OUT: a link is followed, unless it names a descriptor of this process.
  struct stat info {};
  bool there = ::lstat(path.c_str(), &info) == 0;
  if (there && S_ISLNK(info.st_mode)) {
    if (const int named = DescriptorNamed(path); named >= 0) {
      return WriteThrough(::fcntl(named, F_DUPFD_CLOEXEC, 0), error);
    }
    there = ::stat(path.c_str(), &info) == 0;
  }
  if (there) {
    if (S_ISDIR(info.st_mode)) {
      error = "it is a folder";
      return false;
    }
    // A pipe or a device takes the bytes as they come.
    if (!S_ISREG(info.st_mode)) {
      return WriteThrough(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY), error);
    }
  }
  target_ = path;
  folder_ = FolderOf(path);
  if (!OpenScratch(error)) {
    Abandon();
    return false;
  }
  return true;
}

// The bytes go to a descriptor of its own as they are (-1: it could not be had, errno says
// why).
bool OutputFile::WriteThrough(int fd, std::string& error) {
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  fd_ = fd;
  ownsFd_ = true;
  return true;
}

// A scratch file in OUT's folder: without a name where the file system makes one so, else
// under a new hidden name.
bool OutputFile::OpenScratch(std::string& error) {
  CatchEndingSignals();
  if (!namedScratchOnly && CanNameAnonymousFiles()) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      ownsFd_ = true;
      anonymous_ = true;
      return true;
    }
    // Only a file system (or a system) without such files leads on to a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      error = Reason(errno);
      return false;
    }
  }
  RemoveStaleScratchOnce(folder_);
  int failure = 0;
  if (!UnderNewScratchName(
          [&](const std::string& scratch) {
            fd_ = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         0666);
            return fd_ >= 0;
          },
          failure)) {
    error = Reason(failure);
    return false;
  }
  ownsFd_ = true;
  return true;
}

// Gives the whole scratch file without a name a new hidden name beside OUT, for the rename.
bool OutputFile::NameScratch() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  anonymous_ = false;
  return UnderNewScratchName(
      [&](const std::string& scratch) {
        return ::linkat(fd_, "", AT_FDCWD, scratch.c_str(), AT_EMPTY_PATH) == 0 ||
               ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, scratch.c_str(), AT_SYMLINK_FOLLOW) == 0;
      },
      writeError_);
}

// Makes a file under a new scratch name beside OUT (`make` false: not made, errno says
// why), another name while the one tried is taken. The name is put among those a signal
// removes before the file is made, so that no moment passes with a file a signal would
// leave. False with the system's error in `error`.
bool OutputFile::UnderNewScratchName(const std::function<bool(const std::string&)>& make,
                                     int& error) {
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    const std::string scratch = HostPath(folder_, NewScratchName());
    pending_ = AddPending(scratch);
    if (make(scratch)) {
      scratch_ = scratch;
      return true;
    }
    error = errno;
    DropPending(pending_);
    if (error != EEXIST) return false;
  }
  error = EEXIST;
  return false;
}

bool OutputFile::Write(std::string_view bytes) {
  if (writeError_ != 0 || fd_ < 0) return false;
  buffer_.append(bytes);
  return buffer_.size() < BufferBytes || Flush();
}

std::string OutputFile::WriteFailure() const {
  return writeError_ == 0 ? std::string() : Reason(writeError_);
}

bool OutputFile::Flush() {
  if (writeError_ == 0) writeError_ = WriteAll(fd_, buffer_);
  buffer_.clear();
  return writeError_ == 0;
}

bool OutputFile::Commit(std::string& error) {
  if (fd_ < 0) {
    error = "no output file is open";
    return false;
  }
  Flush();
  const bool replaces = !target_.empty();
  // What the disk has taken is made durable before the name points to it.
  if (writeError_ == 0 && replaces && durability_ == OutputDurability::Durable &&
      ::fsync(fd_) != 0) {
    writeError_ = errno;
  }
  if (writeError_ == 0 && anonymous_) NameScratch();
  if (ownsFd_) {
    if (::close(fd_) != 0 && writeError_ == 0) writeError_ = errno;
    ownsFd_ = false;
  }
  fd_ = -1;
  if (writeError_ == 0 && replaces && ::rename(scratch_.c_str(), target_.c_str()) != 0) {
    writeError_ = errno;
  }
  if (writeError_ != 0) {
    error = Reason(writeError_);
    Abandon();
    return false;
  }
  DropPending(pending_);
  scratch_.clear();
  Abandon();
  return true;
}

void OutputFile::Abandon() {
  if (ownsFd_) ::close(fd_);
  ownsFd_ = false;
  fd_ = -1;
  anonymous_ = false;
  if (!scratch_.empty()) ::unlink(scratch_.c_str());
  DropPending(pending_);
  scratch_.clear();
  target_.clear();
  folder_.clear();
  buffer_.clear();
  writeError_ = 0;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error,
                     OutputDurability durability) {
  OutputFile out;
  if (!out.Open(path, error, durability)) return false;
  out.Write(bytes);
  return out.Commit(error);
}

// The drives' folders on the host, through POSIX calls.
#include "platform/host_folders.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/folder_stamp.h"

namespace {

// A scratch file untouched for this long belongs to no run that is still going.
constexpr std::time_t StaleAfterSeconds = 24 * 60 * 60;
// How long a lock is waited for: its holders keep it only for a few file operations.
constexpr auto LockPatience = std::chrono::seconds(10);
constexpr auto LockPoll = std::chrono::milliseconds(2);
constexpr int ScratchAttempts = 1000;

int lastHostErrno = 0;

}  // namespace

std::string HostPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int LastHostErrno() {
  return lastHostErrno;
}

void ForgetHostErrno() {
  lastHostErrno = 0;
}

namespace {

std::string FolderPath(const std::string& folder) {
  return folder.empty() ? "." : folder;
}

HostError FromErrno(int e) {
  lastHostErrno = e;
  switch (e) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return HostError::NotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return HostError::NoSpace;
    case EROFS:
      return HostError::ReadOnly;
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
      return HostError::IsFolder;
    default:
      return HostError::Other;
  }
}

// Access refused: for a change that is a read-only disk, for a read an unreadable one.
HostError ChangeErrno(int e) {
  lastHostErrno = e;
  return e == EACCES || e == EPERM ? HostError::ReadOnly : FromErrno(e);
}
HostError ReadErrno(int e) {
  lastHostErrno = e;
  return e == EACCES || e == EPERM ? HostError::Unreadable : FromErrno(e);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closing can report a write the system held back; it counts as part of the write.
  int Close() {
    const int r = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return r;
  }
  // Hands the descriptor on to a new owner.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Up to `length` bytes of the open file from `offset`, fewer at its end.
HostError ReadFrom(int fd, std::uint64_t offset, std::size_t length, std::string& bytes) {
  bytes.resize(length);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n =
        ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      bytes.clear();
      return ReadErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return HostError::None;
}

class HostReadHandle : public ReadHandle {
 public:
  HostReadHandle(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  HostError ReadAt(std::uint64_t offset, std::size_t length, std::string& bytes) override {
    // No more room than the file had left when it was opened: a piece of a small file
    // stays small.
    length = static_cast<std::size_t>(
        std::min<std::uint64_t>(length, size_ > offset ? size_ - offset : 0));
    return ReadFrom(fd_.get(), offset, length, bytes);
  }

 private:
  Descriptor fd_;
  std::uint64_t size_;
};

class HostWriteHandle : public WriteHandle {
 public:
  explicit HostWriteHandle(int fd) : fd_(fd) {}
  HostError Write(std::string_view bytes) override {
    const int error = WriteAll(fd_.get(), bytes);
    return error == 0 ? HostError::None : ChangeErrno(error);
  }
  HostError Finish() override { return fd_.Close() == 0 ? HostError::None : ChangeErrno(errno); }

 private:
  Descriptor fd_;
};

class HostFolderLock : public FolderLock {
 public:
  explicit HostFolderLock(int fd) : fd_(fd) {}

 private:
  Descriptor fd_;  // closing it lets the lock go
};

}  // namespace

HostError HostFolderBacking::CheckFolder(const std::string& folder) {
  const std::string path = FolderPath(folder);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ReadErrno(errno);
  if (!S_ISDIR(st.st_mode)) return HostError::NotFound;
  if (::access(path.c_str(), R_OK | X_OK) != 0) {
    return errno == EACCES ? HostError::Unreadable : FromErrno(errno);
  }
  return HostError::None;
}

namespace {

// The folder's plain files, links to plain files among them; `linked` tells whether any
// name had to be followed (a link, or an entry whose kind the folder does not give).
HostError ListPlainFiles(const std::string& folder, std::vector<std::string>& names,
                         bool& linked) {
  names.clear();
  linked = false;
  DIR* dir = ::opendir(FolderPath(folder).c_str());
  if (dir == nullptr) return ReadErrno(errno);
  // Room for about as many names as the folder's size allows (an entry takes 16 bytes or
  // more), so that a crowded folder's names are not moved again and again as they come.
  if (struct stat st {}; ::fstat(::dirfd(dir), &st) == 0 && st.st_size > 0) {
    names.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size) / 24, 1 << 20));
  }
  while (const dirent* entry = ::readdir(dir)) {
    bool plain = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      linked = true;
      struct stat st {};
      plain = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (plain) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return HostError::None;
}

}  // namespace

HostError HostFolderBacking::ListFiles(const std::string& folder, std::vector<std::string>& names) {
  bool linked = false;
  return ListPlainFiles(folder, names, linked);
}

HostError HostFolderBacking::ListFilesStamped(const std::string& folder,
                                              std::vector<std::string>& names,
                                              std::unique_ptr<FolderStamp>& stamp) {
  stamp = StampHostFolder(FolderPath(folder));
  bool linked = false;
  const HostError e = ListPlainFiles(folder, names, linked);
  if (e != HostError::None || linked) stamp.reset();
  return e;
}

// Replacing a file by a rename makes the file system write the new file out at once and
// free the old one's blocks: for the same bytes (a picture saved again unchanged) that is
// all cost and no gain, so the file is kept and only its time set.
bool HostFolderBacking::HoldsAlready(const std::string& folder, const std::string& name,
                                     std::string_view bytes) {
  if (::access(FolderPath(folder).c_str(), W_OK | X_OK) != 0) return false;
  Descriptor fd(::open(HostPath(folder, name).c_str(),
                       O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  if (fd.get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      st.st_size != static_cast<off_t>(bytes.size())) {
    return false;
  }
  // One byte more than expected is asked for, so that a file grown since is told apart.
  std::string held;
  if (ReadFrom(fd.get(), 0, bytes.size() + 1, held) != HostError::None || held != bytes) {
    return false;
  }
  return ::futimens(fd.get(), nullptr) == 0;
}

HostError HostFolderBacking::Inspect(const std::string& folder, const std::string& name) {
  struct stat st {};
  if (::stat(HostPath(folder, name).c_str(), &st) != 0) return ReadErrno(errno);
  return S_ISREG(st.st_mode) ? HostError::None : HostError::IsFolder;
}

HostError HostFolderBacking::OpenRead(const std::string& folder, const std::string& name,
                                      std::unique_ptr<ReadHandle>& handle) {
  handle.reset();
  // Not blocking: a FIFO or a device planted under the name must not hang the open.
  Descriptor fd(
      ::open(HostPath(folder, name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return ReadErrno(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return ReadErrno(errno);
  if (!S_ISREG(st.st_mode)) return HostError::IsFolder;
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
  handle = std::make_unique<HostReadHandle>(fd.Release(), size);
  return HostError::None;
}

HostError HostFolderBacking::CreateScratch(const std::string& folder, std::string& name,
                                           std::unique_ptr<WriteHandle>& handle) {
  handle.reset();
  for (int attempt = 0; attempt < ScratchAttempts; ++attempt) {
    name = NewScratchName();
    // Exclusive: never an existing file, never through a link.
    const int fd = ::open(HostPath(folder, name).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      handle = std::make_unique<HostWriteHandle>(fd);
      return HostError::None;
    }
    if (errno != EEXIST) return ChangeErrno(errno);
  }
  return HostError::Other;
}

HostError HostFolderBacking::Rename(const std::string& folder, const std::string& from,
                                    const std::string& to) {
  if (::rename(HostPath(folder, from).c_str(), HostPath(folder, to).c_str()) != 0) {
    return ChangeErrno(errno);
  }
  return HostError::None;
}

HostError HostFolderBacking::Remove(const std::string& folder, const std::string& name) {
  if (::unlink(HostPath(folder, name).c_str()) != 0) return ChangeErrno(errno);
  return HostError::None;
}

HostError HostFolderBacking::LockFolder(const std::string& folder,
                                        std::unique_ptr<FolderLock>& lock) {
  lock.reset();
  Descriptor fd(::open(FolderPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return ReadErrno(errno);
  const auto giveUp = std::chrono::steady_clock::now() + LockPatience;
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() > giveUp) {
      return HostError::Other;
    }
    std::this_thread::sleep_for(LockPoll);
  }
  lock = std::make_unique<HostFolderLock>(fd.Release());
  return HostError::None;
}

void HostFolderBacking::RemoveStaleScratch(const std::string& folder,
                                           const std::vector<std::string>& names) {
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : names) {
    if (!IsScratchName(name)) continue;
    struct stat st {};
    const std::string path = HostPath(folder, name);
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        now - st.st_mtime > StaleAfterSeconds) {
      (void)::unlink(path.c_str());
    }
  }
}

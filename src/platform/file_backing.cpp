// The two file backings: the host's folders through POSIX calls, and a store in memory.
#include "platform/file_backing.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

HostError FileBacking::ReadWhole(const std::string& folder, const std::string& name,
                                 std::string& bytes) {
  bytes.clear();
  constexpr std::size_t Piece = 1 << 16;
  for (;;) {
    std::string piece;
    const HostError e = ReadRange(folder, name, bytes.size(), Piece, piece);
    if (e != HostError::None) return e;
    bytes += piece;
    if (piece.size() < Piece) return HostError::None;
  }
}

// ---- The host's folders ----

namespace {

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

HostError FromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return HostError::NotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return HostError::NoSpace;
    case EROFS:
      return HostError::ReadOnly;
    case EISDIR:
      return HostError::IsFolder;
    default:
      return HostError::Other;
  }
}

// Access refused: for a change that is a read-only disk, for a read an unreadable one.
HostError ChangeErrno(int e) {
  return e == EACCES || e == EPERM ? HostError::ReadOnly : FromErrno(e);
}
HostError ReadErrno(int e) {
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
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

HostError WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ChangeErrno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return HostError::None;
}

HostError PlainFileCheck(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ReadErrno(errno);
  return S_ISREG(st.st_mode) ? HostError::None : HostError::IsFolder;
}

}  // namespace

HostError HostFolderBacking::CheckFolder(const std::string& folder) {
  const std::string path = folder.empty() ? "." : folder;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ReadErrno(errno);
  if (!S_ISDIR(st.st_mode)) return HostError::NotFound;
  if (::access(path.c_str(), R_OK | X_OK) != 0) return HostError::Unreadable;
  return HostError::None;
}

HostError HostFolderBacking::ListFiles(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  const std::string path = folder.empty() ? "." : folder;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return ReadErrno(errno);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool plain = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st {};
      plain = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (plain) names.push_back(name);
  }
  ::closedir(dir);
  return HostError::None;
}

HostError HostFolderBacking::ReadRange(const std::string& folder, const std::string& name,
                                       std::uint64_t offset, std::size_t length,
                                       std::string& bytes) {
  bytes.clear();
  const std::string path = Join(folder, name);
  if (const HostError e = PlainFileCheck(path); e != HostError::None) return e;
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return ReadErrno(errno);
  // No more room than the file has left: a piece of a small file stays small.
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    length = static_cast<std::size_t>(
        std::min<std::uint64_t>(length, size > offset ? size - offset : 0));
  }
  bytes.resize(length);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n =
        ::pread(fd.get(), bytes.data() + done, length - done, static_cast<off_t>(offset + done));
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

HostError HostFolderBacking::WriteFile(const std::string& folder, const std::string& name,
                                       const std::string& bytes) {
  const std::string path = Join(folder, name);
  // An existing file is written over in place and then cut to the new length: emptying it
  // first would have the file system free its blocks and find new ones (and, on some,
  // write the file out at once when it is closed), for a file that is mostly rewritten
  // with as many bytes as it had.
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  if (fd.get() < 0) return ChangeErrno(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return ChangeErrno(errno);
  if (const HostError e = WriteAll(fd.get(), bytes); e != HostError::None) return e;
  const auto length = static_cast<off_t>(bytes.size());
  if (st.st_size > length && ::ftruncate(fd.get(), length) != 0) return ChangeErrno(errno);
  return fd.Close() == 0 ? HostError::None : ChangeErrno(errno);
}

HostError HostFolderBacking::AppendFile(const std::string& folder, const std::string& name,
                                        const std::string& bytes) {
  const std::string path = Join(folder, name);
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (fd.get() < 0) return ChangeErrno(errno);
  if (const HostError e = WriteAll(fd.get(), bytes); e != HostError::None) return e;
  return fd.Close() == 0 ? HostError::None : ChangeErrno(errno);
}

HostError HostFolderBacking::Rename(const std::string& folder, const std::string& from,
                                    const std::string& to) {
  if (::rename(Join(folder, from).c_str(), Join(folder, to).c_str()) != 0) {
    return ChangeErrno(errno);
  }
  return HostError::None;
}

HostError HostFolderBacking::Remove(const std::string& folder, const std::string& name) {
  if (::unlink(Join(folder, name).c_str()) != 0) return ChangeErrno(errno);
  return HostError::None;
}

// ---- Memory ----

void MemoryBacking::AddFolder(const std::string& folder) {
  folders_[folder];
}

void MemoryBacking::AddSubfolder(const std::string& folder, const std::string& name) {
  folders_[folder].subfolders.insert(name);
}

void MemoryBacking::SetFile(const std::string& folder, const std::string& name, std::string bytes) {
  folders_[folder].files[name] = std::move(bytes);
}

bool MemoryBacking::HasFile(const std::string& folder, const std::string& name) const {
  const auto f = folders_.find(folder);
  return f != folders_.end() && f->second.files.count(name) != 0;
}

std::string MemoryBacking::FileBytes(const std::string& folder, const std::string& name) const {
  const auto f = folders_.find(folder);
  if (f == folders_.end()) return {};
  const auto file = f->second.files.find(name);
  return file == f->second.files.end() ? std::string{} : file->second;
}

void MemoryBacking::SetUnreadable(const std::string& folder, bool unreadable) {
  folders_[folder].unreadable = unreadable;
}
void MemoryBacking::SetReadOnly(const std::string& folder, bool readOnly) {
  folders_[folder].readOnly = readOnly;
}
void MemoryBacking::SetSpaceLimit(std::uint64_t bytes) {
  spaceLimit_ = bytes;
}
void MemoryBacking::FailEverything(HostError error) {
  failure_ = error;
}

MemoryBacking::Folder* MemoryBacking::Find(const std::string& folder) {
  const auto f = folders_.find(folder);
  return f == folders_.end() ? nullptr : &f->second;
}

std::uint64_t MemoryBacking::UsedSpace() const {
  std::uint64_t used = 0;
  for (const auto& [name, folder] : folders_) {
    for (const auto& [file, bytes] : folder.files) used += bytes.size();
  }
  return used;
}

HostError MemoryBacking::CheckWrite(const std::string& folder, const std::string& name, Folder*& f,
                                    std::uint64_t growth) {
  if (failure_ != HostError::None) return failure_;
  f = Find(folder);
  if (f == nullptr) return HostError::NotFound;
  if (f->readOnly) return HostError::ReadOnly;
  if (f->subfolders.count(name) != 0) return HostError::IsFolder;
  if (growth > 0 && UsedSpace() + growth > spaceLimit_) return HostError::NoSpace;
  return HostError::None;
}

HostError MemoryBacking::CheckFolder(const std::string& folder) {
  if (failure_ != HostError::None) return failure_;
  const Folder* f = Find(folder);
  if (f == nullptr) return HostError::NotFound;
  return f->unreadable ? HostError::Unreadable : HostError::None;
}

HostError MemoryBacking::ListFiles(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  if (const HostError e = CheckFolder(folder); e != HostError::None) return e;
  // Newest first, to make sure nothing relies on the store's order.
  for (const auto& [name, bytes] : Find(folder)->files) names.insert(names.begin(), name);
  return HostError::None;
}

HostError MemoryBacking::ReadRange(const std::string& folder, const std::string& name,
                                   std::uint64_t offset, std::size_t length, std::string& bytes) {
  bytes.clear();
  if (const HostError e = CheckFolder(folder); e != HostError::None) return e;
  const Folder* f = Find(folder);
  if (f->subfolders.count(name) != 0) return HostError::IsFolder;
  const auto file = f->files.find(name);
  if (file == f->files.end()) return HostError::NotFound;
  if (offset < file->second.size()) bytes = file->second.substr(offset, length);
  return HostError::None;
}

HostError MemoryBacking::WriteFile(const std::string& folder, const std::string& name,
                                   const std::string& bytes) {
  Folder* f = nullptr;
  const auto old = FileBytes(folder, name).size();
  const std::uint64_t growth = bytes.size() > old ? bytes.size() - old : 0;
  if (const HostError e = CheckWrite(folder, name, f, growth); e != HostError::None) {
    // A full disk still leaves the file created, empty, as a real one does.
    if (e == HostError::NoSpace && f != nullptr) f->files[name].clear();
    return e;
  }
  f->files[name] = bytes;
  return HostError::None;
}

HostError MemoryBacking::AppendFile(const std::string& folder, const std::string& name,
                                    const std::string& bytes) {
  Folder* f = nullptr;
  if (const HostError e = CheckWrite(folder, name, f, bytes.size()); e != HostError::None) {
    return e;
  }
  const auto file = f->files.find(name);
  if (file == f->files.end()) return HostError::NotFound;
  file->second += bytes;
  return HostError::None;
}

HostError MemoryBacking::Rename(const std::string& folder, const std::string& from,
                                const std::string& to) {
  Folder* f = nullptr;
  if (const HostError e = CheckWrite(folder, to, f, 0); e != HostError::None) return e;
  const auto file = f->files.find(from);
  if (file == f->files.end()) return HostError::NotFound;
  if (from == to) return HostError::None;
  std::string bytes = std::move(file->second);
  f->files.erase(file);
  f->files[to] = std::move(bytes);
  return HostError::None;
}

HostError MemoryBacking::Remove(const std::string& folder, const std::string& name) {
  Folder* f = nullptr;
  if (const HostError e = CheckWrite(folder, name, f, 0); e != HostError::None) return e;
  if (f->files.erase(name) == 0) return HostError::NotFound;
  return HostError::None;
}

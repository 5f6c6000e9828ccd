// Folders and files held in memory, for tests and fuzzing.
#include "support/memory_backing.h"

namespace {

// Keeps folders and files in maps and answers reads, writes, renames and removals from them. Each
// file's bytes sit behind a shared pointer, so replacing or removing a file leaves the bytes of an
// open reader alive. Calls that change a folder pass CheckChange first and the others pass
// CheckFolder; both report a forced failure before they look at the folder. A file to be written
// starts in CreateScratch, grows through its Writer, which calls back into Append, and takes
// another name by Rename.
class MemoryReadHandle : public ReadHandle {
 public:
  explicit MemoryReadHandle(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  // Reading at or past the end is no error: it gives empty bytes. A read across the end is cut
  // short, so with 10 bytes held, offset 8 and length 5 give 2 bytes.
  HostError ReadAt(std::uint64_t offset, std::size_t length, std::string& bytes) override {
    bytes.clear();
    if (offset < bytes_->size()) bytes = bytes_->substr(static_cast<std::size_t>(offset), length);
    return HostError::None;
  }

 private:
  std::shared_ptr<const std::string> bytes_;
};

class NoLock : public FolderLock {};

}  // namespace

// Keeps the names, not the bytes, so each Write looks the file up again and fails once the scratch
// name is gone. The backing must outlive the handle, which holds a plain reference to it.
class MemoryBacking::Writer : public WriteHandle {
 public:
  Writer(MemoryBacking& owner, std::string folder, std::string name)
      : owner_(owner), folder_(std::move(folder)), name_(std::move(name)) {}
  HostError Write(std::string_view bytes) override { return owner_.Append(folder_, name_, bytes); }
  // Nothing is buffered: each Write has already changed the stored file.
  HostError Finish() override { return HostError::None; }

 private:
  MemoryBacking& owner_;
  std::string folder_;
  std::string name_;
};

void MemoryBacking::AddFolder(const std::string& folder) {
  // Makes the folder if it is missing; an existing one keeps its files and flags.
  folders_[folder];
}

void MemoryBacking::AddSubfolder(const std::string& folder, const std::string& name) {
  folders_[folder].subfolders.insert(name);
}

void MemoryBacking::SetFile(const std::string& folder, const std::string& name, std::string bytes) {
  folders_[folder].files[name] = std::make_shared<std::string>(std::move(bytes));
}

bool MemoryBacking::HasFile(const std::string& folder, const std::string& name) const {
  const auto f = folders_.find(folder);
  return f != folders_.end() && f->second.files.count(name) != 0;
}

// A missing folder or file gives "", just as an empty file does; HasFile tells them apart.
std::string MemoryBacking::FileBytes(const std::string& folder, const std::string& name) const {
  const auto f = folders_.find(folder);
  if (f == folders_.end()) return {};
  const auto file = f->second.files.find(name);
  return file == f->second.files.end() ? std::string{} : *file->second;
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

// Unlike the setters' folders_[folder], this never creates a folder. The pointer stays valid while
// other folders are added, as map entries do not move.
MemoryBacking::Folder* MemoryBacking::Find(const std::string& folder) {
  const auto f = folders_.find(folder);
  return f == folders_.end() ? nullptr : &f->second;
}

// Summed afresh over all folders on each call, so there is no running total to keep in step with
// SetFile, Rename and Remove.
std::uint64_t MemoryBacking::UsedSpace() const {
  std::uint64_t used = 0;
  for (const auto& [name, folder] : folders_) {
    for (const auto& [file, bytes] : folder.files) used += bytes->size();
  }
  return used;
}

// Leaves f unset on a forced failure, so callers return on any error before using it. The
// unreadable flag is not consulted: such a folder can still be changed.
HostError MemoryBacking::CheckChange(const std::string& folder, Folder*& f) {
  if (failure_ != HostError::None) return failure_;
  f = Find(folder);
  if (f == nullptr) return HostError::NotFound;
  return f->readOnly ? HostError::ReadOnly : HostError::None;
}

HostError MemoryBacking::Append(const std::string& folder, const std::string& name,
                                std::string_view bytes) {
  Folder* f = nullptr;
  if (const HostError e = CheckChange(folder, f); e != HostError::None) return e;
  const auto file = f->files.find(name);
  if (file == f->files.end()) return HostError::Other;  // removed while it was written
  // A write goes in whole or not at all. With a limit of 100 and 90 used, 10 bytes fit and 11 give
  // NoSpace, leaving the file as it was.
  if (UsedSpace() + bytes.size() > spaceLimit_) return HostError::NoSpace;
  *file->second += bytes;
  return HostError::None;
}

HostError MemoryBacking::CheckFolder(const std::string& folder) {
  if (failure_ != HostError::None) return failure_;
  const Folder* f = Find(folder);
  if (f == nullptr) return HostError::NotFound;
  return f->unreadable ? HostError::Unreadable : HostError::None;
}

// Lists plain files only, in descending name order: A, B, C come out as C, B, A. On failure the
// list is empty.
HostError MemoryBacking::ListFiles(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  if (const HostError e = CheckFolder(folder); e != HostError::None) return e;
  // Newest first, to make sure nothing relies on the store's order.
  for (const auto& [name, bytes] : Find(folder)->files) names.insert(names.begin(), name);
  return HostError::None;
}

HostError MemoryBacking::Inspect(const std::string& folder, const std::string& name) {
  if (const HostError e = CheckFolder(folder); e != HostError::None) return e;
  // Needs no null test, since CheckFolder has just found the folder.
  const Folder* f = Find(folder);
  if (f->subfolders.count(name) != 0) return HostError::IsFolder;
  return f->files.count(name) != 0 ? HostError::None : HostError::NotFound;
}

HostError MemoryBacking::OpenRead(const std::string& folder, const std::string& name,
                                  std::unique_ptr<ReadHandle>& handle) {
  handle.reset();
  if (const HostError e = Inspect(folder, name); e != HostError::None) return e;
  // Shares the stored bytes instead of copying them.
  handle = std::make_unique<MemoryReadHandle>(Find(folder)->files.at(name));
  return HostError::None;
}

HostError MemoryBacking::CreateScratch(const std::string& folder, std::string& name,
                                       std::unique_ptr<WriteHandle>& handle) {
  handle.reset();
  Folder* f = nullptr;
  if (const HostError e = CheckChange(folder, f); e != HostError::None) return e;
  // Counted, not timed, so that a replayed input makes the very same names.
  name = std::string(ScratchPrefix) + std::to_string(++scratchCount_);
  f->files[name] = std::make_shared<std::string>();
  handle = std::make_unique<Writer>(*this, folder, name);
  return HostError::None;
}

HostError MemoryBacking::Rename(const std::string& folder, const std::string& from,
                                const std::string& to) {
  Folder* f = nullptr;
  if (const HostError e = CheckChange(folder, f); e != HostError::None) return e;
  if (f->subfolders.count(to) != 0) return HostError::IsFolder;
  const auto file = f->files.find(from);
  if (file == f->files.end()) return HostError::NotFound;
  // Tested after the lookup, so renaming a missing file to itself still gives NotFound.
  if (from == to) return HostError::None;
  // Taken before the erase, which destroys the entry that file points to. A file already under the
  // new name is replaced.
  Bytes bytes = file->second;
  f->files.erase(file);
  f->files[to] = std::move(bytes);
  return HostError::None;
}

HostError MemoryBacking::Remove(const std::string& folder, const std::string& name) {
  Folder* f = nullptr;
  if (const HostError e = CheckChange(folder, f); e != HostError::None) return e;
  if (f->subfolders.count(name) != 0) return HostError::IsFolder;
  if (f->files.erase(name) == 0) return HostError::NotFound;
  return HostError::None;
}

HostError MemoryBacking::LockFolder(const std::string& folder, std::unique_ptr<FolderLock>& lock) {
  lock.reset();
  if (const HostError e = CheckFolder(folder); e != HostError::None) return e;
  // No record of the lock is kept, so a second lock on the same folder succeeds too.
  lock = std::make_unique<NoLock>();
  return HostError::None;
}

void MemoryBacking::RemoveStaleScratch(const std::string&, const std::vector<std::string>&) {
  // A store in memory lives for one run: nothing in it is ever stale.
}

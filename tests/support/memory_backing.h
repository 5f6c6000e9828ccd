// A FileBacking whose folders and files are held in memory: what the tests and the fuzz
// harnesses put the drives on. The program never links it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_backing.h"

// Folders and files held in memory. Folders exist once added; a folder can be made
// unreadable or read-only, and a size limit makes writes fail as on a full disk. A file
// opened for reading keeps the bytes it had, as a host file does when it is replaced.
class MemoryBacking : public FileBacking {
 public:
  void AddFolder(const std::string& folder);
  void AddSubfolder(const std::string& folder, const std::string& name);  // not a plain file
  // Puts a new file under the name (an open reader keeps the old one).
  void SetFile(const std::string& folder, const std::string& name, std::string bytes);
  bool HasFile(const std::string& folder, const std::string& name) const;
  std::string FileBytes(const std::string& folder, const std::string& name) const;
  void SetUnreadable(const std::string& folder, bool unreadable);
  void SetReadOnly(const std::string& folder, bool readOnly);
  void SetSpaceLimit(std::uint64_t bytes);  // total bytes of all files; default unlimited
  // Every access from now on fails with this error (None: back to normal).
  void FailEverything(HostError error);

  HostError CheckFolder(const std::string& folder) override;
  HostError ListFiles(const std::string& folder, std::vector<std::string>& names) override;
  HostError Inspect(const std::string& folder, const std::string& name) override;
  HostError OpenRead(const std::string& folder, const std::string& name,
                     std::unique_ptr<ReadHandle>& handle) override;
  HostError CreateScratch(const std::string& folder, std::string& name,
                          std::unique_ptr<WriteHandle>& handle) override;
  HostError Rename(const std::string& folder, const std::string& from,
                   const std::string& to) override;
  HostError Remove(const std::string& folder, const std::string& name) override;
  HostError LockFolder(const std::string& folder, std::unique_ptr<FolderLock>& lock) override;
  void RemoveStaleScratch(const std::string& folder,
                          const std::vector<std::string>& names) override;

 private:
  using Bytes = std::shared_ptr<std::string>;
  struct Folder {
    std::map<std::string, Bytes> files;
    std::set<std::string> subfolders;
    bool unreadable = false;
    bool readOnly = false;
  };
  class Writer;
  Folder* Find(const std::string& folder);
  std::uint64_t UsedSpace() const;
  HostError CheckChange(const std::string& folder, Folder*& f);
  HostError Append(const std::string& folder, const std::string& name, std::string_view bytes);

  std::map<std::string, Folder> folders_;
  std::uint64_t spaceLimit_ = UINT64_MAX;
  HostError failure_ = HostError::None;
  long scratchCount_ = 0;
};

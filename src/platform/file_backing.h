// Where the drives' files really live. The DOS file layer reaches the host only through a
// FileBacking: the host's folders normally, a store in memory for tests and fuzzing.
//
// A file is addressed by a folder and a name inside it; the names given here are host
// names exactly as the folder holds them (the DOS layer does the case-blind matching).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// What went wrong on the host, in the few kinds the DOS layer tells apart.
enum class HostError {
  None,
  NotFound,    // no such file (or folder)
  NoSpace,     // the disk is full
  ReadOnly,    // the folder or file may not be changed
  Unreadable,  // the folder or file may not be read
  IsFolder,    // the name belongs to something that is not a plain file
  Other,       // any other input/output failure
};

class FileBacking {
 public:
  virtual ~FileBacking() = default;

  // Whether the folder exists and can be listed and read.
  virtual HostError CheckFolder(const std::string& folder) = 0;
  // The names of the folder's plain files, in no particular order.
  virtual HostError ListFiles(const std::string& folder, std::vector<std::string>& names) = 0;
  // Up to `length` bytes from `offset`; fewer (or none) at the end of the file.
  virtual HostError ReadRange(const std::string& folder, const std::string& name,
                              std::uint64_t offset, std::size_t length, std::string& bytes) = 0;
  HostError ReadWhole(const std::string& folder, const std::string& name, std::string& bytes);
  // Creates the file, or empties an existing one, and writes the bytes.
  virtual HostError WriteFile(const std::string& folder, const std::string& name,
                              const std::string& bytes) = 0;
  // Adds the bytes at the end of an existing file.
  virtual HostError AppendFile(const std::string& folder, const std::string& name,
                               const std::string& bytes) = 0;
  // Gives a file a new name in the same folder; a file already under the new name is
  // replaced in the same step.
  virtual HostError Rename(const std::string& folder, const std::string& from,
                           const std::string& to) = 0;
  virtual HostError Remove(const std::string& folder, const std::string& name) = 0;
};

// The host's own folders (POSIX calls; errno mapped onto HostError).
class HostFolderBacking : public FileBacking {
 public:
  HostError CheckFolder(const std::string& folder) override;
  HostError ListFiles(const std::string& folder, std::vector<std::string>& names) override;
  HostError ReadRange(const std::string& folder, const std::string& name, std::uint64_t offset,
                      std::size_t length, std::string& bytes) override;
  HostError WriteFile(const std::string& folder, const std::string& name,
                      const std::string& bytes) override;
  HostError AppendFile(const std::string& folder, const std::string& name,
                       const std::string& bytes) override;
  HostError Rename(const std::string& folder, const std::string& from,
                   const std::string& to) override;
  HostError Remove(const std::string& folder, const std::string& name) override;
};

// Folders and files held in memory. Folders exist once added; a folder can be made
// unreadable or read-only, and a size limit makes writes fail as on a full disk.
class MemoryBacking : public FileBacking {
 public:
  void AddFolder(const std::string& folder);
  void AddSubfolder(const std::string& folder, const std::string& name);  // not a plain file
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
  HostError ReadRange(const std::string& folder, const std::string& name, std::uint64_t offset,
                      std::size_t length, std::string& bytes) override;
  HostError WriteFile(const std::string& folder, const std::string& name,
                      const std::string& bytes) override;
  HostError AppendFile(const std::string& folder, const std::string& name,
                       const std::string& bytes) override;
  HostError Rename(const std::string& folder, const std::string& from,
                   const std::string& to) override;
  HostError Remove(const std::string& folder, const std::string& name) override;

 private:
  struct Folder {
    std::map<std::string, std::string> files;
    std::set<std::string> subfolders;
    bool unreadable = false;
    bool readOnly = false;
  };
  Folder* Find(const std::string& folder);
  std::uint64_t UsedSpace() const;
  HostError CheckWrite(const std::string& folder, const std::string& name, Folder*& f,
                       std::uint64_t growth);

  std::map<std::string, Folder> folders_;
  std::uint64_t spaceLimit_ = UINT64_MAX;
  HostError failure_ = HostError::None;
};

// Where the drives' files really live. The DOS file layer reaches the host only through a
// FileBacking: the host's folders (platform/host_folders.h) normally, a store in memory
// for tests and fuzzing (tests/support/memory_backing.h).
//
// A file is addressed by a folder and a name inside it; the names given here are host
// names exactly as the folder holds them (the DOS layer does the case-blind matching).
//
// A drive's folder is shared: other programs may change it at any moment. So a file is
// read through the one handle it was opened with, a file is only ever written under a
// fresh scratch name of its own and then renamed into place, and the steps that must go
// together across programs hold the folder's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What went wrong on the host, in the few kinds the DOS layer tells apart.
enum class HostError {
  None,
  NotFound,    // no such file (or folder), or a path the host cannot take
  NoSpace,     // the disk is full
  ReadOnly,    // the folder or file may not be changed
  Unreadable,  // the folder or file may not be read
  IsFolder,    // the name belongs to something that is not a plain file
  Other,       // any other input/output failure
};

// A file opened for reading: every read comes from the file that was opened, whatever
// happens to its name meanwhile.
class ReadHandle {
 public:
  virtual ~ReadHandle() = default;
  // Up to `length` bytes from `offset` in place of what `bytes` held; fewer (or none) at
  // the end of the file, none when the read fails.
  virtual HostError ReadAt(std::uint64_t offset, std::size_t length, std::string& bytes) = 0;
};

// A scratch file being written. Destroying it closes the file; the file stays until it is
// renamed or removed.
class WriteHandle {
 public:
  virtual ~WriteHandle() = default;
  virtual HostError Write(std::string_view bytes) = 0;
  // Closes the file: a write the host held back can fail here.
  virtual HostError Finish() = 0;
};

// What a folder was like when its names were listed, for telling after a key wait whether
// those names can still be trusted.
class FolderStamp {
 public:
  virtual ~FolderStamp() = default;
  // True only when the folder cannot have changed since it was listed, but by the
  // program's own changes told below.
  virtual bool Unchanged() = 0;
  // The program is about to change the folder (a scratch file made, renamed or removed, a
  // file renamed): from here on its own changes must be told apart from anyone else's.
  virtual void Changing() = 0;
  // What a change of the program's own did: a file renamed to this name, or away from it.
  virtual void Made(const std::string& name) = 0;
  virtual void Gone(const std::string& name) = 0;
};

// A folder's advisory lock, held for as long as this lives.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

class FileBacking {
 public:
  virtual ~FileBacking() = default;

  // Whether the folder exists and can be listed and read.
  virtual HostError CheckFolder(const std::string& folder) = 0;
  // The names of the folder's plain files (links to plain files included), in no
  // particular order; the program's own scratch files among them.
  virtual HostError ListFiles(const std::string& folder, std::vector<std::string>& names) = 0;
  // As ListFiles, and with the names what the folder was like as it was listed; no stamp
  // where the host cannot tell later whether the folder has changed (the names are then
  // listed again after every key wait), as for every backing but the host's folders.
  virtual HostError ListFilesStamped(const std::string& folder, std::vector<std::string>& names,
                                     std::unique_ptr<FolderStamp>& stamp);
  // None when the name is a plain file (a link is followed), IsFolder when it is something
  // else, NotFound when there is nothing (or a dangling link).
  virtual HostError Inspect(const std::string& folder, const std::string& name) = 0;
  // Opens a plain file for reading; a link is followed.
  virtual HostError OpenRead(const std::string& folder, const std::string& name,
                             std::unique_ptr<ReadHandle>& handle) = 0;
  // Creates a new scratch file under a name no other file has and no run of the program
  // gives twice (IsScratchName), never through a link.
  virtual HostError CreateScratch(const std::string& folder, std::string& name,
                                  std::unique_ptr<WriteHandle>& handle) = 0;
  // Gives a file a new name in the same folder; whatever stood under the new name (a file
  // or a link, never followed) is replaced in the same step.
  virtual HostError Rename(const std::string& folder, const std::string& from,
                           const std::string& to) = 0;
  virtual HostError Remove(const std::string& folder, const std::string& name) = 0;
  // Waits for the folder's lock (a while at most: a holder that does not let go is not
  // waited for); None with a held lock, or the failure and no lock.
  virtual HostError LockFolder(const std::string& folder, std::unique_ptr<FolderLock>& lock) = 0;
  // Removes the scratch files among `names` that a run killed long ago left behind.
  virtual void RemoveStaleScratch(const std::string& folder,
                                  const std::vector<std::string>& names) = 0;
  // Whether the plain file under the name already holds exactly these bytes and could be
  // replaced (the folder may be changed, and no other name links to the file); if so it is
  // stamped with the present time, as a file written afresh would be, and true is the
  // answer. Writing the same bytes again is then left undone. False whenever in doubt.
  virtual bool HoldsAlready(const std::string& folder, const std::string& name,
                            std::string_view bytes);

  // A convenience on top: up to `length` bytes of a file from `offset`, through one handle.
  HostError ReadRange(const std::string& folder, const std::string& name, std::uint64_t offset,
                      std::size_t length, std::string& bytes);
};

// The program's scratch files are the host names that begin so (no DOS names, so no
// chooser or lookup ever sees them).
inline constexpr std::string_view ScratchPrefix = ".orbiplot-scratch-";
bool IsScratchName(std::string_view name);
// A scratch name no other file has and no run gives twice: the prefix, the process, a
// count and a random part.
std::string NewScratchName();

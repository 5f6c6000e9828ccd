// The drives' folders on the host: a FileBacking of POSIX calls, with errno mapped onto
// HostError.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_backing.h"

class HostFolderBacking : public FileBacking {
 public:
  HostError CheckFolder(const std::string& folder) override;
  HostError ListFiles(const std::string& folder, std::vector<std::string>& names) override;
  // The stamp only where the folder's file system keeps fine times of its own and no name
  // listed is a link (a link's target may change without the folder).
  HostError ListFilesStamped(const std::string& folder, std::vector<std::string>& names,
                             std::unique_ptr<FolderStamp>& stamp) override;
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
  bool HoldsAlready(const std::string& folder, const std::string& name,
                    std::string_view bytes) override;
};

// The path of a name in a folder (the empty folder: the current directory).
std::string HostPath(const std::string& folder, const std::string& name);
// Writes all the bytes to the descriptor, again after an interruption: 0, or the system's
// error number of the write that failed (EIO for one that wrote nothing).
int WriteAll(int fd, std::string_view bytes);

// The system's error number of the host failure the host's folders reported last, 0 when
// none was reported since ForgetHostErrno (another backing reports none): the words a
// message gives for why a file could not be read.
int LastHostErrno();
void ForgetHostErrno();

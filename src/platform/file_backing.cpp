// What every file backing shares.
#include "platform/file_backing.h"

#include <unistd.h>

#include <cstdio>
#include <random>

bool IsScratchName(std::string_view name) {
  return name.starts_with(ScratchPrefix);
}

std::string NewScratchName() {
  static std::mt19937_64 random(std::random_device{}());
  static long count = 0;
  char tail[17];
  std::snprintf(tail, sizeof tail, "%016llx", static_cast<unsigned long long>(random()));
  return std::string(ScratchPrefix) + std::to_string(::getpid()) + "-" + std::to_string(++count) +
         "-" + tail;
}

HostError FileBacking::ReadRange(const std::string& folder, const std::string& name,
                                 std::uint64_t offset, std::size_t length, std::string& bytes) {
  bytes.clear();
  std::unique_ptr<ReadHandle> handle;
  if (const HostError e = OpenRead(folder, name, handle); e != HostError::None) return e;
  return handle->ReadAt(offset, length, bytes);
}

HostError FileBacking::ListFilesStamped(const std::string& folder,
                                        std::vector<std::string>& names,
                                        std::unique_ptr<FolderStamp>& stamp) {
  stamp.reset();
  return ListFiles(folder, names);
}

bool FileBacking::HoldsAlready(const std::string&, const std::string&, std::string_view) {
  return false;
}

// What every file backing shares.
#include "platform/file_backing.h"

bool IsScratchName(std::string_view name) {
  return name.starts_with(ScratchPrefix);
}

HostError FileBacking::ReadRange(const std::string& folder, const std::string& name,
                                 std::uint64_t offset, std::size_t length, std::string& bytes) {
  bytes.clear();
  std::unique_ptr<ReadHandle> handle;
  if (const HostError e = OpenRead(folder, name, handle); e != HostError::None) return e;
  return handle->ReadAt(offset, length, bytes);
}

bool FileBacking::HoldsAlready(const std::string&, const std::string&, std::string_view) {
  return false;
}

// What every file backing shares.
#include "platform/file_backing.h"

#include <sys/random.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

bool IsScratchName(std::string_view name) {
  return name.starts_with(ScratchPrefix);
}

namespace {

// The random part of the scratch names: a sequence (splitmix64) from a seed the system
// gives once. A process forked off goes on with the same sequence, but its names differ
// by the process.
std::uint64_t NextRandom() {
  static std::uint64_t state = [] {
    std::uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
      seed = static_cast<std::uint64_t>(
          std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return seed;
  }();
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

}  // namespace

std::string NewScratchName() {
  static long count = 0;
  static constexpr char Hex[] = "0123456789abcdef";
  std::string tail(16, '0');
  const std::uint64_t random = NextRandom();
  for (int i = 0; i < 16; ++i) tail[static_cast<std::size_t>(15 - i)] = Hex[(random >> (4 * i)) & 15];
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

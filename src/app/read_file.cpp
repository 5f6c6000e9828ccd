/*
 * Reads a file or standard input into memory through one loop that stops at a byte limit. The
 * public readers supply the descriptor, ReadOpenFile fills the vector, and the outcome travels
 * back as a FileRead that ReadRefusal can put into words. The system's error number is copied at
 * the failing call, so a later call cannot change the reason.
 */
#include "app/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

FileRead Fault(FileRead::Fault fault, int error = 0) {
  return FileRead{fault, error};
}

FileRead ReadOpenFile(int fd, std::vector<std::uint8_t>& bytes, std::size_t limit,
                      bool keepStart) {
  bytes.clear();
  struct stat info {};
  // Only a regular file has a size worth trying. It allows an early refusal and one allocation,
  // but the loop still counts, as the file may grow meanwhile.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > limit && !keepStart) return Fault(FileRead::Fault::TooLarge);
    bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, limit)));
  }
  // With keepStart the reading ends at the limit, else one byte beyond it tells TooLarge.
  const std::size_t most = keepStart ? limit : limit + 1;
  std::uint8_t buffer[1 << 16];
  while (bytes.size() < most) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - bytes.size()));
    // A signal broke in before any byte came; the read is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fault(FileRead::Fault::CannotRead, errno);
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  // With a limit of 10, an eleventh byte gives TooLarge; with keepStart the loop stops at 10 and
  // gives None.
  return Fault(bytes.size() > limit ? FileRead::Fault::TooLarge : FileRead::Fault::None);
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                       std::size_t limit, bool keepStart) {
  std::error_code ec;
  // Asked first because opening a folder for reading succeeds on Linux. A failed query counts as
  // no folder, and open then gives the reason.
  if (std::filesystem::is_directory(path, ec)) return Fault(FileRead::Fault::Folder);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fault(FileRead::Fault::CannotOpen, errno);
  const FileRead read = ReadOpenFile(fd, bytes, limit, keepStart);
  ::close(fd);
  return read;
}

FileRead ReadStandardInput(std::vector<std::uint8_t>& bytes, std::size_t limit) {
  return ReadOpenFile(STDIN_FILENO, bytes, limit, false);
}

std::string ReadRefusal(const FileRead& read, const std::string& named, std::size_t limit) {
  switch (read.fault) {
    case FileRead::Fault::Folder:
      return named + " is a folder";
    case FileRead::Fault::CannotOpen:
    case FileRead::Fault::CannotRead:
      return "cannot read " + named + ": " + std::strerror(read.error);
    case FileRead::Fault::TooLarge:
      return named + " is larger than " + std::to_string(limit) + " bytes";
    case FileRead::Fault::None:
      break;
  }
  return "";
}

// Files read whole by the command line's own work (the key script, the picture and
// printout commands' input), never holding more than a limit and one byte of them: a
// stream without end (/dev/zero, a pipe) is cut off there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FileRead {
  enum class Fault { None, Folder, CannotOpen, TooLarge, CannotRead };
  Fault fault = Fault::None;
  int error = 0;  // the system's error number of CannotOpen and CannotRead
};

// Reads the file at `path` into `bytes`. One longer than `limit` bytes is TooLarge, or
// with `keepStart` read only as far as `limit`.
FileRead ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                       std::size_t limit, bool keepStart = false);
// The same for standard input, which stays open.
FileRead ReadStandardInput(std::vector<std::uint8_t>& bytes, std::size_t limit);

// Why the file `named` (its path, or words such as "the key script X") could not be read:
// "X is a folder", "cannot read X: <the system's reason>", "X is larger than N bytes".
std::string ReadRefusal(const FileRead& read, const std::string& named, std::size_t limit);

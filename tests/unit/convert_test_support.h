// Shared set-up for the picture and printout tests: temporary folders, running the built
// orbiplot, reading PNG files back with libpng, and screen image files made in memory.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace convert_test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed again at the end.
class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    path_ = fs::temp_directory_path() /
            ("orbi-convert-" + std::to_string(getpid()) + "-" + std::to_string(seed()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const fs::path& path, const std::string& text) {
  WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline std::string ReadText(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The built program.
inline fs::path Orbiplot() {
  return fs::path(ORBI_BINARY_DIR) / "orbiplot";
}

// A program on the PATH, or empty.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

struct RunResult {
  int status = -1;  // the exit status, or -1 when the program did not exit by itself
  std::string out;  // what it wrote on standard output
  std::string err;  // what it wrote on standard error
};

// Runs a program with the arguments in the folder `where`, standard input empty (or the
// file `input`).
inline RunResult RunOrbiplot(const std::vector<std::string>& args, const fs::path& where,
                             const std::vector<std::string>& environment = {},
                             const fs::path& input = "/dev/null") {
  const fs::path outFile = where / ".stdout";
  const fs::path errFile = where / ".stderr";
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(where.c_str()) != 0) _exit(126);
    if (!freopen(input.c_str(), "r", stdin) || !freopen(outFile.c_str(), "w", stdout) ||
        !freopen(errFile.c_str(), "w", stderr))
      _exit(126);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  RunResult result;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  result.out = ReadText(outFile);
  result.err = ReadText(errFile);
  return result;
}

// A grey picture read back from a PNG file with libpng.
struct Png {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;
  std::uint8_t At(int x, int y) const {
    return grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
  }
};

inline std::optional<Png> ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_GRAY;
  Png png;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  png.grey.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.grey.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return png;
}

// A binary grey picture (P5) as a renderer writes it: the magic, comments, the size,
// the largest value, one blank, the bytes.
inline std::optional<Png> ReadPgm(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  std::size_t at = 0;
  std::vector<std::string> fields;
  while (fields.size() < 4 && at < bytes.size()) {
    if (bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
    } else if (std::isspace(bytes[at])) {
      ++at;
    } else {
      std::string field;
      while (at < bytes.size() && !std::isspace(bytes[at])) field += static_cast<char>(bytes[at++]);
      fields.push_back(field);
    }
  }
  if (fields.size() < 4 || fields[0] != "P5" || at >= bytes.size()) return std::nullopt;
  Png picture;
  picture.width = std::stoi(fields[1]);
  picture.height = std::stoi(fields[2]);
  picture.grey.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), bytes.end());
  if (picture.grey.size() != static_cast<std::size_t>(picture.width) * picture.height)
    return std::nullopt;
  return picture;
}

// A screen image file of the graphics screen: the mark 253, segment B800, offset 0, length
// 16384, the display memory, the end mark 26.
inline std::vector<std::uint8_t> ScreenImageFile(const std::array<std::uint8_t, 16384>& memory) {
  std::vector<std::uint8_t> file(7 + memory.size() + 1, 0);
  file[0] = 253;
  file[2] = 0xB8;
  file[6] = 0x40;
  std::copy(memory.begin(), memory.end(), file.begin() + 7);
  file.back() = 26;
  return file;
}

// Display memory with pixel (x, y) lit: even rows from byte 0, odd rows from byte 8192,
// 80 bytes a row, the leftmost pixel in bit 7.
inline void Light(std::array<std::uint8_t, 16384>& memory, int x, int y) {
  memory[static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80 + x / 8)] |=
      static_cast<std::uint8_t>(0x80 >> (x % 8));
}

}  // namespace convert_test

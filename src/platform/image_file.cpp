// Screen image files: the mark 253, the segment, offset and length n of the memory the
// image came from (16-bit little-endian each), the n bytes, and the end mark 26.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files_internal.h"

namespace {

constexpr unsigned char ImageMark = 253;
constexpr unsigned char EndMark = 26;
constexpr int HeaderSize = 7;
constexpr unsigned DisplaySegment = 0xB800;

// A name without an extension is stored with "BAS"; a name ending in a point keeps its
// empty extension, and a drive prefix is not part of the test.
std::string WithDefaultExtension(std::string_view name) {
  std::string_view file = name;
  if (file.size() >= 2 && file[1] == ':') file.remove_prefix(2);
  if (file.find('.') != std::string_view::npos) return std::string(name);
  return std::string(name) + ".BAS";
}

unsigned Word(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

void PutWord(std::string& bytes, unsigned value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}

struct ImageFile {
  unsigned offset = 0;
  std::string data;  // exactly the n bytes the header announces
};

// Reads the header and the data through one opening of the file; the end mark and
// anything after it are not read.
ImageFile ReadImageFile(std::string_view name, OperationSite site) {
  const std::string fullName = WithDefaultExtension(name);
  constexpr std::size_t Longest = HeaderSize + 0xFFFF;
  for (;;) {
    const std::string bytes = dos_files::ReadFileStart(fullName, Longest, site);
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != ImageMark) {
      RaiseError(ErrorCode::BadFileMode, site);
      continue;
    }
    if (bytes.size() < HeaderSize) {
      RaiseError(ErrorCode::InputPastEnd, site);
      continue;
    }
    const unsigned length = Word(bytes, 5);
    if (bytes.size() < HeaderSize + length) {
      RaiseError(ErrorCode::InputPastEnd, site);
      continue;
    }
    return ImageFile{Word(bytes, 3), bytes.substr(HeaderSize, length)};
  }
}

// The file form of a screen image.
std::string ImageFileBytes(const ScreenImage& image) {
  std::string bytes;
  bytes.reserve(HeaderSize + image.size() + 1);
  bytes += static_cast<char>(ImageMark);
  PutWord(bytes, DisplaySegment);
  PutWord(bytes, 0);
  PutWord(bytes, static_cast<unsigned>(image.size()));
  bytes.append(reinterpret_cast<const char*>(image.data()), image.size());
  bytes += static_cast<char>(EndMark);
  return bytes;
}

}  // namespace

void SaveImage(std::string_view name, OperationSite site) {
  SaveImage(name, DisplayMemory(), site);
}

void SaveImage(std::string_view name, const ScreenImage& image, OperationSite site) {
  dos_files::WriteWholeFile(WithDefaultExtension(name), ImageFileBytes(image), site);
}

bool SaveImageWhereWritable(std::string_view name, OperationSite site) {
  return dos_files::WriteWholeFile(WithDefaultExtension(name), ImageFileBytes(DisplayMemory()),
                                   site, dos_files::WhenRefused::GiveUp);
}

void LoadImage(std::string_view name, OperationSite site) {
  // Back to the stored place in display memory; what lies beyond it is not there.
  const ImageFile file = ReadImageFile(name, site);
  ScreenImage image = DisplayMemory();
  if (file.offset < image.size()) {
    const std::size_t count = std::min<std::size_t>(file.data.size(), image.size() - file.offset);
    std::memcpy(image.data() + file.offset, file.data.data(), count);
  }
  ShowPicture(image);
}

void LoadImage(std::string_view name, std::uint8_t* buffer, std::size_t size, std::size_t offset,
               OperationSite site) {
  const ImageFile file = ReadImageFile(name, site);
  if (buffer == nullptr || offset >= size) return;
  const std::size_t count = std::min(file.data.size(), size - offset);
  std::memcpy(buffer + offset, file.data.data(), count);
}

// Saving and loading screen image files; the parser of their bytes.
#include "platform/image_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files_internal.h"

namespace {

constexpr unsigned char ImageMark = 253;
constexpr unsigned char EndMark = 26;

// A name without an extension is stored with "BAS"; a name ending in a point keeps its
// empty extension, and a drive prefix is not part of the test.
std::string WithDefaultExtension(std::string_view name) {
  std::string_view file = name;
  if (file.size() >= 2 && file[1] == ':') file.remove_prefix(2);
  if (file.find('.') != std::string_view::npos) return std::string(name);
  return std::string(name) + ".BAS";
}

unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | (static_cast<unsigned>(bytes[at + 1]) << 8);
}

void PutWord(std::string& bytes, unsigned value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>((value >> 8) & 0xFF);
}

std::span<const std::uint8_t> Bytes(const std::string& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

struct ImageFile {
  unsigned offset = 0;
  std::string data;  // exactly the n bytes the header announces
};

// Reads the header and the data through one opening of the file; the end mark and
// anything after it are not read.
ImageFile ReadImageFile(std::string_view name, OperationSite site) {
  const std::string fullName = WithDefaultExtension(name);
  for (;;) {
    const std::string bytes = dos_files::ReadFileStart(fullName, LongestImageFile, site);
    const ImageFileParts parts = ParseImageFile(Bytes(bytes));
    if (parts.fault == ImageFault::None) {
      return ImageFile{parts.offset, std::string(parts.data.begin(), parts.data.end())};
    }
    RaiseError(parts.fault == ImageFault::NoMark ? ErrorCode::BadFileMode
                                                 : ErrorCode::InputPastEnd,
               site);
  }
}

// The file form of a screen image.
std::string ImageFileBytes(const ScreenImage& image) {
  std::string bytes;
  bytes.reserve(ImageHeaderSize + image.size() + 1);
  bytes += static_cast<char>(ImageMark);
  PutWord(bytes, DisplaySegment);
  PutWord(bytes, 0);
  PutWord(bytes, static_cast<unsigned>(image.size()));
  bytes.append(reinterpret_cast<const char*>(image.data()), image.size());
  bytes += static_cast<char>(EndMark);
  return bytes;
}

}  // namespace

ImageFileParts ParseImageFile(std::span<const std::uint8_t> bytes) {
  ImageFileParts parts;
  if (bytes.empty() || bytes[0] != ImageMark) return parts;
  if (bytes.size() < ImageHeaderSize) {
    parts.fault = ImageFault::HeaderCut;
    return parts;
  }
  parts.segment = Word(bytes, 1);
  parts.offset = Word(bytes, 3);
  parts.length = Word(bytes, 5);
  if (bytes.size() < ImageHeaderSize + parts.length) {
    parts.fault = ImageFault::DataCut;
    return parts;
  }
  parts.fault = ImageFault::None;
  parts.data = bytes.subspan(ImageHeaderSize, parts.length);
  return parts;
}

void PlaceImageData(std::span<const std::uint8_t> data, std::span<std::uint8_t> buffer,
                    std::size_t at) {
  if (at >= buffer.size()) return;
  const std::size_t count = std::min(data.size(), buffer.size() - at);
  std::memcpy(buffer.data() + at, data.data(), count);
}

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
  PlaceImageData(Bytes(file.data), image, file.offset);
  ShowPicture(image);
}

void LoadImage(std::string_view name, std::uint8_t* buffer, std::size_t size, std::size_t offset,
               OperationSite site) {
  const ImageFile file = ReadImageFile(name, site);
  if (buffer == nullptr) return;
  PlaceImageData(Bytes(file.data), {buffer, size}, offset);
}

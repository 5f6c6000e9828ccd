// Screen image files: the mark 253, the segment, offset and length n of the memory the
// image came from (16-bit little-endian each), the n bytes, and the end mark 26. The
// program's loader and the picture command read them through the one parser here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t ImageHeaderSize = 7;
// The segment of the display memory; other memory images (the character set ortext.bin)
// name another.
inline constexpr unsigned DisplaySegment = 0xB800;
// The longest file the loader reads: the header and the most bytes a length can announce.
inline constexpr std::size_t LongestImageFile = ImageHeaderSize + 0xFFFF;

// What keeps the bytes from being an image file: nothing, a first byte other than the
// mark (or no byte at all), a header cut short, or fewer bytes than the header announces.
enum class ImageFault { None, NoMark, HeaderCut, DataCut };

struct ImageFileParts {
  ImageFault fault = ImageFault::NoMark;
  // The header's fields, read whenever the header is whole (None and DataCut).
  unsigned segment = 0;
  unsigned offset = 0;
  unsigned length = 0;
  // Exactly the `length` bytes after the header (None only); the end mark and whatever
  // follows are not part of the image.
  std::span<const std::uint8_t> data;
};

ImageFileParts ParseImageFile(std::span<const std::uint8_t> bytes);

// Copies `data` into `buffer` from position `at` on; what would lie past its end is dropped.
void PlaceImageData(std::span<const std::uint8_t> data, std::span<std::uint8_t> buffer,
                    std::size_t at);

#include "convert/screen_picture.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/image_file.h"
#include "platform/picture.h"

namespace {

// The mask keeps the value to four digits, so the text and its end fit the buffer: 0x40 gives
// "0040".
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

}  // namespace

ScreenImageRead ReadScreenImageBytes(const std::vector<std::uint8_t>& bytes) {
  ScreenImageRead result;
  const ImageFileParts parts = ParseImageFile(bytes);
  // The segment is judged before the length of the data, so a truncated image of another segment
  // is reported for its segment, not as cut short.
  if (parts.fault == ImageFault::NoMark) {
    result.error = bytes.empty() ? "it is empty, not a screen image file"
                                 : "it is not a screen image file (it does not start with the "
                                   "image mark, byte 253)";
  } else if (parts.fault == ImageFault::HeaderCut) {
    result.error = "it is cut short inside the header of a screen image file";
  } else if (parts.segment != DisplaySegment) {
    result.error = "it is a memory image of segment " + Hex4(parts.segment) +
                   " (such as the character set ortext.bin), not of the display memory at "
                   "segment B800";
  } else if (parts.fault == ImageFault::DataCut) {
    result.error = "it is cut short: its header announces " + std::to_string(parts.length) +
                   " bytes of picture, the file holds " +
                   std::to_string(bytes.size() - ImageHeaderSize);
  } else {
    // The bytes go where they came from; whatever lies past the display memory is not
    // there, and what the file does not cover stays blank, as on a freshly cleared screen.
    PlaceImageData(parts.data, result.display, parts.offset);
    result.ok = true;
  }
  return result;
}

GreyPicture PictureOfDisplay(const ScreenImage& display) {
  return {ScreenWidth, ScreenHeight, PixelsOfBits(DisplayBits(display))};
}

GreyPicture EnlargePicture(GreyPicture&& picture, int scale, bool aspect) {
  if (scale == 1 && !aspect) return std::move(picture);
  return EnlargePicture(static_cast<const GreyPicture&>(picture), scale, aspect);
}

GreyPicture EnlargePicture(const GreyPicture& picture, int scale, bool aspect) {
  GreyPicture out;
  out.width = picture.width * scale;
  // 2.4 = 12 / 5: every 5 source rows become 12 rows at scale 1.
  out.height = aspect ? picture.height * 12 * scale / 5 : picture.height * scale;
  // Each source row is enlarged once and put in as often as rows come from it; the picture
  // is written once, never cleared first.
  out.pixels.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(out.width));
  int enlarged = -1;  // the source row `row` holds
  for (int y = 0; y < out.height; ++y) {
    const int sourceY = aspect ? y * 5 / (12 * scale) : y / scale;
    if (sourceY != enlarged) {
      const std::uint8_t* source =
          picture.pixels.data() + static_cast<std::size_t>(sourceY) * picture.width;
      if (scale == 1) {
        std::copy_n(source, picture.width, row.data());
      } else {
        std::uint8_t* at = row.data();
        for (int x = 0; x < picture.width; ++x) at = std::fill_n(at, scale, source[x]);
      }
      enlarged = sourceY;
    }
    out.pixels.insert(out.pixels.end(), row.begin(), row.end());
  }
  return out;
}

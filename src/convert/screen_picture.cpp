#include "convert/screen_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "convert/command_args.h"
#include "hosts/png_writer.h"

namespace {

constexpr std::uint8_t ImageMark = 253;
constexpr std::size_t HeaderSize = 7;
constexpr unsigned DisplaySegment = 0xB800;
constexpr int MaxScale = 16;

unsigned Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (static_cast<unsigned>(bytes[at + 1]) << 8);
}

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

}  // namespace

ScreenImageRead ReadScreenImageBytes(const std::vector<std::uint8_t>& bytes) {
  ScreenImageRead result;
  if (bytes.empty() || bytes[0] != ImageMark) {
    result.error = bytes.empty() ? "it is empty, not a screen image file"
                                 : "it is not a screen image file (it does not start with the "
                                   "image mark, byte 253)";
    return result;
  }
  if (bytes.size() < HeaderSize) {
    result.error = "it is cut short inside the header of a screen image file";
    return result;
  }
  const unsigned segment = Word(bytes, 1);
  const unsigned offset = Word(bytes, 3);
  const unsigned length = Word(bytes, 5);
  if (segment != DisplaySegment) {
    result.error = "it is a memory image of segment " + Hex4(segment) +
                   " (such as the character set ortext.bin), not of the display memory at "
                   "segment B800";
    return result;
  }
  if (bytes.size() < HeaderSize + length) {
    result.error = "it is cut short: its header announces " + std::to_string(length) +
                   " bytes of picture, the file holds " + std::to_string(bytes.size() - HeaderSize);
    return result;
  }
  // The bytes go where they came from; whatever lies past the display memory is not there,
  // and what the file does not cover stays blank, as on a freshly cleared screen.
  if (offset < result.display.size()) {
    const std::size_t count = std::min<std::size_t>(length, result.display.size() - offset);
    std::memcpy(result.display.data() + offset, bytes.data() + HeaderSize, count);
  }
  result.ok = true;
  return result;
}

GreyPicture PictureOfDisplay(const ScreenImage& display) {
  GreyPicture picture{ScreenWidth, ScreenHeight,
                      std::vector<std::uint8_t>(std::size_t{ScreenWidth} * ScreenHeight, 0)};
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const std::uint8_t byte = display[static_cast<std::size_t>(ScreenImageOffset(x, y))];
      if ((byte >> (7 - x % 8)) & 1)
        picture.pixels[static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x)] =
            255;
    }
  }
  return picture;
}

GreyPicture EnlargePicture(const GreyPicture& picture, int scale, bool aspect) {
  GreyPicture out;
  out.width = picture.width * scale;
  // 2.4 = 12 / 5: every 5 source rows become 12 rows at scale 1.
  out.height = aspect ? picture.height * 12 * scale / 5 : picture.height * scale;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    const int sourceY = aspect ? y * 5 / (12 * scale) : y / scale;
    const std::uint8_t* source =
        picture.pixels.data() + static_cast<std::size_t>(sourceY) * picture.width;
    std::uint8_t* row = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
    for (int x = 0; x < out.width; ++x) row[x] = source[x / scale];
  }
  return out;
}

int PictureCommand(const std::vector<std::string>& args) {
  const CommandArgs parsed = SplitCommandArgs(args, {"--scale"}, {"--aspect", "--help", "-h"});
  static const char* const Usage = "usage: orbiplot picture IMAGE OUT.png [--scale N] [--aspect]\n";
  auto usage = [](const std::string& why) {
    std::cerr << "orbiplot picture: " << why << '\n' << Usage;
    return 2;
  };
  if (!parsed.error.empty()) return usage(parsed.error);
  if (parsed.flags.count("--help") || parsed.flags.count("-h")) {
    std::cout << Usage;
    return 0;
  }
  if (parsed.names.size() != 2) return usage("needs the image file and the PNG file to write");
  int scale = 1;
  if (auto it = parsed.values.find("--scale"); it != parsed.values.end()) {
    const std::string& text = it->second;
    scale = 0;
    for (char c : text) {
      if (c < '0' || c > '9' || scale > MaxScale) {
        scale = 0;
        break;
      }
      scale = scale * 10 + (c - '0');
    }
    if (text.empty() || scale < 1 || scale > MaxScale)
      return usage("--scale takes a whole number from 1 to " + std::to_string(MaxScale));
  }
  const std::string& input = parsed.names[0];
  const std::string& output = parsed.names[1];

  // A screen image file is at most its header, 65535 bytes and the end mark long; what
  // follows is not part of it.
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(input, bytes, error, HeaderSize + 65535, true)) {
    std::cerr << "orbiplot picture: " << error << '\n';
    return 1;
  }
  const ScreenImageRead image = ReadScreenImageBytes(bytes);
  if (!image.ok) {
    std::cerr << "orbiplot picture: " << input << ": " << image.error << '\n';
    return 1;
  }
  const GreyPicture picture =
      EnlargePicture(PictureOfDisplay(image.display), scale, parsed.flags.count("--aspect") > 0);
  if (!WriteFileBytes(output, EncodeGreyPng(picture.pixels, picture.width, picture.height),
                      error)) {
    std::cerr << "orbiplot picture: cannot write " << error << '\n';
    return 1;
  }
  return 0;
}

#include "platform/picture.h"

#include <algorithm>
#include <array>

namespace {

std::vector<std::uint8_t> TextBits(const ConsoleState& console) {
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(PictureRowBytes) * ScreenHeight);
  std::uint8_t* out = bits.data();
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int column = 0; column < TextColumns; ++column) {
      const int code = console.cells[static_cast<std::size_t>((y / 8) * TextColumns + column)];
      *out++ = Glyph(code)[static_cast<std::size_t>(y % 8)];
    }
  }
  return bits;
}

}  // namespace

std::vector<std::uint8_t> DisplayBits(const ScreenImage& display) {
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(PictureRowBytes) * ScreenHeight);
  std::uint8_t* out = bits.data();
  for (int y = 0; y < ScreenHeight; ++y) {
    // A row of display memory is the row of the picture, eight pixels a byte.
    const std::uint8_t* row = display.data() + ScreenImageOffset(0, y);
    out = std::copy(row, row + PictureRowBytes, out);
  }
  return bits;
}

std::vector<std::uint8_t> ScreenBits(const ConsoleState& console) {
  return console.mode == ScreenMode::Graphics ? DisplayBits(console.display) : TextBits(console);
}

std::vector<std::uint8_t> PixelsOfBits(const std::vector<std::uint8_t>& bits) {
  // The eight pixels of each byte of bits, the leftmost from bit 7.
  static constexpr auto Eights = [] {
    std::array<std::array<std::uint8_t, 8>, 256> eights{};
    for (int byte = 0; byte < 256; ++byte) {
      for (int bit = 0; bit < 8; ++bit) {
        eights[static_cast<std::size_t>(byte)][static_cast<std::size_t>(bit)] =
            (byte >> (7 - bit)) & 1 ? 255 : 0;
      }
    }
    return eights;
  }();
  std::vector<std::uint8_t> pixels(bits.size() * 8);
  std::uint8_t* out = pixels.data();
  for (std::uint8_t byte : bits) out = std::copy_n(Eights[byte].data(), 8, out);
  return pixels;
}

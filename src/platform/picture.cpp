#include "platform/picture.h"

#include <algorithm>
#include <array>

namespace {

std::vector<std::uint8_t> TextBits(const ConsoleState& console) {
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(PictureRowBytes) * ScreenHeight);
  // Cell by cell: each glyph's eight rows go to the eight rows of the picture it covers.
  for (int row = 0; row < TextRows; ++row) {
    std::uint8_t* top = bits.data() + static_cast<std::size_t>(8 * row * PictureRowBytes);
    for (int column = 0; column < TextColumns; ++column) {
      const auto& glyph = Glyph(console.cells[static_cast<std::size_t>(row * TextColumns + column)]);
      for (std::size_t line = 0; line < 8; ++line) {
        top[line * static_cast<std::size_t>(PictureRowBytes) + static_cast<std::size_t>(column)] =
            glyph[line];
      }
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

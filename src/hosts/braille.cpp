/*
 * Packs each block of 4 x 2 pixels into one dot bit, from the 8 bytes that CellPixels fetches for
 * a cell.
 */
#include "hosts/braille.h"

int BrailleDots(const std::array<std::uint8_t, 8>& rows) {
  // The braille dot numbering: dots 1, 2, 3, 7 run down the left column, 4, 5, 6, 8 down
  // the right one.
  static constexpr int Left[4] = {0x01, 0x02, 0x04, 0x40};
  static constexpr int Right[4] = {0x08, 0x10, 0x20, 0x80};
  int dots = 0;
  for (int band = 0; band < 4; ++band) {
    // Either row of the pair can light a dot: 0x10 in rows[6] alone sets the left dot of band 3,
    // 0x40.
    const int both =
        rows[static_cast<std::size_t>(2 * band)] | rows[static_cast<std::size_t>(2 * band + 1)];
    if (both & 0xF0) dots |= Left[band];
    if (both & 0x0F) dots |= Right[band];
  }
  return dots;
}

std::array<std::uint8_t, 8> CellPixels(const ScreenImage& image, int row, int column) {
  std::array<std::uint8_t, 8> rows{};
  // Rows and columns count from 1, so column 80 starts at x 632.
  const int x = 8 * (column - 1);
  for (int r = 0; r < 8; ++r) {
    const int y = 8 * (row - 1) + r;
    rows[static_cast<std::size_t>(r)] = image[static_cast<std::size_t>(ScreenImageOffset(x, y))];
  }
  return rows;
}

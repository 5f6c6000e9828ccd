#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "hosts/braille.h"

namespace {

using Rows = std::array<std::uint8_t, 8>;

struct Case {
  Rows rows;
  int dots;
};

TEST(BrailleTest, EachDotStandsForFourColumnsByTwoRows) {
  const std::vector<Case> cases = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0x00},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFF},
      {{0x80, 0, 0, 0, 0, 0, 0, 0}, 0x01},                       // top-left pixel: dot 1
      {{0, 0x10, 0, 0, 0, 0, 0, 0}, 0x01},                       // the last pixel of dot 1's area
      {{0x08, 0, 0, 0, 0, 0, 0, 0}, 0x08},                       // top row, right half: dot 4
      {{0, 0, 0x40, 0, 0, 0, 0, 0}, 0x02},                       // rows 2-3, left: dot 2
      {{0, 0, 0, 0x01, 0, 0, 0, 0}, 0x10},                       // rows 2-3, right: dot 5
      {{0, 0, 0, 0, 0x20, 0, 0, 0}, 0x04},                       // rows 4-5, left: dot 3
      {{0, 0, 0, 0, 0, 0x02, 0, 0}, 0x20},                       // rows 4-5, right: dot 6
      {{0, 0, 0, 0, 0, 0, 0, 0x80}, 0x40},                       // rows 6-7, left: dot 7
      {{0, 0, 0, 0, 0, 0, 0x01, 0}, 0x80},                       // rows 6-7, right: dot 8
      {{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}, 0x47},  // left half
      {{0, 0, 0, 0, 0, 0, 0xFF, 0}, 0xC0},                       // a line along the bottom band
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrailleDots(c.rows), c.dots) << testing::PrintToString(c.rows);
  }
}

TEST(BrailleTest, CellsAreReadFromTheInterleavedDisplayMemory) {
  ScreenImage image{};
  // Pixel (x, y) of cell (row 2, column 3): x = 16 + 5, y = 8 + 3 (an odd line).
  const int x = 21;
  const int y = 11;
  image[static_cast<std::size_t>(ScreenImageOffset(x, y))] |=
      static_cast<std::uint8_t>(0x80 >> (x % 8));
  const Rows rows = CellPixels(image, 2, 3);
  EXPECT_EQ(rows, (Rows{0, 0, 0, 0x04, 0, 0, 0, 0}));
  EXPECT_EQ(BrailleCell(image, 2, 3), static_cast<char32_t>(0x2800 + 0x10));
  EXPECT_EQ(BrailleCell(image, 2, 4), static_cast<char32_t>(0x2800));
  EXPECT_EQ(BrailleCell(image, 1, 3), static_cast<char32_t>(0x2800));
  // The bottom-right cell of the screen.
  image[static_cast<std::size_t>(ScreenImageOffset(639, 199))] = 0x01;
  EXPECT_EQ(BrailleCell(image, 25, 80), static_cast<char32_t>(0x2800 + 0x80));
}

}  // namespace

// The 8 x 8 character set: the compiled-in table matches the text art, every character
// can be told from every other, and ortext.bin holds codes 32-127 in its plane layout.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"

namespace {

using Rows = std::array<std::uint8_t, 8>;

// The glyphs as the text art draws them, read here independently of the generator.
std::map<int, Rows> ReadArt() {
  std::ifstream in(std::string(ORBI_SOURCE_DIR) + "/src/platform/font8x8.txt");
  std::map<int, Rows> art;
  std::string line;
  int code = -1;
  int row = 8;
  while (std::getline(in, line)) {
    if (row < 8) {
      std::uint8_t bits = 0;
      for (std::size_t i = 0; i < 8 && i < line.size(); ++i)
        if (line[i] == '#') bits |= static_cast<std::uint8_t>(0x80 >> i);
      art[code][static_cast<std::size_t>(row++)] = bits;
    } else if (line.rfind("char ", 0) == 0) {
      code = std::stoi(line.substr(5));
      art[code] = Rows{};
      row = 0;
    }
  }
  return art;
}

std::vector<std::uint8_t> ReadTextTableFile() {
  std::ifstream in(std::string(ORBI_BINARY_DIR) + "/ortext.bin", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Difference(const Rows& a, const Rows& b) {
  int bits = 0;
  for (std::size_t r = 0; r < 8; ++r) bits += std::popcount(static_cast<unsigned>(a[r] ^ b[r]));
  return bits;
}

bool IsBlankCode(int code) {
  return code == 0 || code == 32 || code == 255;
}

TEST(Font, CompiledTableIsTheTextArt) {
  const std::map<int, Rows> art = ReadArt();
  ASSERT_EQ(art.size(), 256u);
  for (const auto& [code, rows] : art) EXPECT_EQ(Glyph(code), rows) << "code " << code;
}

TEST(Font, EveryCharacterDiffersFromEveryOther) {
  // Only the three blank codes look alike; any other two differ in at least two pixels.
  for (int a = 0; a < 256; ++a) {
    if (IsBlankCode(a)) {
      EXPECT_EQ(Difference(Glyph(a), Rows{}), 0) << "code " << a;
      continue;
    }
    for (int b = a + 1; b < 256; ++b) {
      if (IsBlankCode(b)) continue;
      EXPECT_GE(Difference(Glyph(a), Glyph(b)), 2) << "codes " << a << " and " << b;
    }
  }
}

TEST(Font, BlocksAndShadesHaveTheirShapes) {
  const Rows full = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Glyph(219), full);
  for (std::size_t r = 0; r < 8; ++r) {
    EXPECT_EQ(Glyph(220)[r], r >= 4 ? 0xFF : 0x00);  // lower half
    EXPECT_EQ(Glyph(223)[r], r < 4 ? 0xFF : 0x00);   // upper half
    EXPECT_EQ(Glyph(221)[r], 0xF0);                  // left half
    EXPECT_EQ(Glyph(222)[r], 0x0F);                  // right half
  }
  // Light, medium and dark shade light a quarter, a half and three quarters.
  EXPECT_EQ(Difference(Glyph(176), Rows{}), 16);
  EXPECT_EQ(Difference(Glyph(177), Rows{}), 32);
  EXPECT_EQ(Difference(Glyph(178), Rows{}), 48);
}

// The lines of a box character, 0 none, 1 single, 2 double.
struct BoxArms {
  int code, up, down, left, right;
};

constexpr BoxArms BoxCharacters[] = {
    {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0}, {183, 0, 2, 1, 0},
    {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0},
    {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1},
    {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
    {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2}, {203, 0, 2, 2, 2},
    {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2}, {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1},
    {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1}, {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2},
    {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
};

// The pixels on one edge of a glyph: a column (bit mask) or a row.
std::uint8_t EdgeColumn(const Rows& rows, int bit) {
  std::uint8_t column = 0;
  for (std::size_t r = 0; r < 8; ++r)
    if (rows[r] & (1 << bit)) column |= static_cast<std::uint8_t>(0x80 >> r);
  return column;
}

TEST(Font, BoxLinesMeetTheirNeighbours) {
  // Each line leaves the cell exactly where the plain line of its kind does, so that box
  // characters placed side by side join up; where a character has no line, its edge is dark.
  const std::array<const Rows*, 3> horizontal = {nullptr, &Glyph(196), &Glyph(205)};
  const std::array<const Rows*, 3> vertical = {nullptr, &Glyph(179), &Glyph(186)};
  for (const BoxArms& box : BoxCharacters) {
    const Rows& g = Glyph(box.code);
    const auto h = [&](int type, int bit) {
      return type == 0 ? std::uint8_t{0}
                       : EdgeColumn(*horizontal[static_cast<std::size_t>(type)], bit);
    };
    const auto v = [&](int type, std::size_t row) {
      return type == 0 ? std::uint8_t{0} : (*vertical[static_cast<std::size_t>(type)])[row];
    };
    EXPECT_EQ(EdgeColumn(g, 7), h(box.left, 7)) << "left edge of " << box.code;
    EXPECT_EQ(EdgeColumn(g, 0), h(box.right, 0)) << "right edge of " << box.code;
    EXPECT_EQ(g[0], v(box.up, 0)) << "top edge of " << box.code;
    EXPECT_EQ(g[7], v(box.down, 7)) << "bottom edge of " << box.code;
  }
  // The plain lines run through the whole cell.
  for (std::size_t r = 0; r < 8; ++r) EXPECT_EQ(Glyph(179)[r], Glyph(179)[0]);
  EXPECT_NE(EdgeColumn(Glyph(196), 7), 0);
  EXPECT_EQ(EdgeColumn(Glyph(196), 7), EdgeColumn(Glyph(196), 0));
  EXPECT_NE(Glyph(205), Glyph(196));
  EXPECT_NE(Glyph(186), Glyph(179));
}

TEST(Font, TextTableFileHasHeaderTableAndEndMark) {
  const std::vector<std::uint8_t> file = ReadTextTableFile();
  ASSERT_EQ(file.size(), 7u + 1920u + 1u);
  EXPECT_EQ(file[0], 0xFD);
  EXPECT_EQ(file[5] | (file[6] << 8), 1920);
  EXPECT_EQ(file.back(), 26);
}

TEST(Font, TextTableIsStoredPlaneByPlane) {
  const std::vector<std::uint8_t> file = ReadTextTableFile();
  ASSERT_EQ(file.size(), 1928u);
  const auto tableByte = [&](int slot, int b) {
    return file[static_cast<std::size_t>(7 + 4 * (slot + 96 * (b / 4)) + b % 4)];
  };
  // The underscore, slot 63: width 8 and height 8 in the first plane, the bottom row lit
  // as the last byte of the third plane.
  const std::array<int, 12> underscore = {8, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
  for (int b = 0; b < 12; ++b) EXPECT_EQ(tableByte(63, b), underscore[static_cast<std::size_t>(b)]);
  EXPECT_EQ(file[7 + 4 * 63], 8);
  EXPECT_EQ(file[7 + 4 * (63 + 192) + 3], 0xFF);
  // Every slot: the header, the rows of the character g + 32, and 8 unused zero bytes.
  for (int slot = 0; slot < 96; ++slot) {
    EXPECT_EQ(tableByte(slot, 0), 8);
    EXPECT_EQ(tableByte(slot, 1), 0);
    EXPECT_EQ(tableByte(slot, 2), 8);
    EXPECT_EQ(tableByte(slot, 3), 0);
    for (int r = 0; r < 8; ++r)
      EXPECT_EQ(tableByte(slot, 4 + r), Glyph(slot + 32)[static_cast<std::size_t>(r)])
          << "slot " << slot << " row " << r;
    for (int b = 12; b < 20; ++b) EXPECT_EQ(tableByte(slot, b), 0);
  }
}

}  // namespace

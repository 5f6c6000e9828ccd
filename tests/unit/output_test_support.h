// Shared set-up for the plot output tests: the test host with Scroll Lock on unless a test
// turns it off, a graphics screen with a known picture, and small helpers for pixels, glyph
// tables and screen image files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "top/top.h"
#include "base/program_state.h"
#include "parts/output/output.h"
#include "platform/pc.h"
#include "test_pc.h"

namespace output_test {

using namespace test_pc;

inline bool ImagePixel(const ScreenImage& image, int x, int y) {
  return ((image[static_cast<std::size_t>(ScreenImageOffset(x, y))] >> (7 - x % 8)) & 1) != 0;
}
inline void SetImagePixel(ScreenImage& image, int x, int y, bool lit) {
  auto& byte = image[static_cast<std::size_t>(ScreenImageOffset(x, y))];
  const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
  byte = lit ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}

// A busy picture: every pixel row differs from its neighbours, so a row or a byte taken
// from the wrong place shows.
inline ScreenImage PatternImage() {
  ScreenImage image{};
  std::uint32_t seed = 12345;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      SetImagePixel(image, x, y, ((seed >> 16) & 1) != 0);
    }
  }
  return image;
}

// The 8 rows of a test glyph for a code: different for every code and every row.
inline std::array<std::uint8_t, 8> TestGlyphRows(int code) {
  std::array<std::uint8_t, 8> rows{};
  for (int r = 0; r < 8; ++r) {
    rows[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>((code * 37 + r * 59 + 11) & 0xFF);
  }
  return rows;
}

// A text table whose records are laid out plane by plane: byte b of slot g at offset
// 4 * (g + 96 * (b div 4)) + b mod 4. The unused bytes 12-19 are filled with 0xFF so that
// a glyph drawn from them shows.
inline std::array<std::uint8_t, TextTableSize> TestTextTable() {
  std::array<std::uint8_t, TextTableSize> table{};
  for (int slot = 0; slot < 96; ++slot) {
    std::array<std::uint8_t, 20> record{};
    record.fill(0xFF);
    record[0] = 8;
    record[1] = 0;
    record[2] = 8;
    record[3] = 0;
    const auto rows = TestGlyphRows(slot + 32);
    std::copy(rows.begin(), rows.end(), record.begin() + 4);
    for (int b = 0; b < 20; ++b) {
      table[static_cast<std::size_t>(4 * (slot + 96 * (b / 4)) + b % 4)] =
          record[static_cast<std::size_t>(b)];
    }
  }
  return table;
}

// The bytes of a screen image file of `image`, as the PC writes them.
inline std::string ImageFileBytes(const ScreenImage& image) {
  std::string bytes{static_cast<char>(253), 0, static_cast<char>(184), 0, 0, 0, 64};
  bytes.append(image.begin(), image.end());
  bytes += static_cast<char>(26);
  return bytes;
}

// A fresh PC and program state on the graphics screen, the host in place.
class OutputTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    host.scrollLock = true;
    SetGraphicsMode();
  }
};

}  // namespace output_test

// The compiled-in 8 x 8 character set, generated at build time from font8x8.txt.
#pragma once

#include <array>
#include <cstdint>

// One glyph per CP437 code: 8 rows from the top, leftmost pixel in bit 7.
extern const std::array<std::array<std::uint8_t, 8>, 256> FontTable;

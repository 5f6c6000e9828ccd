// A text cell's 8 x 8 pixels reduced to one braille character of 2 x 4 dots, for hosts
// that can only show characters.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console.h"

// The dot bits (U+2800 + bits) of a cell given as 8 rows, leftmost pixel in bit 7. A dot
// stands for 4 pixel columns by 2 pixel rows and is lit when any of them is.
int BrailleDots(const std::array<std::uint8_t, 8>& rows);

// The braille character for the cell at (row, column) of a display memory.
inline char32_t BrailleCell(const ScreenImage& image, int row, int column) {
  return static_cast<char32_t>(0x2800 + BrailleDots(CellPixels(image, row, column)));
}

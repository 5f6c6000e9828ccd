// The 640 x 200 picture the adapter puts out, the one form every viewer of the screen
// starts from (the dumps, the terminal and window hosts, the picture command): as bits,
// 80 bytes a row from the top row down, the leftmost pixel in the highest bit; or as
// pixels, one byte each, lit 255 and background 0.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/console.h"

inline constexpr int PictureRowBytes = ScreenWidth / 8;

// The display memory's picture: its interleaved rows put in order.
std::vector<std::uint8_t> DisplayBits(const ScreenImage& display);

// What the screen shows: in graphics mode the display memory, in text mode the cells drawn
// with the font (no cursor).
std::vector<std::uint8_t> ScreenBits(const ConsoleState& console);

// Bits as pixels.
std::vector<std::uint8_t> PixelsOfBits(const std::vector<std::uint8_t>& bits);

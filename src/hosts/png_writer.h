// Small PNG encoders for grey pictures: the screen dumps and the terminal's images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The PNG file of a width x height picture, one byte a pixel, rows from the top.
std::vector<std::uint8_t> EncodeGreyPng(const std::vector<std::uint8_t>& pixels, int width,
                                        int height);

// The same PNG file for a two-level picture given as bits: (width + 7) / 8 bytes a row,
// the leftmost pixel in the highest bit; a set bit is 255, a clear one 0.
std::vector<std::uint8_t> EncodeTwoLevelPng(const std::vector<std::uint8_t>& bits, int width,
                                            int height);

// The PNG file of a two-level picture given as one byte a pixel (0 dark, any other value
// lit, read back as 255), as small as a quick encoder makes it: one bit a pixel, each row
// as its difference from the row above (the rows of an enlarged picture repeat), packed by
// zlib's deflate at level 1 with the run-length strategy. For pictures sent down a
// terminal's line; the dumps keep the faster EncodeGreyPng.
std::vector<std::uint8_t> EncodeCompactPng(const std::vector<std::uint8_t>& pixels, int width,
                                           int height);


// A small PNG encoder for 8-bit grey pictures (the screen dumps).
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

// Writes the bytes to a new file (replacing an old one). False, with the reason in
// `error`, when the file cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error);

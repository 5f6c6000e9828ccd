// Numbers as the PC's BASIC has them: 32-bit floats, the standard numeric print form,
// text to number, rounding to whole numbers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/errors.h"

// A minus sign or a blank, then at most seven significant digits, plain or exponent form.
std::string NumberForm(float x);
// The same characters without a string to hold them, for printing them at once.
struct NumberChars {
  char chars[24];
  std::size_t size;
  std::string_view View() const { return {chars, size}; }
};
NumberChars FormatNumber(float x);
// Blanks, tabs and line feeds skipped; sign, digits, one point, exponent (E or D);
// stops at the first other character; no digits gives 0; saturates at +-3.402823E+38.
float TextToNumber(std::string_view text);
// Halves away from zero; outside -32768..32767 raises 6 at the site.
int ToWhole(float x, OperationSite site);
// The nearest whole number, halves away from zero, as a float.
float RoundHalfAway(float x);
// The largest whole number not above x.
float Floor(float x);
// Two bytes as a signed 16-bit little-endian number.
int TwoByteInteger(std::string_view twoBytes);
// a / b in 32-bit floats; b == 0 raises 11 at the site (retry divides again).
float Divide(float a, float b, OperationSite site);

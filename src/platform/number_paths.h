// The quick ways of the number conversions beside the general ways they must agree with.
// The conversions take the quick way wherever it reaches; the unit tests hold each against
// the general one.
#pragma once

#include <optional>
#include <string_view>

// Seven significant digits, the first of them standing for 10^leadExponent.
struct SevenDigits {
  char digits[7];
  int leadExponent;
};

namespace number_digits {
// The first seven significant digits of |x| (finite, not zero), the eighth digit of the
// exact value deciding: halves go away from zero.
SevenDigits FromText(float x);
// The same, or nothing where |x| x 10^k does not fit the arithmetic's 128 bits (below
// about 2^-21 and from 2^104 up) or x is not a normal float.
std::optional<SevenDigits> FromWhole(float x);
}  // namespace number_digits

namespace number_text {
// The value of a text as TextToNumber reads it.
float General(std::string_view text);
// The same for a plain number -- skipped characters, an optional sign, at most 15 digits
// with at most one point among them, skipped characters, nothing else -- or nothing for any
// other text, and where the value lies half-way between two floats.
std::optional<float> Plain(std::string_view text);
}  // namespace number_text

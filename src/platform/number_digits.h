// The significant digits behind the numeric print form, in two ways that must agree: the
// quick one, by whole-number arithmetic on the float's exact value, and the general one,
// from its full decimal expansion. The print form uses the quick one wherever it reaches;
// the unit tests hold it against the general one.
#pragma once

#include <optional>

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

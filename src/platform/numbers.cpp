// Numbers as the PC's BASIC has them: the standard print form with seven significant
// digits, text to number, whole-number rounding.
#include "platform/numbers.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr float LargestNumber = std::numeric_limits<float>::max();  // shows as 3.402823E+38

// A whole number held exactly in 32-bit limbs, the lowest first. The largest it has to hold
// is 2^24 x 5^149 (370 bits), the exact expansion of the smallest floats.
class WideNumber {
 public:
  explicit WideNumber(std::uint32_t value) : limbs_{value} {}

  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  // Divides by the divisor in place; the remainder.
  std::uint32_t Divide(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t part = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      rest = part % divisor;
    }
    while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
    return static_cast<std::uint32_t>(rest);
  }

  bool IsZero() const { return size_ == 1 && limbs_[0] == 0; }

 private:
  std::array<std::uint32_t, 13> limbs_{};
  int size_ = 1;
};

// Writes the exact decimal digits of |x| (a finite, non-zero float), without trailing
// zeros, and gives their count and the power of ten the first one stands for. |x| is a
// whole number m times 2^k; for k < 0 that is m x 5^-k x 10^k, so the digits are those of
// a whole number either way. At most 112 digits.
int ExactDigits(float x, char* text, int& firstDigitExponent) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu;
  const int biasedExponent = static_cast<int>(bits >> 23);
  std::uint32_t mantissa = bits & 0x7FFFFFu;
  int twos = -149;  // subnormal: m x 2^-149
  if (biasedExponent != 0) {
    mantissa |= 0x800000u;
    twos = biasedExponent - 150;
  }
  while ((mantissa & 1u) == 0) {
    mantissa >>= 1;
    ++twos;
  }
  constexpr std::uint32_t FivePowers[] = {1,       5,        25,        125,       625,
                                          3125,    15625,    78125,     390625,    1953125,
                                          9765625, 48828125, 244140625, 1220703125};
  const int tens = std::min(twos, 0);
  char* end = text;
  if (twos >= -17 && twos <= 39) {
    // m < 2^24 times 2^39 or times 5^17 still fits in 64 bits.
    std::uint64_t whole = mantissa;
    if (twos > 0) whole <<= twos;
    for (int fives = -twos; fives > 0; fives -= std::min(fives, 13)) {
      whole *= FivePowers[std::min(fives, 13)];
    }
    end = std::to_chars(text, text + 20, whole).ptr;
  } else {
    WideNumber whole(mantissa);
    for (; twos > 0; twos -= std::min(twos, 31)) whole.Multiply(1u << std::min(twos, 31));
    for (int fives = -twos; fives > 0; fives -= std::min(fives, 13)) {
      whole.Multiply(FivePowers[std::min(fives, 13)]);
    }
    // Nine digits at a time from the lowest end; at most 13 groups.
    std::array<std::uint32_t, 13> groups{};
    int count = 0;
    do {
      groups[static_cast<std::size_t>(count++)] = whole.Divide(1000000000u);
    } while (!whole.IsZero());
    end = std::to_chars(text, text + 9, groups[static_cast<std::size_t>(count - 1)]).ptr;
    for (int g = count - 2; g >= 0; --g) {
      std::uint32_t group = groups[static_cast<std::size_t>(g)];
      for (int d = 8; d >= 0; --d, group /= 10) end[d] = static_cast<char>('0' + group % 10);
      end += 9;
    }
  }
  firstDigitExponent = tens + static_cast<int>(end - text) - 1;
  while (end[-1] == '0') --end;
  return static_cast<int>(end - text);
}

// Most numbers in data files have a few digits and a few decimals. Up to 15 digits and a
// power of ten up to 10^22 are both doubles exactly, so one division or multiplication
// gives the double nearest the value, and that rounds to the float nearest the value too,
// unless it lies exactly half-way between two floats: then nothing, and the full
// conversion decides.
constexpr int QuickDigits = 15;

std::optional<float> QuickConversion(std::uint64_t whole, int count, long scale) {
  static constexpr auto Powers = [] {
    std::array<double, 23> powers{};
    double power = 1;
    for (double& p : powers) {
      p = power;
      power *= 10;
    }
    return powers;
  }();
  if (count > QuickDigits || scale < -22 || scale > 22) return std::nullopt;
  const auto exact = static_cast<double>(whole);
  const double power = Powers[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
  const double value = scale < 0 ? exact / power : exact * power;
  // Of a double's 53 significant bits a float keeps 24 (the value is always a normal
  // float here); the 29 below them show a half-way case.
  constexpr std::uint64_t Below = (std::uint64_t{1} << 29) - 1;
  if ((std::bit_cast<std::uint64_t>(value) & Below) == (Below + 1) / 2) return std::nullopt;
  return static_cast<float>(value);
}

// The significant digits of a number as they are read: the first QuickDigits as a whole
// number, and all of them as text once there are more.
struct Significand {
  std::uint64_t whole = 0;
  int count = 0;
  std::string more;

  void Add(char digit) {
    if (count < QuickDigits) {
      whole = whole * 10 + static_cast<std::uint64_t>(digit - '0');
    } else {
      if (count == QuickDigits) more = std::to_string(whole);
      more += digit;
    }
    ++count;
  }
  std::string Text() const { return count > QuickDigits ? more : std::to_string(whole); }
};

}  // namespace

std::string NumberForm(float x) {
  if (std::isnan(x)) return " 0";
  if (std::isinf(x)) x = x < 0 ? -LargestNumber : LargestNumber;
  if (x == 0) return " 0";
  char out[24];
  char* at = out;
  *at++ = std::signbit(x) ? '-' : ' ';

  // Whole numbers of up to seven digits show as they are.
  const float magnitude = std::fabs(x);
  if (magnitude <= 9999999.0f && magnitude == std::floor(magnitude)) {
    at = std::to_chars(at, out + sizeof out, static_cast<std::uint32_t>(magnitude)).ptr;
    return std::string(out, at);
  }

  char exact[120];
  int leadExponent = 0;  // the first digit stands for 10^leadExponent
  const int exactCount = ExactDigits(x, exact, leadExponent);
  std::fill(exact + exactCount, exact + std::max(exactCount, 8), '0');

  // Seven significant digits, the eighth deciding: halves go away from zero.
  char digits[7];
  std::copy(exact, exact + 7, digits);
  if (exact[7] >= '5') {
    int i = 6;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';  // 9999999 and up: 1000000 of the next power
      ++leadExponent;
    }
  }
  int n = 7;
  while (n > 1 && digits[n - 1] == '0') --n;

  // The value is the n-digit whole number D times 10^e.
  const int e = leadExponent - (n - 1);
  if (e >= -7 && n + e <= 7) {
    if (e >= 0) {
      at = std::copy(digits, digits + n, at);
      at = std::fill_n(at, e, '0');
    } else if (n + e > 0) {
      at = std::copy(digits, digits + n + e, at);
      *at++ = '.';
      at = std::copy(digits + n + e, digits + n, at);
    } else {
      *at++ = '.';
      at = std::fill_n(at, -(n + e), '0');
      at = std::copy(digits, digits + n, at);
    }
    return std::string(out, at);
  }
  *at++ = digits[0];
  if (n > 1) {
    *at++ = '.';
    at = std::copy(digits + 1, digits + n, at);
  }
  const int shown = n + e - 1;  // -45..38
  *at++ = 'E';
  *at++ = shown < 0 ? '-' : '+';
  *at++ = static_cast<char>('0' + std::abs(shown) / 10);
  *at++ = static_cast<char>('0' + std::abs(shown) % 10);
  return std::string(out, at);
}

float TextToNumber(std::string_view text) {
  // Collect the number's characters, skipping blanks, tabs and line feeds wherever they are.
  std::size_t i = 0;
  auto next = [&]() -> int {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
  };
  bool negative = false;
  if (int c = next(); c == '+' || c == '-') {
    negative = c == '-';
    ++i;
  }
  Significand mantissa;
  int pointShift = 0;  // digits after the point
  bool seenPoint = false;
  bool seenDigit = false;
  for (int c = next(); c != -1; c = next()) {
    if (c >= '0' && c <= '9') {
      seenDigit = true;
      // Leading zeros carry nothing; they are dropped to keep the text short.
      if (!(mantissa.count == 0 && c == '0')) mantissa.Add(static_cast<char>(c));
      if (seenPoint) ++pointShift;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    ++i;
  }
  if (!seenDigit || mantissa.count == 0) return 0.0f;

  long exponent = 0;
  if (int c = next(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
    bool expNegative = false;
    if (int s = next(); s == '+' || s == '-') {
      expNegative = s == '-';
      ++i;
    }
    for (int d = next(); d >= '0' && d <= '9'; d = next()) {
      if (exponent < 100000) exponent = exponent * 10 + (d - '0');
      ++i;
    }
    if (expNegative) exponent = -exponent;
  }
  // The value is mantissa x 10^(exponent - pointShift); its first digit stands for
  // 10^order. Far outside the float range the answer is known without converting.
  const long scale = exponent - pointShift;
  const long order = scale + mantissa.count - 1;
  float value = 0.0f;
  if (const std::optional<float> quick = QuickConversion(mantissa.whole, mantissa.count, scale)) {
    value = *quick;
  } else if (order > 40) {
    value = LargestNumber;
  } else if (order < -50) {
    value = 0.0f;
  } else {
    // The C library's conversion rounds to the nearest float as well; in the C locale,
    // whatever locale a host has chosen.
    static const locale_t C = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string number = mantissa.Text() + "e" + std::to_string(scale);
    value = strtof_l(number.c_str(), nullptr, C);
    if (std::isinf(value)) value = LargestNumber;
  }
  return negative && value != 0 ? -value : value;
}

int ToWhole(float x, OperationSite site) {
  GuardedOperation(site);
  for (;;) {
    const float whole = RoundHalfAway(x);
    if (whole >= -32768.0f && whole <= 32767.0f) return static_cast<int>(whole);
    RaiseError(ErrorCode::Overflow, site);
  }
}

// Without the maths library's round, which a short run would otherwise load for it alone.
float RoundHalfAway(float x) {
  constexpr float Whole = 8388608.0f;  // 2^23: from here on every float is whole
  if (!(std::fabs(x) < Whole)) return x;
  const auto truncated = static_cast<float>(static_cast<std::int32_t>(x));
  const float rest = x - truncated;  // exact
  if (rest >= 0.5f) return truncated + 1.0f;
  if (rest <= -0.5f) return truncated - 1.0f;
  return truncated;
}

float Floor(float x) {
  return std::floor(x);
}

int TwoByteInteger(std::string_view twoBytes) {
  const unsigned low = twoBytes.size() > 0 ? static_cast<unsigned char>(twoBytes[0]) : 0;
  const unsigned high = twoBytes.size() > 1 ? static_cast<unsigned char>(twoBytes[1]) : 0;
  const int value = static_cast<int>(low | (high << 8));
  return value >= 32768 ? value - 65536 : value;
}

float Divide(float a, float b, OperationSite site) {
  GuardedOperation(site);
  for (;;) {
    if (b != 0) {
      const float q = a / b;
      if (std::isinf(q)) return q < 0 ? -LargestNumber : LargestNumber;
      return std::isnan(q) ? 0.0f : q;
    }
    RaiseError(ErrorCode::DivisionByZero, site);
  }
}

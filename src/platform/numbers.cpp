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

#include "platform/number_paths.h"

namespace {

constexpr float LargestNumber = std::numeric_limits<float>::max();  // shows as 3.402823E+38

// A float is a whole number times a power of two, so its decimal expansion ends: at most
// 112 significant digits (the smallest floats have 2^24 x 5^149 in them). With 112 digits
// after the first, to_chars writes every one, unrounded.
constexpr int ExactPrecision = 112;

// Eight digits to seven: the eighth decides, halves going away from zero.
SevenDigits RoundEighth(const char (&eight)[8], int leadExponent) {
  SevenDigits out{};
  std::copy(eight, eight + 7, out.digits);
  out.leadExponent = leadExponent;
  if (eight[7] >= '5') {
    int i = 6;
    while (i >= 0 && out.digits[i] == '9') out.digits[i--] = '0';
    if (i >= 0) {
      ++out.digits[i];
    } else {
      out.digits[0] = '1';  // 9999999 and up: 1000000 of the next power
      ++out.leadExponent;
    }
  }
  return out;
}

// 10^0 .. 10^(N-1) in T.
template <typename T, std::size_t N>
constexpr std::array<T, N> PowersOfTenIn() {
  std::array<T, N> powers{};
  T power = 1;
  for (T& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}

using Whole128 = unsigned __int128;

// 10^0 .. 10^38, the powers of ten a 128-bit whole number holds.
constexpr auto PowersOfTen = PowersOfTenIn<Whole128, 39>();

// 5^k times a float's 24-bit significand stays below 2^128 up to this k.
constexpr int MaxFivePower = 44;

}  // namespace

namespace number_digits {

SevenDigits FromText(float x) {
  char exact[ExactPrecision + 16];
  const char* end = std::to_chars(exact, exact + sizeof exact, std::fabs(x),
                                  std::chars_format::scientific, ExactPrecision)
                        .ptr;
  // d.ddd...de+XX or d.ddd...de-XX, with ExactPrecision digits after the point
  char eight[8];
  eight[0] = exact[0];
  std::copy(exact + 2, exact + 9, eight + 1);
  int leadExponent = 0;
  const char* exponentSign = exact + 2 + ExactPrecision + 1;
  std::from_chars(exponentSign + 1, end, leadExponent);
  if (*exponentSign == '-') leadExponent = -leadExponent;
  return RoundEighth(eight, leadExponent);
}

std::optional<SevenDigits> FromWhole(float x) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu;
  const int biased = static_cast<int>(bits >> 23);
  if (biased == 0 || biased == 0xFF) return std::nullopt;  // zero, subnormal, inf, nan
  const Whole128 significand = (bits & 0x7FFFFFu) | 0x800000u;
  const int power = biased - 150;  // |x| = significand x 2^power
  if (power < -MaxFivePower || power > 103) return std::nullopt;
  // |x| x 10^k, a whole number: significand x 2^power with k = 0, or with k = -power the
  // twos cancel and significand x 5^k is left.
  Whole128 n = significand;
  int k = 0;
  if (power >= 0) {
    n <<= power;
  } else {
    k = -power;
    for (int i = 0; i < k; ++i) n *= 5;
  }
  int count = 1;  // decimal digits of n
  while (count < static_cast<int>(PowersOfTen.size()) &&
         n >= PowersOfTen[static_cast<std::size_t>(count)])
    ++count;
  // The first eight digits (whole numbers of fewer digits filled with zeros, exactly).
  auto lead = static_cast<std::uint32_t>(
      count >= 8 ? n / PowersOfTen[static_cast<std::size_t>(count - 8)]
                 : n * PowersOfTen[static_cast<std::size_t>(8 - count)]);
  char eight[8];
  for (int i = 7; i >= 0; --i, lead /= 10) eight[i] = static_cast<char>('0' + lead % 10);
  return RoundEighth(eight, count - 1 - k);
}

}  // namespace number_digits

namespace {

// The first seven significant digits of |x| (a finite, non-zero float), the eighth digit
// of the exact value deciding: halves go away from zero. (to_chars' own rounding at seven
// digits would take them to even.) Whole-number arithmetic gives them for nearly every
// float, far quicker than writing out the full expansion.
SevenDigits RoundedDigits(float x) {
  if (const std::optional<SevenDigits> digits = number_digits::FromWhole(x)) return *digits;
  return number_digits::FromText(x);
}

// Most numbers in data files have a few digits and a few decimals. Up to 15 digits and a
// power of ten up to 10^22 are both doubles exactly, so one division or multiplication
// gives the double nearest the value, and that rounds to the float nearest the value too,
// unless it lies exactly half-way between two floats: then nothing, and the full
// conversion decides.
constexpr int QuickDigits = 15;

std::optional<float> QuickConversion(std::uint64_t whole, int count, long scale) {
  static constexpr auto Powers = PowersOfTenIn<double, 23>();  // each exact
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

NumberChars FormatNumber(float x) {
  NumberChars form{};
  char* const out = form.chars;
  char* at = out;
  // The length is known once `at` stands after the last character.
  const auto done = [&] {
    form.size = static_cast<std::size_t>(at - out);
    return form;
  };
  if (std::isinf(x)) x = x < 0 ? -LargestNumber : LargestNumber;
  if (std::isnan(x) || x == 0) {
    at = std::copy_n(" 0", 2, at);
    return done();
  }
  *at++ = std::signbit(x) ? '-' : ' ';

  // Whole numbers of up to seven digits show as they are.
  const float magnitude = std::fabs(x);
  // (Truncating to a whole number and back tests that without the maths library's floor.)
  if (magnitude <= 9999999.0f &&
      magnitude == static_cast<float>(static_cast<std::uint32_t>(magnitude))) {
    at = std::to_chars(at, out + sizeof form.chars, static_cast<std::uint32_t>(magnitude)).ptr;
    return done();
  }

  const auto [digits, leadExponent] = RoundedDigits(x);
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
    return done();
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
  return done();
}

std::string NumberForm(float x) {
  return std::string(FormatNumber(x).View());
}

namespace {
bool Skipped(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
}  // namespace

namespace number_text {

std::optional<float> Plain(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end && Skipped(*at)) ++at;
  const bool negative = at != end && *at == '-';
  if (at != end && (*at == '-' || *at == '+')) ++at;
  std::uint64_t whole = 0;
  int digits = 0;
  int afterPoint = -1;  // digits after the point, once there is one
  for (; at != end; ++at) {
    if (*at >= '0' && *at <= '9') {
      whole = whole * 10 + static_cast<std::uint64_t>(*at - '0');
      ++digits;
      if (afterPoint >= 0) ++afterPoint;
    } else if (*at == '.' && afterPoint < 0) {
      afterPoint = 0;
    } else {
      break;
    }
  }
  while (at != end && Skipped(*at)) ++at;
  if (at != end || digits == 0 || digits > QuickDigits) return std::nullopt;
  if (whole == 0) return 0.0f;
  const std::optional<float> value = QuickConversion(whole, digits, -std::max(afterPoint, 0));
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

float General(std::string_view text) {
  // Collect the number's characters, skipping blanks, tabs and line feeds wherever they are.
  std::size_t i = 0;
  auto next = [&]() -> int {
    while (i < text.size() && Skipped(text[i])) ++i;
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

}  // namespace number_text

// Nearly every number in a data file is plain: blanks round a signed run of digits with a
// point among them. That form has a short way; anything else goes the general one.
float TextToNumber(std::string_view text) {
  if (const std::optional<float> plain = number_text::Plain(text)) return *plain;
  return number_text::General(text);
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

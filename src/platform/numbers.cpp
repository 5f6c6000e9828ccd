// Numbers as the PC's BASIC has them: the standard print form with seven significant
// digits, text to number, whole-number rounding.
#include "platform/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr float LargestNumber = std::numeric_limits<float>::max();  // shows as 3.402823E+38

// The exact decimal digits of |x| (a finite, non-zero float) and the power of ten of the
// first one: |x| = 0.d1d2d3... x 10^(pointPosition). A float's exact value never has more
// than 112 significant digits, so 120 digits after the first are exact and end in zeros.
void ExactDigits(float x, std::string& digits, int& firstDigitExponent) {
  char text[160];
  std::snprintf(text, sizeof text, "%.120e", std::fabs(static_cast<double>(x)));
  std::string_view view(text);
  const auto e = view.find('e');
  digits.clear();
  for (char c : view.substr(0, e)) {
    if (c >= '0' && c <= '9') digits += c;
  }
  firstDigitExponent = std::stoi(std::string(view.substr(e + 1)));
}

}  // namespace

std::string NumberForm(float x) {
  if (std::isnan(x)) return " 0";
  if (std::isinf(x)) x = x < 0 ? -LargestNumber : LargestNumber;
  std::string out(1, std::signbit(x) && x != 0 ? '-' : ' ');
  if (x == 0) return out + "0";

  std::string exact;
  int leadExponent = 0;  // the first digit stands for 10^leadExponent
  ExactDigits(x, exact, leadExponent);

  // Seven significant digits, the eighth deciding: halves go away from zero.
  std::string digits = exact.substr(0, 7);
  if (exact[7] >= '5') {
    int i = 6;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++leadExponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // The value is the n-digit whole number D times 10^e.
  const int n = static_cast<int>(digits.size());
  const int e = leadExponent - (n - 1);
  if (e >= -7 && n + e <= 7) {
    if (e >= 0) {
      out += digits + std::string(e, '0');
    } else if (n + e > 0) {
      out += digits.substr(0, n + e) + "." + digits.substr(n + e);
    } else {
      out += "." + std::string(-(n + e), '0') + digits;
    }
    return out;
  }
  out += digits[0];
  if (n > 1) out += "." + digits.substr(1);
  const int shown = n + e - 1;
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", shown < 0 ? '-' : '+', std::abs(shown));
  return out + exponent;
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
  std::string mantissa;
  int pointShift = 0;  // digits after the point
  bool seenPoint = false;
  bool seenDigit = false;
  for (int c = next(); c != -1; c = next()) {
    if (c >= '0' && c <= '9') {
      seenDigit = true;
      // Leading zeros carry nothing; they are dropped to keep the text short.
      if (!(mantissa.empty() && c == '0')) mantissa += static_cast<char>(c);
      if (seenPoint) ++pointShift;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    ++i;
  }
  if (!seenDigit || mantissa.empty()) return 0.0f;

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
  const long order = scale + static_cast<long>(mantissa.size()) - 1;
  float value = 0.0f;
  if (order > 40) {
    value = LargestNumber;
  } else if (order < -50) {
    value = 0.0f;
  } else {
    const std::string number = mantissa + "e" + std::to_string(scale);
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) value = order > 0 ? LargestNumber : 0.0f;
    if (std::isinf(value)) value = LargestNumber;
  }
  return negative && value != 0 ? -value : value;
}

int ToWhole(float x, OperationSite site) {
  GuardedOperation(site);
  for (;;) {
    const float whole = std::round(x);  // halves away from zero
    if (whole >= -32768.0f && whole <= 32767.0f) return static_cast<int>(whole);
    RaiseError(ErrorCode::Overflow, site);
  }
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

// Numbers: the print form, text to number, whole-number rounding, two-byte integers,
// division.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/number_paths.h"
#include "platform/numbers.h"

namespace {

constexpr OperationSite TestSite{777};

float RepeatedSum(float step, int times) {
  float sum = 0.0f;
  for (int i = 0; i < times; ++i) sum += step;
  return sum;
}

struct FormCase {
  float value;
  const char* shown;
};

TEST(NumberForm, PlainAndExponentForms) {
  const FormCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {5.0f, " 5"},
      {-5.0f, "-5"},
      {-0.25f, "-.25"},
      {0.001f, " .001"},
      {1.5f, " 1.5"},
      {100.0f, " 100"},
      {1234567.0f, " 1234567"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {-10000000.0f, "-1E+07"},
      {12345678.0f, " 1.234568E+07"},  // eight digits: rounded, then too long for plain
      {123456789.0f, " 1.234568E+08"},
      {1e-7f, " .0000001"},  // seven places after the point still fit
      {1.5e-7f, " 1.5E-07"},
      {1e-8f, " 1E-08"},
      {0.0123456f, " .0123456"},       // exactly ...5999 rounds up to ...6, trailing zero gone
      {0.01234567f, " 1.234567E-02"},  // eight places would be needed
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {-2.0f / 3.0f, "-.6666667"},
      {1e38f, " 1E+38"},  // 9.9999997E+37 rounds up to a new first digit
      {FLT_MAX, " 3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      {1.4e-45f, " 1.401298E-45"},  // the smallest number there is
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(NumberForm(c.value), c.shown) << "value " << c.value;
  }
}

TEST(NumberForm, HalvesRoundAwayFromZeroFromTheExactValue) {
  const FormCase cases[] = {
      {1000000.5f, " 1000001"},
      {-1000000.5f, "-1000001"},
      {1048576.5f, " 1048577"},
      {9999999.5f, " 1E+07"},  // the carry reaches an eighth digit
      {-9999999.5f, "-1E+07"},
      {1000000.25f, " 1000000"},
      // Whole, but eight digits: halves to even would give 1E+07.
      {10000005.0f, " 1.000001E+07"},
      {-10000005.0f, "-1.000001E+07"},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(NumberForm(c.value), c.shown) << "value " << c.value;
  }
}

// Floats whose exact value lies a hair below a half of the seventh digit (the eighth digit
// a 4 followed by a row of 9s) stay down, though any shorter rounding on the way would
// turn them into a half; exact halves go up where halves-to-even would stay.
TEST(NumberForm, OnlyTheExactValueDecidesNearAHalf) {
  struct BitsCase {
    std::uint32_t bits;
    const char* shown;
  };
  const BitsCase cases[] = {
      {0x3F5DE56Cu, " .8667819"},      // .86678194999694824...
      {0x3BBFE46Au, " 5.856086E-03"},  // .0058560864999890327...
      {0x3AEE6541u, " 1.818813E-03"},  // .0018188134999945759...
      {0x563586EFu, " 4.989778E+13"},  // 49897784999936
      {0x3A000000u, " 4.882813E-04"},  // 2^-11 = .00048828125 exactly
      {0x00000001u, " 1.401298E-45"},  // 2^-149, whose exact value has 105 digits
  };
  for (const BitsCase& c : cases) {
    const float value = std::bit_cast<float>(c.bits);
    EXPECT_EQ(NumberForm(value), c.shown) << std::hex << c.bits;
    EXPECT_EQ(NumberForm(-value), std::string("-") + (c.shown + 1)) << std::hex << c.bits;
  }
}

// The quick digits (whole-number arithmetic) against the general ones (the full decimal
// expansion): the floats near a half above, the ends of the quick way's reach, the steps
// of the decimal powers where the digit count changes, a dense run of data-like values and
// a sweep over every exponent. Where the quick way gives nothing the print form takes the
// general one, so only its reach is held here.
TEST(NumberForm, QuickDigitsAgreeWithTheFullExpansion) {
  std::vector<std::uint32_t> bits = {0x3F5DE56Cu, 0x3BBFE46Au, 0x3AEE6541u, 0x563586EFu,
                                     0x3A000000u, 0x4B18967Fu, 0x4B189680u, 0x4B7FFFFFu};
  for (const int power : {-44, -43, 0, 1, 102, 103}) {
    // the smallest and largest significand of |x| = significand x 2^power
    const auto biased = static_cast<std::uint32_t>(power + 150);
    bits.push_back(biased << 23);
    bits.push_back((biased << 23) | 0x7FFFFFu);
  }
  for (float ten = 1e-6f; ten < 1e30f; ten *= 10) {
    const std::uint32_t b = std::bit_cast<std::uint32_t>(ten);
    for (std::uint32_t d = 0; d < 8; ++d) bits.insert(bits.end(), {b - d, b + d});
  }
  for (std::uint32_t b = std::bit_cast<std::uint32_t>(11364.18f); b < std::bit_cast<std::uint32_t>(11364.18f) + 20000; ++b) {
    bits.push_back(b);
  }
  for (std::uint32_t b = 0x00800000u; b < 0x7F800000u; b += 40009u) bits.push_back(b);

  int quick = 0;
  for (const std::uint32_t b : bits) {
    const float x = std::bit_cast<float>(b);
    const std::optional<SevenDigits> fast = number_digits::FromWhole(x);
    const std::uint32_t biased = b >> 23;
    // Its reach: every normal float from 2^-44 x 2^23 up to below 2^127.
    EXPECT_EQ(fast.has_value(), biased >= 106 && biased <= 253) << std::hex << b;
    if (!fast) continue;
    ++quick;
    const SevenDigits general = number_digits::FromText(x);
    EXPECT_EQ(std::string(fast->digits, 7), std::string(general.digits, 7)) << std::hex << b;
    EXPECT_EQ(fast->leadExponent, general.leadExponent) << std::hex << b;
  }
  EXPECT_GT(quick, 30000);
}

TEST(NumberForm, SumsBuiltByRepeatedFloatAddition) {
  // 0.1 ten times is 1.0000001192...: seven digits show 1.
  EXPECT_EQ(NumberForm(RepeatedSum(0.1f, 10)), " 1");
  // 10.0000019...: the error stays beyond the seventh digit.
  EXPECT_EQ(NumberForm(RepeatedSum(0.1f, 100)), " 10");
  // 10.0001335...: here the error reaches the seventh digit and shows.
  EXPECT_EQ(NumberForm(RepeatedSum(0.01f, 1000)), " 10.00013");
}

TEST(NumberForm, NeverShowsInfinityOrNotANumber) {
  EXPECT_EQ(NumberForm(INFINITY), " 3.402823E+38");
  EXPECT_EQ(NumberForm(-INFINITY), "-3.402823E+38");
  EXPECT_EQ(NumberForm(NAN), " 0");
}

struct TextCase {
  const char* text;
  float value;
};

// The short way for plain numbers against the general conversion: every text either gives
// nothing (the general way then reads it) or the general way's value, to the bit.
TEST(TextToNumber, PlainNumbersAgreeWithTheGeneralConversion) {
  const char* const texts[] = {
      "0", "-0", "+0", "  11364.18", "11364.18  ", "-12.5", "+7", ".5", "5.", ".", "-", "",
      "   ", "007.50", "0.000001", "123456789012345", "1234567890123456", "999999999999999",
      "0.00000000000001", "16777217", "16777219", "33554433", "0.1", "3.4028235e38", "1E5",
      "12,5", "1 234", "- 5", "1.2.3", "\t42\n", "4\t", "12a", "$5", "1e", "9999999.5",
      "0.30000001192092896", "8388609.5", "-8388609.5",
  };
  int plain = 0;
  for (const char* text : texts) {
    const float general = number_text::General(text);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(general), std::bit_cast<std::uint32_t>(TextToNumber(text)))
        << text;
    if (const std::optional<float> quick = number_text::Plain(text)) {
      ++plain;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(*quick), std::bit_cast<std::uint32_t>(general)) << text;
    }
  }
  EXPECT_GT(plain, 15);
  // Data-like amounts with two decimals, and numbers of all lengths of digits (a few lie
  // half-way between two floats, which the short way leaves to the general one).
  std::mt19937 random(7);
  int quickCount = 0;
  for (int n = 0; n < 20000; ++n) {
    const std::string text = std::to_string(random() % 100000000) + "." +
                             std::to_string(random() % 100) + std::string(n % 3, ' ');
    const std::string digits = std::to_string(random()).substr(0, 1 + n % 10);
    for (const std::string& t : {text, "-" + text, digits, "0." + digits}) {
      const std::optional<float> quick = number_text::Plain(t);
      if (quick) {
        ++quickCount;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*quick),
                  std::bit_cast<std::uint32_t>(number_text::General(t)))
            << t;
      }
    }
  }
  EXPECT_GT(quickCount, 79000);
}

TEST(TextToNumber, OddInputs) {
  const TextCase cases[] = {
      {"1,234.50", 1.0f},   // the comma ends the number
      {" 1 234", 1234.0f},  // blanks anywhere are skipped
      {"\t4\n2", 42.0f},
      {"$5", 0.0f},
      {"12-345", 12.0f},
      {"1D2", 100.0f},
      {"1d2", 100.0f},
      {"1e2", 100.0f},
      {"25E-1", 2.5f},
      {"1E+2", 100.0f},
      {"1E", 1.0f},
      {"1E+", 1.0f},
      {"-.5", -0.5f},
      {"+7", 7.0f},
      {"- 5", -5.0f},
      {"1.2.3", 1.2f},
      {"12abc", 12.0f},
      {"", 0.0f},
      {"   ", 0.0f},
      {".", 0.0f},
      {"E5", 0.0f},
      {"--5", 0.0f},
      {"0000000000000000000000000000000001", 1.0f},
      {"0.1", 0.1f},
      {"3.402823E+38", 3.402823e38f},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(TextToNumber(c.text), c.value) << "text \"" << c.text << "\"";
  }
}

TEST(TextToNumber, RoundsToTheNearestFloat) {
  // 1 + 2^-24 lies exactly half-way between 1 and the next float: below it gives 1.
  EXPECT_EQ(TextToNumber("1.00000005960464477539062499"), 1.0f);
  EXPECT_EQ(TextToNumber("1.000000059604644775390625000001"), std::nextafter(1.0f, 2.0f));
  EXPECT_EQ(TextToNumber("16777217"), 16777216.0f);  // a tie goes to the even float
}

TEST(TextToNumber, ShortNumbersRoundAsAFullConversionDoes) {
  // Up to seventeen digits with the point anywhere, and exponents around the quick
  // range's edges: the nearest float every time (the largest where none is that large).
  std::mt19937 random(20240601);
  for (int n = 0; n < 300000; ++n) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string text;
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    text.insert(random() % (text.size() + 1), ".");
    if (random() % 2 == 0) text += "E" + std::to_string(static_cast<int>(random() % 61) - 30);
    float nearest = std::strtof(text.c_str(), nullptr);
    if (std::isinf(nearest)) nearest = FLT_MAX;  // saturated
    EXPECT_EQ(std::bit_cast<std::uint32_t>(TextToNumber(text)),
              std::bit_cast<std::uint32_t>(nearest))
        << text;
  }
}

TEST(TextToNumber, HalfWayBetweenTwoFloatsIsDecidedByTheFullConversion) {
  // Ties between two floats go to the even one.
  EXPECT_EQ(TextToNumber("33554434"), 33554432.0f);
  EXPECT_EQ(TextToNumber("33554438"), 33554440.0f);
  // Not ties, but their nearest doubles are: rounding the double once more would pick the
  // even float, on the wrong side.
  for (const char* text :
       {"0.000699181662639603", "0.000495592161314562", "0.0000229317365665338"}) {
    const float nearest = std::strtof(text, nullptr);
    EXPECT_NE(static_cast<float>(std::strtod(text, nullptr)), nearest) << text;
    EXPECT_EQ(TextToNumber(text), nearest) << text;
  }
}

TEST(TextToNumber, SaturatesAtTheLargestNumber) {
  const TextCase cases[] = {
      {"1E39", FLT_MAX},
      {"-1E39", -FLT_MAX},
      {"3.4028236E+38", FLT_MAX},
      {"1E99999999999999999999", FLT_MAX},
      {"99999999999999999999999999999999999999999999999999", FLT_MAX},
      {"1D400", FLT_MAX},
      {"1E-400", 0.0f},
      {"-1E-99999999999", 0.0f},
  };
  for (const TextCase& c : cases) {
    const float v = TextToNumber(c.text);
    EXPECT_EQ(v, c.value) << "text \"" << c.text << "\"";
    EXPECT_TRUE(std::isfinite(v));
  }
  // No negative zero comes out of a minus sign without digits.
  EXPECT_FALSE(std::signbit(TextToNumber("-")));
  EXPECT_FALSE(std::signbit(TextToNumber("-0")));
}

ErrorCode RaisedBy(auto operation) {
  try {
    operation();
  } catch (const UnhandledError& e) {
    EXPECT_EQ(e.site, TestSite);
    return e.code;
  }
  return static_cast<ErrorCode>(0);
}

TEST(RoundHalfAway, IsTheNearestWholeNumberWithHalvesAwayFromZero) {
  const struct {
    float x;
    float whole;
  } cases[] = {
      {2.5f, 3.0f},
      {-2.5f, -3.0f},
      {0.5f, 1.0f},
      {-0.5f, -1.0f},
      {0.49999997f, 0.0f},
      {-0.49999997f, 0.0f},
      {1.4999999f, 1.0f},
      {7.0f, 7.0f},
      {8388607.5f, 8388608.0f},
      {-8388607.5f, -8388608.0f},
      {16777216.0f, 16777216.0f},
      {3.0e38f, 3.0e38f},
      {-3.0e38f, -3.0e38f},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfAway(c.x), c.whole) << c.x;
  EXPECT_TRUE(std::isnan(RoundHalfAway(NAN)));
  EXPECT_EQ(RoundHalfAway(INFINITY), INFINITY);
}

TEST(ToWhole, HalvesAwayFromZeroWithinTheIntegerRange) {
  ArmErrorHandler(nullptr);
  const struct {
    float value;
    int whole;
  } cases[] = {{2.5f, 3},   {-2.5f, -3}, {2.4999f, 2},      {-2.4999f, -2},      {0.5f, 1},
               {-0.5f, -1}, {0.0f, 0},   {32767.4f, 32767}, {-32768.4f, -32768}, {1e-30f, 0}};
  for (const auto& c : cases) EXPECT_EQ(ToWhole(c.value, TestSite), c.whole) << c.value;
  for (float out : {32767.5f, -32768.5f, 1e10f, -1e10f, NAN, INFINITY}) {
    EXPECT_EQ(RaisedBy([&] { ToWhole(out, TestSite); }), ErrorCode::Overflow) << out;
  }
}

TEST(Floor, LargestWholeNumberNotAbove) {
  static_assert(std::is_same_v<decltype(Floor(1.0f)), float>);
  EXPECT_EQ(Floor(2.7f), 2.0f);
  EXPECT_EQ(Floor(-2.5f), -3.0f);
  EXPECT_EQ(Floor(-0.5f), -1.0f);
  EXPECT_EQ(Floor(3.0f), 3.0f);
  EXPECT_EQ(Floor(1e20f), 1e20f);
}

TEST(TwoByteInteger, SignedLittleEndian) {
  const struct {
    std::string bytes;
    int value;
  } cases[] = {{std::string("\x01\x00", 2), 1},     {std::string("\x34\x12", 2), 0x1234},
               {std::string("\xFF\x7F", 2), 32767}, {std::string("\x00\x80", 2), -32768},
               {std::string("\xFF\xFF", 2), -1},    {std::string("\x05", 1), 5}};
  for (const auto& c : cases) EXPECT_EQ(TwoByteInteger(c.bytes), c.value);
}

int DivideRetries = 0;
struct StopRetrying {};
void RetryOnceThenStop(ErrorCode code, OperationSite) {
  EXPECT_EQ(code, ErrorCode::DivisionByZero);
  if (++DivideRetries == 2) throw StopRetrying{};
}

TEST(Divide, ZeroDivisorRaisesAndRetries) {
  ArmErrorHandler(nullptr);
  EXPECT_EQ(Divide(1.0f, 4.0f, TestSite), 0.25f);
  EXPECT_EQ(Divide(1e38f, 1e-10f, TestSite), FLT_MAX);  // no infinity reaches the program
  EXPECT_EQ(RaisedBy([] { Divide(1.0f, 0.0f, TestSite); }), ErrorCode::DivisionByZero);

  // A handler that returns asks for the division again.
  DivideRetries = 0;
  ArmErrorHandler(RetryOnceThenStop);
  EXPECT_THROW(Divide(3.0f, 0.0f, TestSite), StopRetrying);
  EXPECT_EQ(DivideRetries, 2);
  ArmErrorHandler(nullptr);
}

}  // namespace

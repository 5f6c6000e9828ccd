/*
 * Checks the conversions between code page 437, Unicode and UTF-8 in both directions. A table of
 * known pairs and a sweep over codes 1 to 255 cover single characters, and hand-written byte
 * strings cover the UTF-8 encoder and decoder. The last tests convert whole rows and texts.
 * Failure shows differently by direction: a code without a character reads as a blank, while a
 * character without a code gives -1, or no string at all for a text.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

struct Point {
  int code;
  char32_t unicode;
};

// Fixed points of the code page across its ranges: the picture characters, ASCII, the
// accented letters, the box drawing and shades, Greek and mathematics.
const std::vector<Point> Points = {
    {1, 0x263A},   {2, 0x263B},   {3, 0x2665},   {7, 0x2022},   {8, 0x25D8},   {9, 0x25CB},
    {10, 0x25D9},  {13, 0x266A},  {15, 0x263C},  {16, 0x25BA},  {20, 0x00B6},  {21, 0x00A7},
    {24, 0x2191},  {27, 0x2190},  {31, 0x25BC},  {32, 0x0020},  {48, 0x0030},  {65, 0x0041},
    {126, 0x007E}, {127, 0x2302}, {128, 0x00C7}, {130, 0x00E9}, {155, 0x00A2}, {156, 0x00A3},
    {158, 0x20A7}, {159, 0x0192}, {169, 0x2310}, {176, 0x2591}, {177, 0x2592}, {178, 0x2593},
    {179, 0x2502}, {186, 0x2551}, {187, 0x2557}, {188, 0x255D}, {196, 0x2500}, {200, 0x255A},
    {201, 0x2554}, {205, 0x2550}, {219, 0x2588}, {223, 0x2580}, {224, 0x03B1}, {225, 0x00DF},
    {227, 0x03C0}, {230, 0x00B5}, {236, 0x221E}, {240, 0x2261}, {241, 0x00B1}, {248, 0x00B0},
    {249, 0x2219}, {250, 0x00B7}, {251, 0x221A}, {252, 0x207F}, {253, 0x00B2}, {254, 0x25A0},
    {255, 0x00A0},
};

TEST(Cp437Test, KnownCodesMapBothWays) {
  for (const Point& p : Points) {
    EXPECT_EQ(Cp437ToUnicode(p.code), p.unicode) << p.code;
    EXPECT_EQ(UnicodeToCp437(p.unicode), p.code) << p.code;
  }
}

TEST(Cp437Test, EveryCodeHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  // Starts at 1 because code 0 shows as the same blank as code 32, and that blank maps back to 32.
  for (int code = 1; code < 256; ++code) {
    const char32_t c = Cp437ToUnicode(code);
    EXPECT_TRUE(seen.insert(c).second) << "code " << code << " shares its character";
    EXPECT_EQ(UnicodeToCp437(c), code) << code;
  }
}

TEST(Cp437Test, CodeZeroShowsAsBlankAndAsciiStandsForItself) {
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  // Two characters can share a code: both U+0001 and U+263A give 1, so going back from a code
  // yields only the picture.
  for (int c = 0; c < 128; ++c) EXPECT_EQ(UnicodeToCp437(static_cast<char32_t>(c)), c);
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);  // the euro sign is not on the PC
  EXPECT_EQ(UnicodeToCp437(0x2800), -1);
  EXPECT_EQ(Cp437ToUnicode(-1), U' ');
  EXPECT_EQ(Cp437ToUnicode(256), U' ');
}

TEST(Cp437Test, Utf8RoundTrip) {
  // One case for each encoded length, one to four bytes. U+00E9 splits into 00011 and 101001,
  // giving C3 A9.
  const std::vector<std::pair<char32_t, std::string>> cases = {
      {U'A', "A"},
      {0x00E9, "\xC3\xA9"},
      {0x2554, "\xE2\x95\x94"},
      {0x1F600, "\xF0\x9F\x98\x80"},
  };
  for (const auto& [c, bytes] : cases) {
    std::string out;
    AppendUtf8(out, c);
    EXPECT_EQ(out, bytes);
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(bytes, pos), static_cast<long>(c));
    EXPECT_EQ(pos, bytes.size());
  }
}

TEST(Cp437Test, MalformedUtf8IsRefusedOneByteAtATime) {
  const std::vector<std::string> cases = {
      "\x80",              // a continuation byte alone
      "\xC3",              // cut short
      "\xC0\xAF",          // an overlong '/'
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xFF",
  };
  for (const std::string& bytes : cases) {
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(bytes, pos), -1) << testing::PrintToString(bytes);
    // Just one byte is passed over, even in a four-byte sequence, so a caller's loop moves on and
    // can pick up at the next valid byte.
    EXPECT_EQ(pos, 1u);
  }
}

TEST(Cp437Test, RowsOfCodesBecomeUtf8) {
  // The 0 inside the row must come out as a space and not end the text, hence the explicit length.
  const std::uint8_t row[] = {201, 205, 187, 0, 'T', 'M'};
  EXPECT_EQ(Cp437ToUtf8(row, sizeof row), "╔═╗ TM");
}

TEST(Cp437Test, Utf8TextBecomesCodesOrNothing) {
  EXPECT_EQ(Utf8ToCp437("CAFÉ ╔═╗ x"), std::string("CAF\x90 \xC9\xCD\xBB x"));
  // Empty text succeeds with an empty string, which is distinct from nullopt.
  EXPECT_EQ(Utf8ToCp437(""), std::string());
  EXPECT_EQ(Utf8ToCp437("price €"), std::nullopt);   // no code for the euro sign
  EXPECT_EQ(Utf8ToCp437("caf\xC3"), std::nullopt);  // cut short
}

}  // namespace

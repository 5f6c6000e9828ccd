// The terminal host's real pixels: reading the terminal's answers, choosing the protocol,
// the sixel and kitty images decoded back, and the real program in a pseudo-terminal that
// plays a sixel, a kitty and a character-only terminal, its images checked against the
// headless dump of the same screen.
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/terminal_pixels.h"
#include "hosts/terminal_requests.h"

namespace fs = std::filesystem;

namespace {

// ---- Decoders of what the terminal receives ----

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // 255 lit, 0 dark
  friend bool operator==(const Picture&, const Picture&) = default;
};

struct Sixel {
  bool ok = false;
  std::string error;
  int statedWidth = 0;
  int statedHeight = 0;
  int drawnBelow = 0;  // pixels set below the stated height
  Picture picture;     // the stated size; pixels never set stay dark
};

int Number(const std::string& s, std::size_t& p) {
  int value = 0;
  while (p < s.size() && s[p] >= '0' && s[p] <= '9') value = value * 10 + (s[p++] - '0');
  return value;
}

// Decodes one sixel image: ESC P ... q, raster attributes, colours, data, ESC backslash.
Sixel DecodeSixel(const std::string& s) {
  Sixel out;
  std::size_t p = s.find('q');
  if (s.rfind("\x1bP", 0) != 0 || p == std::string::npos) {
    out.error = "not a sixel image";
    return out;
  }
  ++p;
  if (p >= s.size() || s[p] != '"') {
    out.error = "no raster attributes";
    return out;
  }
  ++p;
  Number(s, p);
  ++p;
  Number(s, p);
  ++p;
  out.statedWidth = Number(s, p);
  ++p;
  out.statedHeight = Number(s, p);
  Picture& picture = out.picture;
  picture.width = out.statedWidth;
  picture.height = out.statedHeight;
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
  std::map<int, bool> lit;  // colour register: light or dark
  int colour = 0;
  int x = 0;
  int band = 0;
  while (p < s.size() && s[p] != '\x1b') {
    const char c = s[p];
    if (c == '#') {
      ++p;
      const int n = Number(s, p);
      if (p < s.size() && s[p] == ';') {
        ++p;
        const int kind = Number(s, p);
        int v[3] = {0, 0, 0};
        for (int& value : v) {
          ++p;
          value = Number(s, p);
        }
        if (kind != 2) {
          out.error = "a colour not given as RGB";
          return out;
        }
        lit[n] = v[0] + v[1] + v[2] > 150;
      }
      colour = n;
      continue;
    }
    if (c == '$') {
      x = 0;
      ++p;
      continue;
    }
    if (c == '-') {
      x = 0;
      ++band;
      ++p;
      continue;
    }
    int repeat = 1;
    if (c == '!') {
      ++p;
      repeat = Number(s, p);
    }
    if (p >= s.size() || s[p] < '?' || s[p] > '~') {
      out.error = "a byte that is no sixel at " + std::to_string(p);
      return out;
    }
    const int bits = s[p++] - '?';
    for (int k = 0; k < repeat; ++k, ++x) {
      for (int b = 0; b < 6; ++b) {
        if (!((bits >> b) & 1)) continue;
        const int y = band * 6 + b;
        if (y >= picture.height || x >= picture.width) {
          ++out.drawnBelow;
          continue;
        }
        if (!lit.count(colour)) {
          out.error = "a colour used before it is defined";
          return out;
        }
        picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = lit[colour] ? 255 : 0;
      }
    }
  }
  if (s.compare(p, 2, "\x1b\\") != 0) {
    out.error = "no string terminator";
    return out;
  }
  out.ok = true;
  return out;
}

std::vector<std::uint8_t> FromBase64(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    if (v < 0) continue;
    group = (group << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>((group >> bits) & 0xFF));
    }
  }
  return bytes;
}

std::optional<Picture> DecodePng(const std::vector<std::uint8_t>& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  png.format = PNG_FORMAT_GRAY;
  Picture picture;
  picture.width = static_cast<int>(png.width);
  picture.height = static_cast<int>(png.height);
  picture.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr)) return std::nullopt;
  for (std::uint8_t& v : picture.pixels) v = v > 127 ? 255 : 0;
  return picture;
}

std::optional<Picture> ReadPngFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  return DecodePng(bytes);
}

struct Kitty {
  bool ok = false;
  std::string error;
  std::string firstKeys;  // the keys of the first piece, "a=T,..."
  std::size_t largestPiece = 0;
  Picture picture;
};

// Decodes the kitty image whose first piece starts at `at` (ESC _ G a=T ...), its pieces
// following one another up to the one with m=0.
Kitty DecodeKitty(const std::string& s, std::size_t at) {
  Kitty out;
  std::string data;
  bool first = true;
  for (;;) {
    if (s.compare(at, 3, "\x1b_G") != 0) {
      out.error = "a piece is missing";
      return out;
    }
    const std::size_t semicolon = s.find(';', at);
    const std::size_t end = s.find("\x1b\\", at);
    if (semicolon == std::string::npos || end == std::string::npos || semicolon > end) {
      out.error = "a piece is cut short";
      return out;
    }
    const std::string keys = s.substr(at + 3, semicolon - at - 3);
    if (first) out.firstKeys = keys;
    first = false;
    out.largestPiece = std::max(out.largestPiece, end - semicolon - 1);
    data += s.substr(semicolon + 1, end - semicolon - 1);
    at = end + 2;
    if (keys.find("m=0") != std::string::npos) break;
    if (keys.find("m=1") == std::string::npos) {
      out.error = "a piece says neither m=1 nor m=0";
      return out;
    }
  }
  const std::optional<Picture> picture = DecodePng(FromBase64(data));
  if (!picture) {
    out.error = "the data is no PNG file";
    return out;
  }
  out.picture = *picture;
  out.ok = true;
  return out;
}

// The 640 x 200 picture enlarged to width x height, each pixel showing the one under its
// centre.
Picture Enlarged(const Picture& small, int width, int height) {
  Picture big{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>((2LL * x + 1) * small.width / (2LL * width));
      const int sy = static_cast<int>((2LL * y + 1) * small.height / (2LL * height));
      big.pixels[static_cast<std::size_t>(y) * width + x] =
          small.pixels[static_cast<std::size_t>(sy) * small.width + sx];
    }
  }
  return big;
}

// A picture with single pixels at the corners, stripes one pixel wide in both directions,
// a diagonal and a solid block: every enlargement fault shows somewhere.
Picture TestPattern(int width, int height) {
  Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  auto set = [&](int x, int y) { p.pixels[static_cast<std::size_t>(y) * width + x] = 255; };
  set(0, 0);
  set(width - 1, 0);
  set(0, height - 1);
  set(width - 1, height - 1);
  for (int y = 10; y < height - 10; ++y) {
    for (int x = 10; x < 60 && x < width; x += 2) set(x, y);
  }
  for (int x = 70; x < width - 10; ++x) {
    for (int y = 10; y < 40 && y < height; y += 2) set(x, y);
  }
  for (int i = 0; i < std::min(width, height); ++i) set(i, i);
  for (int y = height / 2; y < height / 2 + 7 && y < height; ++y) {
    for (int x = width / 2; x < width / 2 + 13 && x < width; ++x) set(x, y);
  }
  return p;
}

std::string Describe(const Picture& got, const Picture& want) {
  if (got.width != want.width || got.height != want.height) {
    return std::to_string(got.width) + " x " + std::to_string(got.height) + " instead of " +
           std::to_string(want.width) + " x " + std::to_string(want.height);
  }
  long differ = 0;
  std::string first;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * got.width + x;
      if (got.pixels[i] != want.pixels[i] && differ++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return std::to_string(differ) + " pixels differ, the first at " + first;
}

// ---- The terminal's answers ----

TEST(TerminalAnswersTest, DeviceAttributesTellSixelGraphics) {
  struct Case {
    const char* reply;
    bool sixel;
  };
  const Case cases[] = {
      {"\x1b[?62;4;22c", true}, {"\x1b[?63;1;2;4;6;9;15;22c", true},
      {"\x1b[?62;22c", false},  {"\x1b[?1;2c", false},
      {"\x1b[?4c", false},  // the terminal's class alone, no attribute 4
      {"\x1b[?64;44c", false},
  };
  for (const Case& c : cases) {
    AnswerReader reader;
    reader.Feed(c.reply);
    EXPECT_TRUE(reader.Answers().attributes) << c.reply + 1;
    EXPECT_EQ(reader.Answers().sixel, c.sixel) << c.reply + 1;
    EXPECT_EQ(reader.TakeOther(), "") << c.reply + 1;
  }
}

TEST(TerminalAnswersTest, KittyCellSizeAndTypingInBetweenEvenByteByByte) {
  const std::string stream = "x\x1b_Gi=31;OK\x1b\\y\x1b[A\x1b[6;20;10t\x1bOPz\x1b[?62;4cq";
  for (const bool byteByByte : {false, true}) {
    AnswerReader reader;
    if (byteByByte) {
      for (char c : stream) reader.Feed(std::string(1, c));
    } else {
      reader.Feed(stream);
    }
    const TerminalAnswers& a = reader.Answers();
    EXPECT_TRUE(a.kitty);
    EXPECT_TRUE(a.sixel);
    EXPECT_TRUE(a.attributes);
    EXPECT_EQ(a.cellWidth, 10);
    EXPECT_EQ(a.cellHeight, 20);
    // The keys typed meanwhile, the arrow and F1 among them, stay in order.
    EXPECT_EQ(reader.TakeOther(), "xy\x1b[A\x1bOPzq");
  }
}

TEST(TerminalAnswersTest, RefusalsAndStrangersAreNoAnswers) {
  AnswerReader reader;
  reader.Feed("\x1b_Gi=31;EINVAL:unsupported\x1b\\");  // kitty's protocol, but refused
  reader.Feed("\x1b_Gi=7;OK\x1b\\");                   // an answer to somebody else
  reader.Feed("\x1b[6;0;10t\x1b[6;20;900t");           // unbelievable cell sizes
  reader.Feed("\x1b[4;500;800t");                      // the text area, not asked for
  EXPECT_FALSE(reader.Answers().kitty);
  EXPECT_EQ(reader.Answers().cellWidth, 0);
  EXPECT_FALSE(reader.Answers().attributes);
  // An escape at the very end waits for more; taken, it is a key.
  reader.Feed("\x1b");
  EXPECT_EQ(reader.TakeOther(), "\x1b[4;500;800t\x1b");
  // A sequence that never ends is given to the keyboard after a while.
  AnswerReader endless;
  endless.Feed("\x1b_G" + std::string(600, 'a'));
  EXPECT_EQ(endless.TakeOther().size(), 603u);
}

// However the reads split what the terminal sends, the answers and the other bytes are
// the same; nothing is lost or made up.
TEST(TerminalAnswersTest, SplittingNeverChangesWhatIsRead) {
  const std::vector<std::string> pieces = {"\x1b[?62;4;22c",
                                           "\x1b_Gi=31;OK\x1b\\",
                                           "\x1b[6;20;10t",
                                           "\x1b[A",
                                           "\x1bOP",
                                           "\x1b",
                                           "[",
                                           "?",
                                           ";",
                                           "c",
                                           "_",
                                           "G",
                                           "\\",
                                           "x",
                                           "\xE2\xA0\x80",
                                           "\r",
                                           "\x1b[2;",
                                           "t"};
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 300; ++round) {
    std::string stream;
    const std::uint32_t count = 1 + next(12);
    for (std::uint32_t i = 0; i < count; ++i) stream += pieces[next(pieces.size())];
    AnswerReader whole;
    whole.Feed(stream);
    AnswerReader split;
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t length = 1 + next(4);
      split.Feed(std::string_view(stream).substr(at, length));
      at += length;
    }
    const TerminalAnswers& a = whole.Answers();
    const TerminalAnswers& b = split.Answers();
    EXPECT_EQ(a.attributes, b.attributes) << testing::PrintToString(stream);
    EXPECT_EQ(a.sixel, b.sixel) << testing::PrintToString(stream);
    EXPECT_EQ(a.kitty, b.kitty) << testing::PrintToString(stream);
    EXPECT_EQ(a.cellWidth, b.cellWidth) << testing::PrintToString(stream);
    const std::string other = whole.TakeOther();
    EXPECT_EQ(other, split.TakeOther()) << testing::PrintToString(stream);
    EXPECT_LE(other.size(), stream.size());
  }
}

TEST(TerminalAnswersTest, QueriesAskForTheCursorPositionLast) {
  const std::string all = TerminalQueries(true);
  EXPECT_EQ(all.rfind("\x1b_Gi=31,", 0), 0u) << all;
  EXPECT_NE(all.find("a=q"), std::string::npos);
  EXPECT_EQ(all.substr(all.size() - 7), "\x1b[c\x1b[6n");
  // What st logs it does not know is asked only further on.
  EXPECT_EQ(TerminalQueries(false), "\x1b[c\x1b[6n");
  EXPECT_EQ(FurtherQueries(true), "\x1b[16t\x1b[>c\x1b[>0q\x1b[?1036$p\x1b[6n");
  EXPECT_EQ(FurtherQueries(false), "\x1b[>c\x1b[>0q\x1b[?1036$p\x1b[6n");
}

// The answers of the terminals people have, as they gave them, and what the host makes of
// them: whether it asks further, sets xterm's meta mode (and puts it back), and asks the
// window to grow.
TEST(TerminalAnswersTest, WhatEachTerminalIsSent) {
  struct Case {
    const char* terminal;
    const char* first;    // to the first questions (the kitty query's answer aside)
    const char* further;  // to the further ones, when they are asked
    bool asksFurther;
    const char* metaOn;
    const char* metaBack;
    bool resize;
  };
  const Case cases[] = {
      {"xterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c\x1b[1;1R",
       "\x1b[>41;379;0c\x1bP>|XTerm(379)\x1b\\\x1b[?1036;2$y\x1b[1;1R", true, "\x1b[?1036h",
       "\x1b[?1036l", true},
      {"xterm -ti vt340", "\x1b[?63;1;2;4;6;9;15;16;22;28c\x1b[1;1R",
       "\x1b[6;13;6t\x1b[>19;379;0c\x1bP>|XTerm(379)\x1b\\\x1b[?1036;2$y\x1b[1;1R", true,
       "\x1b[?1036h", "\x1b[?1036l", true},
      {"mlterm", "\x1b[?63;1;2;3;4;6;7;15;18;22;29c\x1b[1;1R",
       "\x1b[6;22;10t\x1b[>24;279;0c\x1b[?1036;2$y\x1b[1;1R", true, "\x1b[?1036h", "\x1b[?1036l",
       true},
      {"kitty", "\x1b[?62;c\x1b[1;1R",
       "\x1b[6;20;9t\x1b[>1;4000;26c\x1bP>|kitty(0.26.5)\x1b\\\x1b[?1036;0$y\x1b[1;1R", true, "",
       "", false},
      {"rxvt-unicode", "\x1b[?1;2c\x1b[1;32R", "\x1b[>85;95;0c\x1b[?1036;0$y\x1b[1;32R", true, "",
       "", true},
      {"VTE", "\x1b[?65;1;9c\x1b[1;1R", "\x1b[>65;7006;1c\x1b[?1036;1$y\x1b[1;1R", true, "", "",
       true},
      {"tmux", "\x1b[?1;2c\x1b[1;1R", "\x1b[>84;0;0c\x1bP>|tmux 3.3a\x1b\\\x1b[1;1R", true, "", "",
       false},
      {"st, alacritty", "\x1b[?6c\x1b[1;1R", "", false, "", "", false},
      {"silent", "", "", false, "", "", false},
  };
  for (const Case& c : cases) {
    AnswerReader reader;
    reader.Feed(c.first);
    const bool further = reader.Answers().position && AsksFurther(reader.Answers());
    EXPECT_EQ(further, c.asksFurther) << c.terminal;
    if (further) {
      reader.AskAgain();
      EXPECT_FALSE(reader.Answers().position);
      reader.Feed(c.further);
      EXPECT_TRUE(reader.Answers().position) << c.terminal;
    }
    EXPECT_EQ(reader.TakeOther(), "") << c.terminal;
    EXPECT_EQ(MetaModeOn(reader.Answers()), c.metaOn) << c.terminal;
    EXPECT_EQ(MetaModeBack(reader.Answers()), c.metaBack) << c.terminal;
    EXPECT_EQ(HonoursResize(reader.Answers()), c.resize) << c.terminal;
  }
}

TEST(TerminalAnswersTest, TheFurtherAnswersRead) {
  AnswerReader reader;
  reader.Feed("\x1b[>41;379;0c\x1bP>|XTerm(379)\x1b\\\x1b[?1036;2$y");
  EXPECT_EQ(reader.Answers().secondary, 41);
  EXPECT_EQ(reader.Answers().version, "XTerm(379)");
  EXPECT_EQ(reader.Answers().metaMode, 2);
  // Another mode's state, a device control string that is no version, and keys that look
  // like them stay keys or go unread.
  AnswerReader other;
  other.Feed("\x1b[?2004;1$y\x1bPzz\x1b\\\x1b[2$x\x1b[>1;2R");
  EXPECT_EQ(other.Answers().metaMode, -1);
  EXPECT_EQ(other.Answers().version, "");
  EXPECT_EQ(other.Answers().secondary, -1);
  EXPECT_EQ(other.TakeOther(), "\x1bPzz\x1b\\\x1b[2$x\x1b[>1;2R");
}

// The cursor position's answer, the last to come, is an answer wherever the cursor is;
// the same final letter after other numbers, or with a private mark, is a key.
TEST(TerminalAnswersTest, TheCursorPositionEndsTheAnswers) {
  struct Case {
    const char* bytes;
    bool position;
    const char* other;
  };
  const Case cases[] = {
      {"\x1b[1;1R", true, ""},
      {"\x1b[25;80R", true, ""},
      {"\x1b[?62;22c\x1b[12;3R", true, ""},
      {"\x1b[?62;22c", false, ""},
      {"a\x1b[3R", false, "a\x1b[3R"},  // one number: not a position
      {"\x1b[?1;2R", false, "\x1b[?1;2R"},
      {"\x1b[1;2;3R", false, "\x1b[1;2;3R"},
  };
  for (const Case& c : cases) {
    AnswerReader reader;
    reader.Feed(c.bytes);
    EXPECT_EQ(reader.Answers().position, c.position) << testing::PrintToString(c.bytes);
    EXPECT_EQ(reader.TakeOther(), c.other) << testing::PrintToString(c.bytes);
  }
  // An unfinished sequence stays for the bytes to come; only what was decided is typed.
  AnswerReader reader;
  reader.Feed("x\x1b[25;");
  EXPECT_EQ(reader.TakeTyped(), "x");
  reader.Feed("1R");
  EXPECT_TRUE(reader.Answers().position);
  EXPECT_EQ(reader.TakeOther(), "");
}

TEST(TerminalAnswersTest, TheProtocolChosen) {
  TerminalAnswers none;
  none.attributes = true;
  TerminalAnswers sixel = none;
  sixel.sixel = true;
  TerminalAnswers both = sixel;
  both.kitty = true;
  TerminalAnswers unfinished;
  unfinished.sixel = true;  // the attributes never came
  struct Case {
    PixelsMode mode;
    TerminalAnswers answers;
    PixelProtocol expected;
  };
  const Case cases[] = {
      {PixelsMode::Auto, none, PixelProtocol::None},
      {PixelsMode::Auto, sixel, PixelProtocol::Sixel},
      {PixelsMode::Auto, both, PixelProtocol::Kitty},
      {PixelsMode::Auto, unfinished, PixelProtocol::None},
      {PixelsMode::Sixel, none, PixelProtocol::Sixel},
      {PixelsMode::Kitty, sixel, PixelProtocol::Kitty},
      {PixelsMode::Off, both, PixelProtocol::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePixels(c.mode, c.answers), c.expected) << static_cast<int>(c.mode);
  }
}

TEST(TerminalAnswersTest, TheCellAreaInPixels) {
  EXPECT_EQ(CellArea(10, 20).width, 800);
  EXPECT_EQ(CellArea(10, 20).height, 500);
  EXPECT_EQ(CellArea(8, 8).width, 640);
  for (const auto& [w, h] : {std::pair{0, 0}, {10, 0}, {65, 20}, {10, 129}, {-3, 20}}) {
    EXPECT_EQ(CellArea(w, h).width, 640) << w << " x " << h;
    EXPECT_EQ(CellArea(w, h).height, 200) << w << " x " << h;
  }
}

// ---- The images ----

TEST(TerminalImagesTest, SixelImagesDecodeToTheExactPixels) {
  SixelEncoder encoder;
  std::string error;
  ASSERT_TRUE(encoder.Open(error)) << error;
  // Heights that are and are not whole six-row bands; widths of several cell sizes.
  for (const auto& [width, height] : {std::pair{640, 200}, {800, 500}, {720, 354}, {13, 7}}) {
    const Picture pattern = TestPattern(width, height);
    const Sixel sixel = DecodeSixel(encoder.Encode(pattern.pixels, width, height));
    ASSERT_TRUE(sixel.ok) << sixel.error;
    EXPECT_EQ(sixel.statedWidth, width);
    EXPECT_EQ(sixel.statedHeight, height);
    EXPECT_EQ(sixel.drawnBelow, 0) << width << " x " << height;
    EXPECT_TRUE(sixel.picture == pattern) << Describe(sixel.picture, pattern);
  }
}

TEST(TerminalImagesTest, TheSixelHeightStated) {
  EXPECT_EQ(StateSixelHeight("\x1bP0;1;0q\"1;1;640;204#0;2;0;0;0", 200),
            "\x1bP0;1;0q\"1;1;640;200#0;2;0;0;0");
  EXPECT_EQ(StateSixelHeight("\x1bP0;1;0q\"1;1;800;504-", 500), "\x1bP0;1;0q\"1;1;800;500-");
  // Without raster attributes, or cut short, nothing is changed.
  for (const char* s :
       {"\x1bP0;1;0q#0;2;0;0;0", "\x1bP0;1;0q\"1;1;640", "\x1bP0;1;0q\"1;1;640;", "no image"}) {
    EXPECT_EQ(StateSixelHeight(s, 200), s);
  }
}

TEST(TerminalImagesTest, KittyImagesArePngFilesInPieces) {
  for (const auto& [width, height] : {std::pair{800, 500}, {1, 1}}) {
    const Picture pattern = TestPattern(width, height);
    const std::string image = KittyImage(pattern.pixels, width, height, 77);
    const Kitty kitty = DecodeKitty(image, 0);
    ASSERT_TRUE(kitty.ok) << kitty.error;
    for (const char* key : {"a=T", "f=100", "q=2", "C=1", "i=77", "c=80", "r=25"}) {
      EXPECT_NE(kitty.firstKeys.find(key), std::string::npos) << key << " in " << kitty.firstKeys;
    }
    EXPECT_LE(kitty.largestPiece, 4096u);
    EXPECT_TRUE(kitty.picture == pattern) << Describe(kitty.picture, pattern);
  }
  EXPECT_EQ(KittyDelete(77), "\x1b_Ga=d,d=I,q=2,i=77\x1b\\");
}

// ---- The real program in a pseudo-terminal ----

// What the pretend terminal answers, in the order it was asked.
struct Terminal {
  const char* attributes = "\x1b[?62;22c";  // nullptr: not answered
  bool kitty = false;
  int pixelWidth = 800;  // of the 80 x 26 cells; 0: not told
  int pixelHeight = 520;
  bool position = true;  // the cursor position is answered
};

// A terminal that answers nothing at all.
constexpr Terminal Silent{nullptr, false, 0, 0, false};

class PseudoTerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    work_ =
        fs::temp_directory_path() / ("orbi_pixels_test_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work_);
    fs::create_directories(work_ / "drive");
    fs::create_directories(work_ / "program");
    fs::copy_file(fs::path(ORBI_BINARY_DIR) / "ortext.bin", work_ / "program" / "ortext.bin");
    WritePlot();
    Headless();
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    fs::remove_all(work_);
  }

  // A saved plot of the test pattern, to be loaded with F3.
  void WritePlot() {
    const Picture pattern = TestPattern(640, 200);
    std::vector<std::uint8_t> file = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x40};
    std::vector<std::uint8_t> memory(16384, 0);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (pattern.pixels[static_cast<std::size_t>(y) * 640 + x] == 0) continue;
        memory[static_cast<std::size_t>(8192 * (y % 2) + 80 * (y / 2) + x / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    file.insert(file.end(), memory.begin(), memory.end());
    file.push_back(26);
    std::ofstream(work_ / "drive" / "PATTERN.PLT", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }

  // The screen the terminal must show, from the headless host: after the keys, the
  // picture `plot_`.
  void Headless(const std::string& keys = "a<Enter>e<Enter><F3><Enter>") {
    { std::ofstream(work_ / "plot.keys") << keys << "{dump plot}"; }
    const std::string command = "cd '" + work_.string() + "' && '" + ORBI_BINARY_DIR +
                                "/orbiplot' --host headless --keys plot.keys --drive A=drive "
                                "--program-dir program --printer h.prn --dump-dir out";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::optional<Picture> plot = ReadPngFile(work_ / "out" / "plot.png");
    ASSERT_TRUE(plot);
    plot_ = *plot;
    ASSERT_EQ(plot_.width, 640);
  }

  // A listing of 1000 records whose AMOUNT column is plotted on the widest plot area with
  // frame and axes, the view form declined; the headless dump of that plot in `plot_`.
  void ThousandPoints() {
    const std::string make = std::string("'") + ORBI_BINARY_DIR +
                             "/orbi_mklisting' --records 1000 '" +
                             (work_ / "drive" / "SALES.LST").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::ofstream(work_ / "drive" / "SALES.ORB", std::ios::binary) << "3 ,22,2 ,78,N,Y,Y\r\n\x1a";
    Headless("a<Enter>n<Enter><F1><Enter>am<Enter><Up>n<F10>");
  }

  void Start(const Terminal& terminal, const std::string& pixels) {
    terminal_ = terminal;
    winsize size{};
    size.ws_row = 26;
    size.ws_col = 80;
    size.ws_xpixel = static_cast<unsigned short>(terminal.pixelWidth);
    size.ws_ypixel = static_cast<unsigned short>(terminal.pixelHeight);
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      if (chdir(work_.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      setenv("XDG_DATA_HOME", (work_ / "data").c_str(), 1);
      unsetenv("STY");
      for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
      const std::string binary = std::string(ORBI_BINARY_DIR) + "/orbiplot";
      std::vector<std::string> args = {binary,    "--drive",   "A=drive", "--program-dir",
                                       "program", "--printer", "t.prn"};
      if (!pixels.empty()) args.push_back("--pixels=" + pixels);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
  }

  // Reads what the program writes, answering the terminal's questions, until `done` says
  // so; false when it does not within a minute or the program ends.
  template <typename Done>
  bool ReadUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      pollfd wait = {master_, POLLIN, 0};
      if (poll(&wait, 1, 50) <= 0) continue;
      char bytes[65536];
      const ssize_t count = read(master_, bytes, sizeof bytes);
      if (count <= 0) return done();
      output_.append(bytes, static_cast<std::size_t>(count));
      Answer();
    }
    return false;
  }

  void Answer() {
    const auto asked = [&](const std::string& query) {
      const std::size_t at = output_.find(query, answered_);
      return at != std::string::npos;
    };
    const std::size_t lastAt = output_.find("\x1b[6n", answered_);
    if (lastAt == std::string::npos) return;
    std::string reply;
    if (terminal_.kitty && asked("\x1b_Gi=31,")) reply += "\x1b_Gi=31;OK\x1b\\";
    if (terminal_.attributes) reply += terminal_.attributes;
    if (terminal_.position) reply += "\x1b[1;1R";
    if (!reply.empty()) Send(reply);
    answered_ = lastAt + 4;
  }

  void Send(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  bool Shows(const std::string& text) { return output_.find(text, mark_) != std::string::npos; }

  // Types the keys once the text has appeared.
  void TypeAfter(const std::string& text, const std::string& keys) {
    ASSERT_TRUE(ReadUntil([&] { return Shows(text); })) << "'" << text << "' never appeared";
    mark_ = output_.size();
    Send(keys);
  }

  // Title, printer, menu, F3 and the one saved plot: the pattern on the graphics screen.
  void LoadThePlot() {
    TypeAfter("graphed", "a\r");
    TypeAfter("printer", "e\r");
    TypeAfter("MENU", "\x1bOR");
    TypeAfter("load", "\r");
  }

  // Ctrl-C ends the program with status 0; what it writes meanwhile is kept.
  void End() {
    mark_ = output_.size();
    Send("\x03");
    const int status = Ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // Waits (up to a minute) for the program to end, keeping what it writes meanwhile; its
  // wait status, or -1 when it did not end.
  int Ended() {
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (child_ > 0 && std::chrono::steady_clock::now() < deadline) {
      pollfd wait = {master_, POLLIN, 0};
      if (poll(&wait, 1, 50) > 0) {
        char bytes[65536];
        const ssize_t count = read(master_, bytes, sizeof bytes);
        if (count > 0) output_.append(bytes, static_cast<std::size_t>(count));
      }
      if (waitpid(child_, &status, WNOHANG) == child_) child_ = -1;
    }
    EXPECT_EQ(child_, -1) << "the program did not end";
    return status;
  }

  fs::path work_;
  std::vector<std::pair<std::string, std::string>> environment_;  // more for the program
  Picture plot_;
  Terminal terminal_;
  pid_t child_ = -1;
  int master_ = -1;
  std::string output_;
  std::size_t answered_ = 0;
  std::size_t mark_ = 0;
};

// Whether the last sixel image after `from` shows `expected`; what it shows in `last`.
bool SixelShows(const std::string& output, std::size_t from, const Picture& expected,
                std::string& last) {
  const std::size_t start = output.rfind("\x1bP");
  if (start == std::string::npos || start < from) return false;
  const std::size_t end = output.find("\x1b\\", start);
  if (end == std::string::npos) return false;
  const Sixel sixel = DecodeSixel(output.substr(start, end + 2 - start));
  last = sixel.ok ? Describe(sixel.picture, expected) : sixel.error;
  if (sixel.ok && sixel.drawnBelow != 0) last = "pixels drawn below the picture";
  return sixel.ok && sixel.drawnBelow == 0 && sixel.picture == expected;
}

// The title comes once the terminal has answered its last question, the cursor position,
// also when that is all it answers, and without any answer at all; answers that come after
// the wait are no keys (the device attributes begin with ESC, which would end the run at
// the drive question), while keys typed meanwhile are whole keys: F1 is refused with a
// bell, Escape alone ends the run.
TEST_F(PseudoTerminalTest, TheStartWaitsForTheLastAnswerAndLateAnswersAreNoKeys) {
  struct Case {
    const char* name;
    Terminal terminal;
    const char* late;  // sent once the title shows, as from a slow line
  };
  const Case cases[] = {
      {"every answer", Terminal{}, ""},
      {"the position only", Terminal{nullptr, false, 0, 0, true}, ""},
      {"no answer", Silent, ""},
      {"late answers", Silent, "\x1b[?62;4;22c\x1b[6;20;10t\x1b[1;1R"},
      {"a late half", Silent, "\x1b[?62;22c"},
  };
  for (const Case& c : cases) {
    output_.clear();
    answered_ = mark_ = 0;
    Start(c.terminal, "");
    ASSERT_TRUE(ReadUntil([&] { return Shows("graphed"); })) << c.name;
    if (*c.late) Send(c.late);
    TypeAfter("graphed", "\x1bOP");  // F1: refused
    EXPECT_TRUE(ReadUntil([&] { return Shows("\a"); })) << c.name << ": no bell for F1";
    TypeAfter("", "a\r");
    EXPECT_TRUE(ReadUntil([&] { return Shows("Indicate printer:"); })) << c.name;
    mark_ = output_.size();
    Send("\x1b");
    const int status = Ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
    close(master_);
    master_ = -1;
  }
}

// The terminal goes away (its window closed) while the program waits for a key: the run
// ends as on SIGHUP, with status 129, and nothing hangs on the line that has gone.
TEST_F(PseudoTerminalTest, ALostTerminalEndsTheRunAsAHangUp) {
  Start(Terminal{}, "");
  ASSERT_TRUE(ReadUntil([&] { return Shows("graphed"); }));
  close(master_);
  master_ = -1;
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child_, &status, WNOHANG) == child_) {
      child_ = -1;  // reaped
      break;
    }
    usleep(10000);
  }
  ASSERT_EQ(child_, -1) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGHUP) << status;
}

TEST_F(PseudoTerminalTest, ASixelTerminalShowsTheExactPictureOverItsCells) {
  Start(Terminal{"\x1b[?62;4;22c", false, 800, 520}, "");
  LoadThePlot();
  // Cells of 10 x 20 pixels: the 80 x 25 cells are 800 x 500 pixels.
  const Picture expected = Enlarged(plot_, 800, 500);
  std::string last = "no image";
  EXPECT_TRUE(ReadUntil([&] { return SixelShows(output_, mark_, expected, last); })) << last;
  // Drawn from the top left cell, the cursor kept beside its end and then put back.
  const std::size_t image = output_.rfind("\x1bP");
  const std::string before = "\0337\033[1;1H\033[?8452h";
  ASSERT_GE(image, before.size());
  EXPECT_EQ(output_.substr(image - before.size(), before.size()), before);
  const std::size_t end = output_.find("\x1b\\", image);
  const std::string after = "\033[?8452l\0338";
  EXPECT_TRUE(ReadUntil([&] { return output_.size() >= end + 2 + after.size(); }));
  EXPECT_EQ(output_.substr(end + 2, after.size()), after);
  End();
}

TEST_F(PseudoTerminalTest, AForcedSixelImageOfASilentTerminalIsThePcsOwnSize) {
  // No answers and no pixel size: after waiting for the answers, the PC's 640 x 200.
  Start(Silent, "sixel");
  LoadThePlot();
  std::string last = "no image";
  EXPECT_TRUE(ReadUntil([&] { return SixelShows(output_, mark_, plot_, last); })) << last;
  End();
}

TEST_F(PseudoTerminalTest, AKittyTerminalGetsAPngImage) {
  Start(Terminal{"\x1b[?62;4;22c", true, 960, 624}, "");
  LoadThePlot();
  const Picture expected = Enlarged(plot_, 960, 600);  // cells of 12 x 24
  std::string last = "no image";
  const bool shown = ReadUntil([&] {
    const std::size_t at = output_.rfind("\x1b_Ga=T");
    if (at == std::string::npos || at < mark_) return false;
    const Kitty kitty = DecodeKitty(output_, at);
    last = kitty.ok ? Describe(kitty.picture, expected) : kitty.error;
    return kitty.ok && kitty.picture == expected;
  });
  EXPECT_TRUE(shown) << last;
  EXPECT_EQ(output_.find("\x1bP", mark_), std::string::npos) << "a sixel image as well";
  End();
  // The image is taken away as the terminal is given back.
  EXPECT_NE(output_.find("\x1b_Ga=d,d=I,q=2,i=", mark_), std::string::npos);
}

// A plot of 1000 points as a kitty image is at most 10 KB on the wire (all its pieces,
// escape sequences and all), whatever the size of the cells it covers, and shows exactly
// the headless dump.
TEST_F(PseudoTerminalTest, AThousandPointKittyPlotIsSmallOnTheWire) {
  ThousandPoints();
  for (const auto& [cellWidth, cellHeight] : {std::pair{10, 20}, std::pair{20, 40}}) {
    output_.clear();
    answered_ = mark_ = 0;
    Start(Terminal{"\x1b[?62;22c", true, 80 * cellWidth, 26 * cellHeight}, "");
    TypeAfter("graphed", "a\r");
    TypeAfter("printer", "n\r");
    TypeAfter("MENU", "\x1bOP");
    TypeAfter("SALES", "\r");
    TypeAfter("AMOUNT", "am\r");
    TypeAfter("PLOT CONFIGURATION", "\x1bOAn\x1b[21~");
    const Picture expected = Enlarged(plot_, 80 * cellWidth, 25 * cellHeight);
    std::string last = "no image";
    std::size_t start = 0;
    std::size_t end = 0;
    const bool shown = ReadUntil([&] {
      start = output_.rfind("\x1b_Ga=T");
      if (start == std::string::npos || start < mark_) return false;
      const Kitty kitty = DecodeKitty(output_, start);
      last = kitty.ok ? Describe(kitty.picture, expected) : kitty.error;
      end = output_.find("m=0;", start);
      end = end == std::string::npos ? end : output_.find("\x1b\\", end) + 2;
      return kitty.ok && kitty.picture == expected;
    });
    EXPECT_TRUE(shown) << cellWidth << " x " << cellHeight << ": " << last;
    EXPECT_LE(end - start, 10240u) << cellWidth << " x " << cellHeight;
    End();
    close(master_);
    master_ = -1;
  }
}

TEST_F(PseudoTerminalTest, InsideGnuScreenThereIsNoKittyQuery) {
  environment_.push_back({"STY", "1234.pts-0.host"});
  Start(Terminal{"\x1b[?62;4;22c", true, 800, 520}, "");
  LoadThePlot();
  const Picture expected = Enlarged(plot_, 800, 500);
  std::string last = "no image";
  EXPECT_TRUE(ReadUntil([&] { return SixelShows(output_, mark_, expected, last); })) << last;
  EXPECT_EQ(output_.find("\x1b_G"), std::string::npos) << "a kitty query or image";
  End();
}

TEST_F(PseudoTerminalTest, ACharacterTerminalAndPixelsOffShowBraille) {
  for (const auto& [terminal, pixels] :
       {std::pair{Terminal{"\x1b[?62;22c", false, 800, 520}, std::string()},
        std::pair{Terminal{"\x1b[?62;4;22c", true, 800, 520}, std::string("off")}}) {
    output_.clear();
    answered_ = mark_ = 0;
    Start(terminal, pixels);
    LoadThePlot();
    // The pattern's diagonal and stripes in braille dots (U+2800-U+28FF in UTF-8).
    EXPECT_TRUE(ReadUntil([&] { return Shows("\xE2\xA0") || Shows("\xE2\xA2"); }))
        << "no braille after the plot was loaded (" << pixels << ")";
    End();
    EXPECT_EQ(output_.find("\x1bP"), std::string::npos) << "a sixel image (" << pixels << ")";
    EXPECT_EQ(output_.find("\x1b_Ga=T"), std::string::npos) << "a kitty image (" << pixels << ")";
    close(master_);
    master_ = -1;
  }
}

}  // namespace

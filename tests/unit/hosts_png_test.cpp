#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/dumps.h"
#include "hosts/output_file.h"
#include "hosts/png_writer.h"
#include "platform/console.h"
#include "platform/picture.h"

namespace {

struct Decoded {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = -1;
  std::vector<std::uint8_t> pixels;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Reads a PNG held in memory with libpng's own reader.
Decoded Decode(const std::vector<std::uint8_t>& file) {
  struct Source {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
  } source{&file, 0};
  Decoded out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    ADD_FAILURE() << "libpng refused the file";
    return {};
  }
  png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    if (s->at + length > s->bytes->size()) png_error(p, "file too short");
    std::copy_n(s->bytes->data() + s->at, length, data);
    s->at += length;
  });
  png_read_info(png, info);
  png_set_expand_gray_1_2_4_to_8(png);  // a pixel a byte, one bit's lit as 255
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  std::vector<png_bytep> rows(out.height);
  for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = out.pixels.data() + y * out.width;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

// The same PNG file written the plain way, pixel by pixel and bit by bit: each row behind
// filter byte 0, in one zlib block of the fixed codes where every run of equal bytes is its
// literal, then copies of 3..258 bytes from one byte back (258 but for the last two of a
// long run, which leave the last at least three) and one or two literals for what is left.
class ReferencePng {
 public:
  static std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& pixels, int width,
                                          int height) {
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < height; ++y) {
      rows.push_back(0);
      rows.insert(rows.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
    }
    ReferencePng stream;
    stream.PutBits(1, 1);  // the final block
    stream.PutBits(1, 2);  // of fixed codes
    for (std::size_t at = 0; at < rows.size();) {
      std::size_t end = at + 1;
      while (end < rows.size() && rows[end] == rows[at]) ++end;
      stream.PutSymbol(rows[at]);
      std::size_t repeats = end - at - 1;
      while (repeats >= 3) {
        std::size_t copy = std::min<std::size_t>(repeats, 258);
        if (repeats > 258 && repeats - 258 < 3) copy = repeats - 3;
        stream.PutCopy(static_cast<int>(copy));
        repeats -= copy;
      }
      for (; repeats > 0; --repeats) stream.PutSymbol(rows[at]);
      at = end;
    }
    stream.PutSymbol(256);  // end of block
    std::vector<std::uint8_t> zlib = {0x78, 0x01};
    zlib.insert(zlib.end(), stream.bytes_.begin(), stream.bytes_.end());
    PutU32(zlib,
           static_cast<std::uint32_t>(adler32(1, rows.data(), static_cast<uInt>(rows.size()))));

    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(width));
    PutU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, deflate, filters 0, no interlace
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", zlib);
    PutChunk(file, "IEND", {});
    return file;
  }

 private:
  static void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(value >> shift));
  }

  static void PutChunk(std::vector<std::uint8_t>& file, const char* type,
                       const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    PutU32(file, static_cast<std::uint32_t>(data.size()));
    file.insert(file.end(), typed.begin(), typed.end());
    PutU32(file,
           static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
  }

  // Bits from the lowest up, as deflate packs its numbers.
  void PutBits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ == 8) {
        bytes_.push_back(0);
        used_ = 0;
      }
      bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | ((value >> i) & 1) << used_++);
    }
  }

  // A Huffman code goes out from its highest bit.
  void PutCode(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) PutBits(code >> i, 1);
  }

  void PutSymbol(int symbol) {
    if (symbol < 144) return PutCode(0x30 + symbol, 8);
    if (symbol < 256) return PutCode(0x190 + symbol - 144, 9);
    if (symbol < 280) return PutCode(symbol - 256, 7);
    PutCode(0xC0 + symbol - 280, 8);
  }

  // A copy of `length` bytes from distance 1 (distance code 0).
  void PutCopy(int length) {
    static const int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int code = 28;
    while (base[code] > length) --code;
    PutSymbol(257 + code);
    PutBits(static_cast<std::uint32_t>(length - base[code]), extra[code]);
    PutCode(0, 5);
  }

  std::vector<std::uint8_t> bytes_;
  int used_ = 8;
};

// A well-mixed number of a place and a seed, for random pictures that come out the same on
// every machine.
std::uint64_t Mixed(std::uint64_t x, std::uint64_t y, std::uint64_t seed) {
  std::uint64_t z = (x * 0x9E3779B97F4A7C15u) ^ (y * 0xBF58476D1CE4E5B9u) ^ seed;
  z = (z ^ (z >> 31)) * 0x94D049BB133111EBu;
  return z ^ (z >> 29);
}

TEST(PngWriterTest, LibpngReadsBackEveryPixel) {
  const int width = 640;
  const int height = 200;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y * width + x)] =
          static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
    }
  }
  const std::vector<std::uint8_t> file = EncodeGreyPng(pixels, width, height);
  EXPECT_EQ(file, ReferencePng::Encode(pixels, width, height));
  const Decoded back = Decode(file);
  EXPECT_EQ(back.width, 640u);
  EXPECT_EQ(back.height, 200u);
  EXPECT_EQ(back.bitDepth, 8);
  EXPECT_EQ(back.colourType, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(back.pixels, pixels);
}

TEST(PngWriterTest, OddSizesAndWrongPixelCounts) {
  const std::vector<std::uint8_t> one = {200};
  const Decoded back = Decode(EncodeGreyPng(one, 1, 1));
  EXPECT_EQ(back.pixels, one);
  EXPECT_THROW(EncodeGreyPng(one, 2, 1), std::invalid_argument);
  EXPECT_THROW(EncodeGreyPng({}, 0, 0), std::invalid_argument);
}

// Runs of equal bytes are packed as copies of 3 to 258 bytes: runs of every length near
// those limits, and runs carried on across row ends, come back whole.
TEST(PngWriterTest, RunsOfEveryLengthNearTheCopyLimits) {
  const int runLengths[] = {1,   2,   3,   4,   5,   6,   10,  257, 258, 259, 260,
                            261, 262, 263, 515, 516, 517, 518, 519, 520, 777, 1000};
  std::vector<std::uint8_t> pixels;
  std::uint8_t value = 0;
  for (int length : runLengths) {
    for (std::uint8_t other : {std::uint8_t{255}, std::uint8_t{7}}) {
      pixels.insert(pixels.end(), static_cast<std::size_t>(length), value);
      value = value == other ? 0 : other;
    }
  }
  const int width = 97;  // rows end in the middle of runs
  pixels.resize((pixels.size() / width + 1) * width, 3);
  const int height = static_cast<int>(pixels.size() / width);
  EXPECT_EQ(Decode(EncodeGreyPng(pixels, width, height)).pixels, pixels);
  EXPECT_EQ(EncodeGreyPng(pixels, width, height), ReferencePng::Encode(pixels, width, height));

  // One run over the whole picture, as a blank screen is: it packs small.
  const std::vector<std::uint8_t> dark(640u * 200u, 0);
  const std::vector<std::uint8_t> file = EncodeGreyPng(dark, 640, 200);
  EXPECT_EQ(Decode(file).pixels, dark);
  EXPECT_LT(file.size(), 2000u);
}

// The checksum of the packed bytes stays right when its sums grow past 32 bits (a large
// lit picture) and over one run longer than 2^24 bytes (a large dark one); zlib checks it
// as libpng reads the file.
TEST(PngWriterTest, LargePicturesKeepTheirChecksum) {
  const int width = 4100;
  const int height = 4200;
  for (std::uint8_t value : {std::uint8_t{255}, std::uint8_t{0}}) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, value);
    pixels.back() = 99;
    EXPECT_EQ(Decode(EncodeGreyPng(pixels, width, height)).pixels, pixels) << int{value};
  }
}

// Two-level pictures given as bits, of widths that end a row inside a byte: lit bits are
// 255, and rows of whole dark or lit bytes join the runs around them.
TEST(PngWriterTest, TwoLevelPicturesFromBits) {
  for (int width : {1, 13, 64, 640}) {
    const int height = 9;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::vector<std::uint8_t> bits(rowBytes * height);
    for (std::size_t i = 0; i < bits.size(); ++i) {
      const std::uint8_t patterns[] = {0x00, 0xFF, 0xFF, 0x81, 0x00, 0x3C, 0x00, 0x00, 0xA5};
      bits[i] = patterns[(i * 7 + i / rowBytes) % 9];
    }
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t byte = bits[static_cast<std::size_t>(y) * rowBytes + x / 8];
        pixels.push_back((byte >> (7 - x % 8)) & 1 ? 255 : 0);
      }
    }
    const Decoded back = Decode(EncodeTwoLevelPng(bits, width, height));
    EXPECT_EQ(back.width, static_cast<png_uint_32>(width));
    EXPECT_EQ(back.bitDepth, 8);
    EXPECT_EQ(back.pixels, pixels) << width;
  }
  EXPECT_THROW(EncodeTwoLevelPng(std::vector<std::uint8_t>(2), 9, 2), std::invalid_argument);
}

// Both encoders write exactly the bytes of the plain encoding, which libpng reads back as
// the picture, over screens whose runs meet every edge of the packed bits and every limit
// of the copies.
TEST(PngWriterTest, EncodersWriteTheBytesOfThePlainEncoding) {
  struct Screen {
    const char* name;
    int width;
    int height;
    std::function<bool(int x, int y)> lit;
  };
  const std::vector<Screen> screens = {
      {"all dark", 640, 200, [](int, int) { return false; }},
      {"all lit", 640, 200, [](int, int) { return true; }},
      {"alternating pixels", 640, 200, [](int x, int y) { return (x + y) % 2 == 1; }},
      {"runs of two", 640, 200, [](int x, int) { return x / 2 % 2 == 0; }},
      {"runs of three", 640, 200, [](int x, int y) { return (x + y) / 3 % 2 == 0; }},
      {"bytes in turn", 640, 200, [](int x, int) { return x / 8 % 2 == 0; }},
      {"single pixels at row and word edges", 640, 200,
       [](int x, int y) {
         const int edges[] = {0, 1, 7, 8, 63, 64, 65, 127, 128, 575, 576, 638, 639};
         return y % 7 == 0 &&
                std::find(std::begin(edges), std::end(edges), (x + y) % 640) != std::end(edges);
       }},
      {"runs across byte and word edges", 640, 200,
       [](int x, int y) {
         return (x >= 5 && x < 12) || (x >= 60 && x < 70) || (x >= 120 + y % 9 && x < 200) ||
                x == 255 || x == 256;
       }},
      {"lit runs of 250 to 519", 640, 270, [](int x, int y) { return x >= 3 && x < 253 + y; }},
      {"dark runs across rows", 640, 200,
       [](int x, int y) { return (y * 641 + x) % 997 == 0 || (y * 641 + x) % 258 == 5; }},
      {"random", 640, 200, [](int x, int y) { return Mixed(x, y, 1) % 2 == 0; }},
      {"random and sparse", 640, 200, [](int x, int y) { return Mixed(x, y, 2) % 40 == 0; }},
      {"width 1", 1, 9, [](int, int y) { return y % 3 == 1; }},
      {"width 7", 7, 9, [](int x, int y) { return Mixed(x, y, 3) % 3 == 0; }},
      {"width 9", 9, 9, [](int x, int y) { return Mixed(x, y, 4) % 2 == 0; }},
      {"width 63", 63, 11, [](int x, int y) { return Mixed(x, y, 5) % 5 < 3; }},
      {"width 65", 65, 11, [](int x, int y) { return x >= 60 || Mixed(x, y, 6) % 9 == 0; }},
      {"width 100", 100, 13, [](int x, int y) { return (x + 3 * y) % 17 < 9; }},
      {"width 641", 641, 7, [](int x, int y) { return x > 300 || Mixed(x, y, 7) % 4 == 0; }},
      {"width 1000", 1000, 5, [](int x, int y) { return x % 300 < 270 + y; }},
      // Sums that grow large enough to be reduced on the way.
      {"large and lit", 2100, 1200, [](int x, int y) { return x != 7 || y != 9; }},
  };
  for (const Screen& screen : screens) {
    const std::size_t rowBytes = (static_cast<std::size_t>(screen.width) + 7) / 8;
    std::vector<std::uint8_t> bits(rowBytes * static_cast<std::size_t>(screen.height), 0);
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        const bool lit = screen.lit(x, y);
        if (lit) bits[y * rowBytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        pixels.push_back(lit ? 255 : 0);
      }
    }
    // Bits past the width in the last byte of a row are not pixels.
    if (screen.width % 8 != 0) {
      for (std::size_t i = rowBytes - 1; i < bits.size(); i += rowBytes)
        bits[i] |= static_cast<std::uint8_t>(0xFF >> (screen.width % 8));
    }
    const std::vector<std::uint8_t> expected =
        ReferencePng::Encode(pixels, screen.width, screen.height);
    ASSERT_EQ(Decode(expected).pixels, pixels) << screen.name;
    EXPECT_EQ(EncodeTwoLevelPng(bits, screen.width, screen.height), expected) << screen.name;
    EXPECT_EQ(EncodeGreyPng(pixels, screen.width, screen.height), expected) << screen.name;
  }
}

// The terminal's compact pictures: one bit a pixel, rows as differences from the row above.
// Every lit value comes back as 255, at every width (rows ending inside a byte), and a
// picture whose rows are repeated, as an enlarged one is, costs little more than the rows
// it repeats.
TEST(PngWriterTest, CompactPicturesComeBackWholeAndRepeatedRowsCostLittle) {
  for (int width : {1, 13, 64, 640, 961}) {
    const int height = 11;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    std::vector<std::uint8_t> lit(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const std::uint8_t values[] = {0, 255, 1, 0, 0, 128, 255, 0, 0, 7, 0};
      pixels[i] = values[(i * 5 + i / static_cast<std::size_t>(width)) % 11];
      lit[i] = pixels[i] != 0 ? 255 : 0;
    }
    const Decoded back = Decode(EncodeCompactPng(pixels, width, height));
    EXPECT_EQ(back.width, static_cast<png_uint_32>(width));
    EXPECT_EQ(back.height, static_cast<png_uint_32>(height));
    EXPECT_EQ(back.colourType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(back.pixels, lit) << width;
  }
  EXPECT_THROW(EncodeCompactPng(std::vector<std::uint8_t>(2), 3, 1), std::invalid_argument);

  std::vector<std::uint8_t> picture(640u * 200u, 0);
  for (int x = 0; x < 640; ++x) picture[static_cast<std::size_t>((x * 37) % 200) * 640 + x] = 255;
  std::vector<std::uint8_t> tall;
  for (int y = 0; y < 200; ++y) {
    for (int copy = 0; copy < 3; ++copy) {
      tall.insert(tall.end(), picture.begin() + y * 640, picture.begin() + (y + 1) * 640);
    }
  }
  const std::size_t once = EncodeCompactPng(picture, 640, 200).size();
  const std::vector<std::uint8_t> thrice = EncodeCompactPng(tall, 640, 600);
  EXPECT_EQ(Decode(thrice).pixels, tall);
  EXPECT_LT(thrice.size(), 2 * once) << once;
}

class DumpTest : public testing::Test {
 protected:
  void SetUp() override { ResetConsole(); }
  void TearDown() override { ResetConsole(); }
};

TEST_F(DumpTest, TextModePictureIsTheCellsDrawnWithTheFont) {
  SetCursor(2, 3, true);
  PrintText("A");
  const std::vector<std::uint8_t> picture = PixelsOfBits(ScreenBits(Console()));
  ASSERT_EQ(picture.size(), 640u * 200u);
  const auto& glyph = Glyph('A');
  long lit = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t value = picture[static_cast<std::size_t>(y * 640 + x)];
      ASSERT_TRUE(value == 0 || value == 255);
      bool expected = false;
      if (x >= 16 && x < 24 && y >= 8 && y < 16) {
        expected = (glyph[static_cast<std::size_t>(y - 8)] >> (7 - (x - 16))) & 1;
      }
      EXPECT_EQ(value == 255, expected) << x << "," << y;
      lit += value == 255;
    }
  }
  EXPECT_GT(lit, 0);  // the glyph of A has pixels; the visible cursor is not drawn
}

TEST_F(DumpTest, GraphicsModePictureIsTheDisplayMemory) {
  SetGraphicsMode();
  DrawLine(0, 0, 3, 1, 1);
  DrawLine(639, 199, 639, 199, 1);
  const std::vector<std::uint8_t> picture = PixelsOfBits(ScreenBits(Console()));
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (picture[static_cast<std::size_t>(y * 640 + x)] == 255) lit.emplace_back(x, y);
    }
  }
  EXPECT_EQ(lit, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {639, 199}}));
}

TEST_F(DumpTest, TextDumpIsTwentyFiveRowsOfEightyCharacters) {
  SetCursor(1, 1);
  PrintText(std::string{static_cast<char>(201), static_cast<char>(205), 'x'});
  SetCursor(25, 79);
  PrintText("ab");
  const std::string text = TextDump(Console());
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size());  // every row ends with a line end
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "╔═x" + std::string(77, ' '));
  EXPECT_EQ(rows[12], std::string(80, ' '));
  EXPECT_EQ(rows[24], std::string(78, ' ') + "ab");
}

TEST_F(DumpTest, GraphicsTextDumpShowsOnlyPrintedCharacters) {
  SetGraphicsMode();
  DrawLine(0, 0, 639, 199, 1);
  SetCursor(24, 10);
  PrintText("Min 5");
  const std::string text = TextDump(Console());
  const std::string row24 = text.substr(23 * 81, 80);
  EXPECT_EQ(row24, std::string(9, ' ') + "Min 5" + std::string(66, ' '));
  EXPECT_EQ(text.substr(0, 80), std::string(80, ' '));
}

TEST_F(DumpTest, JsonStatesModeCursorBellsAndEnd) {
  SetCursor(7, 12, true);
  SoundBell();
  PrintText("\a");
  EXPECT_EQ(JsonDump(Console(), false),
            "{\"mode\": \"text\", \"cursor\": {\"row\": 7, \"column\": 12, \"visible\": true}, "
            "\"bells\": 2, \"ended\": false}\n");
  SetGraphicsMode();
  SetCursor(1, 80, false);
  EXPECT_EQ(JsonDump(Console(), true),
            "{\"mode\": \"graphics\", \"cursor\": {\"row\": 1, \"column\": 80, \"visible\": "
            "false}, \"bells\": 2, \"ended\": true}\n");
}

TEST_F(DumpTest, WriteDumpsWritesThreeFilesOrSaysWhyNot) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("orbi_dump_test_" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::string error;
  ASSERT_TRUE(WriteDumps(folder.string(), "shot", Console(), false, error)) << error;
  for (const char* ext : {".txt", ".png", ".json"}) {
    EXPECT_GT(fs::file_size(folder / (std::string("shot") + ext)), 0u) << ext;
  }
  EXPECT_EQ(fs::file_size(folder / "shot.txt"), 25u * 81u);
  // The picture file holds the picture dump, in text mode and in graphics mode.
  SetCursor(3, 5);
  PrintText("Ab");
  for (bool graphics : {false, true}) {
    if (graphics) {
      SetGraphicsMode();
      DrawLine(3, 0, 600, 199, 1);
      SetCursor(24, 70);
      PrintText("Min 5");
    }
    ASSERT_TRUE(WriteDumps(folder.string(), "shot", Console(), false, error)) << error;
    const std::string png = ReadFile(folder / "shot.png");
    EXPECT_EQ(Decode(std::vector<std::uint8_t>(png.begin(), png.end())).pixels,
              PixelsOfBits(ScreenBits(Console())))
        << graphics;
  }
  // A dump written over a longer or a shorter file holds only its own bytes.
  const std::string path = (folder / "over.bin").string();
  for (std::size_t oldSize : {std::size_t{5000}, std::size_t{2}}) {
    ASSERT_TRUE(WriteOutputFile(path, std::string(oldSize, 'x'), error, OutputDurability::WholeOnly))
        << error;
    ASSERT_TRUE(WriteOutputFile(path, "abc", error, OutputDurability::WholeOnly)) << error;
    EXPECT_EQ(fs::file_size(path), 3u) << oldSize;
  }
  fs::remove_all(folder);
  EXPECT_FALSE(WriteDumps(folder.string(), "shot", Console(), false, error));
  EXPECT_NE(error.find("shot.txt"), std::string::npos);
}

}  // namespace

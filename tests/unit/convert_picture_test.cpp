// orbiplot picture: screen image files checked as the loader checks them, the picture read
// out of the interleaved display memory, the enlargements, and a saved plot against the
// headless dump of the same screen.
#include "convert/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "convert_test_support.h"

namespace {

using namespace convert_test;
using Memory = std::array<std::uint8_t, 16384>;

bool Lit(const GreyPicture& picture, int x, int y) {
  return picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                        static_cast<std::size_t>(x)] == 255;
}

int LitCount(const GreyPicture& picture) {
  int count = 0;
  for (std::uint8_t pixel : picture.pixels) count += pixel == 255;
  return count;
}

TEST(ConvertPictureFile, AcceptsAScreenImageFileAndItsBytes) {
  Memory memory{};
  memory[0] = 0x81;
  memory[16383] = 0x7E;
  const ScreenImageRead read = ReadScreenImageBytes(ScreenImageFile(memory));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.display, memory);

  // What follows the end mark is not part of the image.
  const std::vector<std::uint8_t> file = ScreenImageFile(memory);
  std::vector<std::uint8_t> longer(file.size() + 100, 0xFF);
  std::copy(file.begin(), file.end(), longer.begin());
  const ScreenImageRead again = ReadScreenImageBytes(longer);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.display, memory);

  // The end mark itself is not needed, as the program's loader does not read it.
  std::vector<std::uint8_t> noEndMark = ScreenImageFile(memory);
  noEndMark.pop_back();
  EXPECT_TRUE(ReadScreenImageBytes(noEndMark).ok);
}

TEST(ConvertPictureFile, PartOfTheMemoryGoesBackToItsOwnPlace) {
  // 3 bytes stored at offset 8192, the first bytes of row 1.
  const std::vector<std::uint8_t> file = {253, 0x00, 0xB8, 0x00, 0x20, 3, 0, 0xFF, 0x0F, 0xF0, 26};
  const ScreenImageRead read = ReadScreenImageBytes(file);
  ASSERT_TRUE(read.ok) << read.error;
  Memory expected{};
  expected[8192] = 0xFF;
  expected[8193] = 0x0F;
  expected[8194] = 0xF0;
  EXPECT_EQ(read.display, expected);

  // Bytes that would lie past the display memory are dropped, never written out of bounds.
  std::vector<std::uint8_t> past = {253, 0x00, 0xB8, 0xFE, 0x3F, 4, 0, 1, 2, 3, 4, 26};
  const ScreenImageRead clipped = ReadScreenImageBytes(past);
  ASSERT_TRUE(clipped.ok);
  EXPECT_EQ(clipped.display[16382], 1);
  EXPECT_EQ(clipped.display[16383], 2);
}

TEST(ConvertPictureFile, RefusesWhatIsNotAScreenImageFile) {
  Memory memory{};
  std::vector<std::uint8_t> wrongMark = ScreenImageFile(memory);
  wrongMark[0] = 252;
  std::vector<std::uint8_t> cutShort = ScreenImageFile(memory);
  cutShort.resize(7 + 16383);
  std::vector<std::uint8_t> otherSegment = ScreenImageFile(memory);
  otherSegment[1] = 0x00;
  otherSegment[2] = 0x00;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  const Case cases[] = {
      {"empty", {}, "empty"},
      {"text", {'3', ',', '2', '2', 13, 10, 26}, "image mark"},
      {"wrong mark", wrongMark, "image mark"},
      {"header cut", {253, 0x00, 0xB8, 0}, "header"},
      {"data cut", cutShort, "16384"},
      {"other segment", otherSegment, "segment 0000"},
  };
  for (const Case& c : cases) {
    const ScreenImageRead read = ReadScreenImageBytes(c.bytes);
    EXPECT_FALSE(read.ok) << c.what;
    EXPECT_NE(read.error.find(c.says), std::string::npos) << c.what << ": " << read.error;
  }
  // The program's own character set is a memory image, but not of the screen.
  const ScreenImageRead table =
      ReadScreenImageBytes(ReadBytes(fs::path(ORBI_BINARY_DIR) / "ortext.bin"));
  EXPECT_FALSE(table.ok);
}

TEST(ConvertPictureFile, PixelsComeFromTheInterleavedRows) {
  Memory memory{};
  memory[0] = 0x80;      // row 0, pixel 0
  memory[8192] = 0x01;   // row 1, pixel 7
  memory[80] = 0x40;     // row 2, pixel 1
  memory[16191] = 0x01;  // row 199, pixel 639
  // The bytes between the two halves carry no pixels.
  for (int i = 8000; i < 8192; ++i) memory[static_cast<std::size_t>(i)] = 0xFF;
  for (int i = 16192; i < 16384; ++i) memory[static_cast<std::size_t>(i)] = 0xFF;
  const GreyPicture picture = PictureOfDisplay(memory);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 200);
  EXPECT_TRUE(Lit(picture, 0, 0));
  EXPECT_TRUE(Lit(picture, 7, 1));
  EXPECT_TRUE(Lit(picture, 1, 2));
  EXPECT_TRUE(Lit(picture, 639, 199));
  EXPECT_EQ(LitCount(picture), 4);
  for (std::uint8_t pixel : picture.pixels) ASSERT_TRUE(pixel == 0 || pixel == 255);
}

TEST(ConvertPictureEnlarge, ScaleMakesBlocks) {
  Memory memory{};
  Light(memory, 5, 3);
  const GreyPicture picture = EnlargePicture(PictureOfDisplay(memory), 3, false);
  ASSERT_EQ(picture.width, 1920);
  ASSERT_EQ(picture.height, 600);
  EXPECT_EQ(LitCount(picture), 9);
  for (int y = 9; y < 12; ++y)
    for (int x = 15; x < 18; ++x) EXPECT_TRUE(Lit(picture, x, y)) << x << "," << y;
}

// With --aspect each row is 2.4 times as tall as a pixel is wide: source row y covers the
// output rows from 2.4 y (rounded up) to below 2.4 (y + 1), times the scale.
TEST(ConvertPictureEnlarge, AspectRepeatsRowsTwoPointFourTimes) {
  struct Case {
    int scale;
    int row;
    int firstRow;
    int lastRow;
  };
  const Case cases[] = {
      {1, 0, 0, 2},       {1, 1, 3, 4}, {1, 2, 5, 7}, {1, 4, 10, 11},     {1, 5, 12, 14},
      {1, 199, 478, 479}, {2, 0, 0, 4}, {2, 1, 5, 9}, {2, 199, 956, 959},
  };
  for (const Case& c : cases) {
    Memory memory{};
    Light(memory, 10, c.row);
    const GreyPicture picture = EnlargePicture(PictureOfDisplay(memory), c.scale, true);
    ASSERT_EQ(picture.width, 640 * c.scale);
    ASSERT_EQ(picture.height, 480 * c.scale);
    const int rows = c.lastRow - c.firstRow + 1;
    EXPECT_EQ(LitCount(picture), rows * c.scale) << "row " << c.row << " scale " << c.scale;
    for (int y = c.firstRow; y <= c.lastRow; ++y)
      for (int x = 10 * c.scale; x < 11 * c.scale; ++x)
        EXPECT_TRUE(Lit(picture, x, y)) << "row " << c.row << ": " << x << "," << y;
  }
}

// The real program plots a report listing, the screen is dumped, F2 saves it; the picture
// of the saved file is the dump of the same screen, pixel for pixel, and its enlargements
// are made of that picture.
TEST(ConvertPictureCommand, SavedPlotMatchesTheHeadlessDump) {
  TempFolder temp;
  fs::create_directories(temp / "drive");
  fs::copy_file(fs::path(ORBI_SOURCE_DIR) / "examples" / "WEEKLY.LST",
                temp / "drive" / "WEEKLY.LST");
  WriteText(temp / "drive" / "WEEKLY.ORB", "3 ,22,2 ,78,N,Y,Y\r\n\x1a");
  WriteText(temp / "keys",
            "a<Enter>e<Enter><F1><Enter>cas<Enter><Up>n<F10>{dump plot}<F2>sales<Enter>"
            "{dump after}");
  const RunResult run =
      RunOrbiplot({Orbiplot().string(), "--host", "headless", "--keys", "keys", "--drive",
                   "A=drive", "--printer", "printer.prn", "--dump-dir", "dumps"},
                  temp.path());
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(fs::exists(temp / "drive" / "SALES.PLT"));
  ASSERT_NE(ReadText(temp / "dumps" / "plot.json").find("\"graphics\""), std::string::npos);

  const RunResult picture =
      RunOrbiplot({Orbiplot().string(), "picture", "drive/SALES.PLT", "out.png"}, temp.path());
  ASSERT_EQ(picture.status, 0) << picture.err;
  const std::optional<Png> out = ReadPng(temp / "out.png");
  const std::optional<Png> dump = ReadPng(temp / "dumps" / "plot.png");
  ASSERT_TRUE(out && dump);
  ASSERT_EQ(out->width, 640);
  ASSERT_EQ(out->height, 200);
  EXPECT_EQ(out->grey, dump->grey);
  int lit = 0;
  for (std::uint8_t pixel : out->grey) lit += pixel == 255;
  EXPECT_GT(lit, 1000);  // a frame, a series and the key bar

  const RunResult big = RunOrbiplot(
      {Orbiplot().string(), "picture", "--aspect", "drive/SALES.PLT", "big.png", "--scale=2"},
      temp.path());
  ASSERT_EQ(big.status, 0) << big.err;
  const std::optional<Png> enlarged = ReadPng(temp / "big.png");
  ASSERT_TRUE(enlarged);
  ASSERT_EQ(enlarged->width, 1280);
  ASSERT_EQ(enlarged->height, 960);
  for (int y = 0; y < 960; ++y) {
    const int sourceRow = y * 5 / 24;  // 4.8 output rows a source row
    for (int x = 0; x < 1280; ++x)
      ASSERT_EQ(enlarged->At(x, y), dump->At(x / 2, sourceRow)) << x << "," << y;
  }
}

TEST(ConvertPictureCommand, RefusalsAndTheirStatus) {
  TempFolder temp;
  WriteText(temp / "NOTES.TXT", "not a picture\r\n");
  Memory memory{};
  WriteBytes(temp / "GOOD.PLT", ScreenImageFile(memory));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"NOTES.TXT", "out.png"}, 1, "NOTES.TXT"},
      {{"MISSING.PLT", "out.png"}, 1, "MISSING.PLT"},
      {{"GOOD.PLT", "no-such-folder/out.png"}, 1, "cannot write"},
      {{"GOOD.PLT"}, 2, "usage"},
      {{"GOOD.PLT", "out.png", "--scale", "0"}, 2, "--scale"},
      {{"GOOD.PLT", "out.png", "--scale", "17"}, 2, "--scale"},
      {{"GOOD.PLT", "out.png", "--scale", "2x"}, 2, "--scale"},
      {{"GOOD.PLT", "out.png", "--aspect=yes"}, 2, "--aspect"},
      {{"GOOD.PLT", "out.png", "--colour"}, 2, "--colour"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {Orbiplot().string(), "picture"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = RunOrbiplot(args, temp.path());
    EXPECT_EQ(run.status, c.status) << c.args[0] << " " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(temp / "out.png"));
  }
  for (const char* help : {"--help", "-h"}) {
    EXPECT_EQ(RunOrbiplot({Orbiplot().string(), "picture", help}, temp.path()).status, 0);
    EXPECT_EQ(RunOrbiplot({Orbiplot().string(), "printout", help}, temp.path()).status, 0);
  }
}

}  // namespace

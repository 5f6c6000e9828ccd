// Screen image files: the file written byte for byte, loading back onto the screen or
// into a buffer, and the checks of a file that is not an image or is cut short.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "support/memory_backing.h"
#include "test_pc.h"

namespace {

using test_pc::NoError;
using test_pc::Raised;

constexpr OperationSite Site{512};
const std::string Folder = "plots";

// A picture in which every byte differs from its neighbours, the pixel-less gaps included.
ScreenImage Pattern() {
  // Steps of 7 wrap modulo 256: bytes run 3, 10, 17 and so on, index 36 gives 255 and index 37
  // gives 6. As 7 is odd, any 256 bytes in a row are all different, so data landing a few bytes
  // off shows up.
  ScreenImage image{};
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return image;
}

// Builds the seven bytes in front of the data: the mark, then three words with the low byte first.
// A length of 16384 (0x4000) becomes 00 40. Each value must fit in 16 bits, as higher bits are
// dropped.
std::string Header(unsigned segment, unsigned offset, unsigned length) {
  std::string h(1, '\xFD');
  for (unsigned v : {segment, offset, length}) {
    h += static_cast<char>(v & 0xFF);
    h += static_cast<char>(v >> 8);
  }
  return h;
}

// Gives each test its own empty disk in memory as drive A and a cleared graphics screen. TearDown
// resets the PC while `disk` still exists, since members are destroyed only after it.
class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_pc::ResetPc();
    test_pc::MapMemoryDrive(disk, 'A', Folder);
    SetGraphicsMode();
  }
  void TearDown() override { test_pc::ResetPc(); }
  MemoryBacking disk;
};

TEST_F(ImageFileTest, SavedFileByteForByte) {
  const ScreenImage picture = Pattern();
  SetDisplayMemory(picture);
  SaveImage("A:sales.plt", Site);
  const std::string bytes = disk.FileBytes(Folder, "SALES.PLT");
  // 7 header bytes, 16384 of screen memory and 1 end mark.
  ASSERT_EQ(bytes.size(), 16392u);
  // The explicit length 7 is needed because the literal holds zero bytes, at which the string
  // would otherwise end.
  EXPECT_EQ(bytes.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
  EXPECT_EQ(bytes.substr(7, 16384),
            std::string(reinterpret_cast<const char*>(picture.data()), picture.size()));
  EXPECT_EQ(bytes.back(), '\x1A');
}

TEST_F(ImageFileTest, ANameWithoutExtensionGetsBas) {
  SaveImage("A:screen", Site);
  EXPECT_TRUE(disk.HasFile(Folder, "SCREEN.BAS"));
  SaveImage("A:bare.", Site);  // the point says: no extension
  EXPECT_TRUE(disk.HasFile(Folder, "BARE"));
  SaveImage("A:SCRN.TMP", Site);
  EXPECT_TRUE(disk.HasFile(Folder, "SCRN.TMP"));
  // Loading looks for the same name.
  LoadImage("A:SCREEN", Site);
  LoadImage("a:Screen.bas", Site);
  SaveImage("A:SCREEN", Site);  // replaced, not a second file
  // Only SCREEN.BAS counts here; BARE and SCRN.TMP have other extensions.
  EXPECT_EQ(DirectoryListing('A', "BAS", Site).size(), 1u);
}

TEST_F(ImageFileTest, RoundTripOntoTheScreen) {
  const ScreenImage picture = Pattern();
  SetDisplayMemory(picture);
  SaveImage("A:PIC.PLT", Site);
  SetGraphicsMode();  // cleared
  // Proves the picture is gone, so that the match below can come only from the load.
  ASSERT_NE(DisplayMemory(), picture);
  LoadImage("A:PIC.PLT", Site);
  EXPECT_EQ(DisplayMemory(), picture);
}

TEST_F(ImageFileTest, LoadingIntoABufferAtAnOffset) {
  // A text table: 1920 bytes from another segment; the stored place is ignored.
  std::string data;
  // A period of 251 rather than 256 makes data shifted by a whole 256 bytes visible too.
  for (int i = 0; i < 1920; ++i) data += static_cast<char>(i % 251);
  disk.SetFile(Folder, "ORTEXT.BIN", Header(0x1234, 0x0100, 1920) + data + "\x1A");

  std::vector<std::uint8_t> table(2000, 0xEE);
  LoadImage("A:ORTEXT.BIN", table.data(), table.size(), 10, Site);
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The 1920 bytes start at 10 and so end before 1930; the fill 0xEE must survive on both sides.
    const bool placed = i >= 10 && i < 1930;
    const std::uint8_t want = placed ? static_cast<std::uint8_t>(data[i - 10]) : 0xEE;
    ASSERT_EQ(table[i], want) << "byte " << i;
  }
  // Only what fits the buffer is placed.
  std::vector<std::uint8_t> small(100, 0xEE);
  // Room for ten bytes is left, so data bytes 0 to 9 land at 90 to 99 and the rest is dropped
  // without an error.
  LoadImage("A:ORTEXT.BIN", small.data(), small.size(), 90, Site);
  for (std::size_t i = 0; i < 90; ++i) ASSERT_EQ(small[i], 0xEE);
  for (std::size_t i = 90; i < 100; ++i)
    ASSERT_EQ(small[i], static_cast<std::uint8_t>(data[i - 90]));
  LoadImage("A:ORTEXT.BIN", small.data(), small.size(), 500, Site);  // nothing fits
  // The screen was not touched by any of it.
  EXPECT_EQ(DisplayMemory(), ScreenImage{});
}

TEST_F(ImageFileTest, ShorterImageGoesToItsStoredOffset) {
  disk.SetFile(Folder, "PART.BAS", Header(0xB800, 8192, 3) + "\x11\x22\x33\x1A");
  SetDisplayMemory(Pattern());
  // Only three bytes change. Byte 8195 keeps its pattern value 0x18, so an end mark 0x1A copied
  // along with the data would be noticed.
  ScreenImage want = Pattern();
  want[8192] = 0x11;
  want[8193] = 0x22;
  want[8194] = 0x33;
  LoadImage("A:PART", Site);
  EXPECT_EQ(DisplayMemory(), want);
}

TEST_F(ImageFileTest, BadFilesRaiseTheirCodes) {
  const std::string data(16384, '\x55');
  // The first byte decides between the codes: without the mark the file has a bad mode, even when
  // empty; with it, a header or data shorter than promised is input past the end.
  const struct {
    std::string bytes;
    ErrorCode code;
  } cases[] = {
      {"", ErrorCode::BadFileMode},
      {std::string("\x00", 1) + Header(0xB800, 0, 16384).substr(1) + data, ErrorCode::BadFileMode},
      {"plain text\r\n", ErrorCode::BadFileMode},
      {"\xFD\x00\xB8", ErrorCode::InputPastEnd},
      {Header(0xB800, 0, 16384) + data.substr(0, 100), ErrorCode::InputPastEnd},
      {Header(0xB800, 0, 16384) + data.substr(0, 16383), ErrorCode::InputPastEnd},
      {Header(0xB800, 0, 16384) + data, NoError},  // the end mark is not needed
  };
  for (const auto& c : cases) {
    disk.SetFile(Folder, "X.PLT", c.bytes);
    // Set again for each case, as a load that succeeds leaves its own bytes on the screen.
    SetDisplayMemory(Pattern());
    EXPECT_EQ(Raised(Site, [] { LoadImage("A:X.PLT", Site); }), c.code)
        << c.bytes.size() << " bytes";
    if (c.code != NoError) {
      EXPECT_EQ(DisplayMemory(), Pattern());  // a failed load changes nothing
    }
    std::array<std::uint8_t, 4> buffer{};
    // Four bytes would fit from every file with a full header, yet the codes stay the same: the
    // data is measured against the length in the header, not against the buffer.
    EXPECT_EQ(Raised(Site, [&] { LoadImage("A:X.PLT", buffer.data(), buffer.size(), 0, Site); }),
              c.code);
  }
  EXPECT_EQ(Raised(Site, [] { LoadImage("A:NONE.PLT", Site); }), ErrorCode::FileNotFound);
  EXPECT_EQ(Raised(Site, [] { LoadImage("A:.PLT", Site); }), ErrorCode::BadFileName);
  // Eleven characters are too many for a name, which may have eight before the point.
  EXPECT_EQ(Raised(Site, [] { SaveImage("A:TOOLONGNAME", Site); }), ErrorCode::BadFileName);
}

// Each condition is lifted before the next is set, so that every code has a single cause.
TEST_F(ImageFileTest, SavingToAProtectedOrMissingDisk) {
  SetDriveProtected('A', true);
  EXPECT_EQ(Raised(Site, [] { SaveImage("A:SCRN.TMP", Site); }), ErrorCode::DiskWriteProtected);
  EXPECT_FALSE(disk.HasFile(Folder, "SCRN.TMP"));
  SetDriveProtected('A', false);
  SetDriveReady('A', false);
  EXPECT_EQ(Raised(Site, [] { SaveImage("A:SCRN.TMP", Site); }), ErrorCode::DiskNotReady);
  EXPECT_EQ(Raised(Site, [] { LoadImage("A:SCRN.TMP", Site); }), ErrorCode::DiskNotReady);
  SetDriveReady('A', true);
  // Far less than the 16392 bytes an image file takes.
  disk.SetSpaceLimit(1000);
  EXPECT_EQ(Raised(Site, [] { SaveImage("A:SCRN.TMP", Site); }), ErrorCode::DiskFull);
}

}  // namespace

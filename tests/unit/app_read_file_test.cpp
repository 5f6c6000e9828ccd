// Files read whole for the command line's work: the limit, to the byte; a stream without
// end; what is said when a file cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/read_file.h"

namespace {

namespace fs = std::filesystem;
using Fault = FileRead::Fault;

// Fixture that gives each test its own scratch folder with an empty "sub" inside it, and removes
// both with all their files afterwards. The folder name carries the process id, so test processes
// running side by side do not delete each other's files.
class ReadFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("orbi_read_file_" + std::to_string(getpid()));
    fs::create_directories(folder_ / "sub");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The name comes from the size, so files of different sizes can exist together; asking for the
  // same size again rewrites the same content.
  std::string File(std::size_t size) {
    const fs::path path = folder_ / ("f" + std::to_string(size));
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    return path.string();
  }

  fs::path folder_;
};

TEST_F(ReadFileTest, TheLimitToTheByte) {
  // With a limit of 100, a file of 100 bytes is read whole and one of 101 is refused, unless
  // keepStart is set: then the first 100 bytes are kept and no fault is reported. The read column
  // counts just where the fault is None.
  const struct {
    std::size_t size;
    bool keepStart;
    Fault fault;
    std::size_t read;
  } cases[] = {
      {0, false, Fault::None, 0},       {99, false, Fault::None, 99},
      {100, false, Fault::None, 100},   {101, false, Fault::TooLarge, 0},
      {200000, false, Fault::TooLarge, 0},
      {100, true, Fault::None, 100},    {101, true, Fault::None, 100},
      {200000, true, Fault::None, 100},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes = {1, 2, 3};  // whatever was there before goes
    const FileRead read = ReadWholeFile(File(c.size), bytes, 100, c.keepStart);
    EXPECT_EQ(read.fault, c.fault) << c.size << " " << c.keepStart;
    if (c.fault == Fault::None) {
      EXPECT_EQ(bytes, std::vector<std::uint8_t>(c.read, 'x')) << c.size << " " << c.keepStart;
    }
  }
}

TEST_F(ReadFileTest, AStreamWithoutEndIsCutOffAtTheLimit) {
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile("/dev/zero", bytes, 1000).fault, Fault::TooLarge);
  // One byte past the limit is enough to learn that the stream goes on, so no more than 1001 may
  // be held.
  EXPECT_LE(bytes.size(), 1001u);
  ASSERT_EQ(ReadWholeFile("/dev/zero", bytes, 1000, true).fault, Fault::None);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(1000, 0));
}

TEST_F(ReadFileTest, WhyAFileCannotBeRead) {
  std::vector<std::uint8_t> bytes;
  const std::string sub = (folder_ / "sub").string();
  const std::string missing = (folder_ / "missing").string();
  const FileRead folder = ReadWholeFile(sub, bytes, 10);
  EXPECT_EQ(folder.fault, Fault::Folder);
  // The refusal text is built from the caller's name for the file, which need not be its path.
  EXPECT_EQ(ReadRefusal(folder, "the key script x", 10), "the key script x is a folder");
  const FileRead absent = ReadWholeFile(missing, bytes, 10);
  EXPECT_EQ(absent.fault, Fault::CannotOpen);
  EXPECT_EQ(ReadRefusal(absent, missing, 10), "cannot read " + missing + ": No such file or directory");
  // Eleven bytes against a limit of ten: one byte too many.
  const FileRead large = ReadWholeFile(File(11), bytes, 10);
  EXPECT_EQ(ReadRefusal(large, "big", 10), "big is larger than 10 bytes");
}

}  // namespace

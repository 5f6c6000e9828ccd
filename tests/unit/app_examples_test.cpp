// The user's copy of the example drive (--examples) and where an installed program finds
// its own files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/data_folders.h"
#include "app/example_drive.h"
#include "convert_test_support.h"

namespace {

using namespace convert_test;

// Both folders are passed in as arguments, so the rules can be checked without touching the
// process environment.
TEST(ConvertExamples, CopyPathFollowsTheDataHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* path;
  };
  // The first row shows the data home winning over the home folder. An unset, empty or relative
  // data home falls back to .local/share under the home folder, and with no home folder either the
  // path is empty.
  const Case cases[] = {
      {"/data", "/home/u", "/data/orbiplot/drive"},
      {nullptr, "/home/u", "/home/u/.local/share/orbiplot/drive"},
      {"", "/home/u", "/home/u/.local/share/orbiplot/drive"},
      {"relative", "/home/u", "/home/u/.local/share/orbiplot/drive"},  // not absolute: unused
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    // A null char pointer must not be streamed, so the failure message puts the word null in its
    // place.
    EXPECT_EQ(ExampleDriveCopyPath(c.xdg, c.home), c.path)
        << (c.xdg ? c.xdg : "null") << " " << (c.home ? c.home : "null");
  }
}

TEST(ConvertExamples, CopyIsMadeOnceAndWritable) {
  TempFolder temp;
  fs::create_directories(temp / "installed" / "sub");
  WriteText(temp / "installed" / "SALES.LST", "listing");
  WriteText(temp / "installed" / "BUDGET.DTA", "data");
  WriteText(temp / "installed" / "README.md", "# The example data drive");
  // The source is made read-only so that the owner_write check below proves the copy gets its own
  // permissions and does not inherit these.
  fs::permissions(temp / "installed" / "SALES.LST", fs::perms::owner_read | fs::perms::group_read);
  // Neither home nor home/orbiplot exists yet, so the call has to make the parent folders too.
  const std::string copy = (temp / "home" / "orbiplot" / "drive").string();

  std::string error;
  ASSERT_TRUE(MakeExampleDriveCopy((temp / "installed").string(), copy, error)) << error;
  EXPECT_EQ(ReadText(fs::path(copy) / "SALES.LST"), "listing");
  EXPECT_EQ(ReadText(fs::path(copy) / "BUDGET.DTA"), "data");
  // Only the files of the drive.
  EXPECT_FALSE(fs::exists(fs::path(copy) / "sub"));
  EXPECT_FALSE(fs::exists(fs::path(copy) / "README.md"));
  const fs::perms perms = fs::status(fs::path(copy) / "SALES.LST").permissions();
  EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
  // Nothing is left beside the copy.
  int entries = 0;
  // Walking the parent folder catches a leftover under any name, which a check for one known
  // scratch name would not.
  for (const auto& entry : fs::directory_iterator(temp / "home" / "orbiplot")) {
    EXPECT_EQ(entry.path().filename(), "drive");
    ++entries;
  }
  EXPECT_EQ(entries, 1);

  // Once made, the copy is the user's: what they changed stays, even when the installed
  // files change.
  WriteText(fs::path(copy) / "SALES.LST", "changed by the user");
  // This file has no installed counterpart, so it would vanish if the second call replaced the
  // folder as a whole.
  WriteText(fs::path(copy) / "MINE.PLT", "a saved plot");
  // SALES.LST now differs only in the copy and BUDGET.DTA only in the source, so the second call
  // is caught whether it restores the one or refreshes the other. It must still return true.
  WriteText(temp / "installed" / "BUDGET.DTA", "newer data");
  ASSERT_TRUE(MakeExampleDriveCopy((temp / "installed").string(), copy, error)) << error;
  EXPECT_EQ(ReadText(fs::path(copy) / "SALES.LST"), "changed by the user");
  EXPECT_EQ(ReadText(fs::path(copy) / "BUDGET.DTA"), "data");
  EXPECT_TRUE(fs::exists(fs::path(copy) / "MINE.PLT"));
}

TEST(ConvertExamples, CopyRefusals) {
  TempFolder temp;
  fs::create_directories(temp / "installed");
  WriteText(temp / "file", "not a folder");
  std::string error;
  EXPECT_FALSE(
      MakeExampleDriveCopy((temp / "installed").string(), (temp / "file").string(), error));
  EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
  EXPECT_EQ(ReadText(temp / "file"), "not a folder");

  // The text of the first refusal is cleared, or the check that error is not empty would pass even
  // if the second call had set nothing.
  error.clear();
  EXPECT_FALSE(MakeExampleDriveCopy((temp / "missing").string(), (temp / "copy").string(), error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(temp / "copy"));
  for (const auto& entry : fs::directory_iterator(temp.path()))
    EXPECT_EQ(entry.path().filename().string().find("copy.new"), std::string::npos);
}

// The option becomes a drive mapping in its place, so that a later --drive A= wins.
TEST(ConvertExamples, OptionBecomesTheMappingOfDriveA) {
  TempFolder temp;
  const std::string data = (temp / "data").string();
  // The final 1 overwrites a value already in the environment, which keeps the copy inside the
  // temporary folder and out of the real data home.
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::string copy = data + "/orbiplot/drive";
  // The program run from its build folder takes the source tree's example drive.
  const std::string buildFolder = ORBI_BINARY_DIR;
  ASSERT_EQ(ExampleDriveSource(buildFolder), std::string(ORBI_SOURCE_DIR) + "/examples");

  // --help stands after --examples, so the whole list has to be looked at before a copy is made.
  std::vector<std::string> help = {"--examples", "--help"};
  std::string error;
  ASSERT_TRUE(ExpandExamplesOption(help, buildFolder, error)) << error;
  EXPECT_FALSE(fs::exists(copy));  // nothing is made for --help

  std::vector<std::string> args = {"--host", "headless", "--examples", "--drive", "A=mine"};
  // The copy, made now, is told of on standard error; once it is there, nothing is said.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ExpandExamplesOption(args, buildFolder, error)) << error;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "orbiplot: made your copy of the example drive, drive A, in " + copy + "\n");
  // A fresh list is needed because the first call rewrote args in place and its --examples is
  // gone.
  std::vector<std::string> again = {"--examples"};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ExpandExamplesOption(again, buildFolder, error)) << error;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Five arguments become six: --examples, third in the list, gives way to --drive and A= with the
  // copy's path, and the others keep their order. A=mine therefore still comes last.
  const std::vector<std::string> expected = {"--host",    "headless", "--drive",
                                             "A=" + copy, "--drive",  "A=mine"};
  EXPECT_EQ(args, expected);
  EXPECT_EQ(ReadBytes(fs::path(copy) / "WEEKLY.LST"),
            ReadBytes(fs::path(ORBI_SOURCE_DIR) / "examples" / "WEEKLY.LST"));

  // A list without the option succeeds and comes back unchanged.
  std::vector<std::string> plain = {"--host", "headless"};
  ASSERT_TRUE(ExpandExamplesOption(plain, buildFolder, error));
  EXPECT_EQ(plain, (std::vector<std::string>{"--host", "headless"}));

  std::vector<std::string> valued = {"--examples=yes"};
  EXPECT_FALSE(ExpandExamplesOption(valued, buildFolder, error));
  EXPECT_NE(error.find("no value"), std::string::npos);
  // The variable belongs to the whole process, so it is removed before later tests can see the
  // temporary path.
  unsetenv("XDG_DATA_HOME");
}

TEST(ConvertExamples, InstalledLayoutIsFoundBesideTheExecutable) {
  TempFolder temp;
  fs::create_directories(temp / "prefix" / "bin");
  fs::create_directories(temp / "prefix" / "share" / "orbiplot" / "examples");
  // InstalledDataFolder recognises the layout by this file being there; placeholder text is
  // enough.
  WriteText(temp / "prefix" / "share" / "orbiplot" / "ortext.bin", "table");
  const std::string bin = (temp / "prefix" / "bin").string();
  EXPECT_EQ(InstalledDataFolder(bin), (temp / "prefix" / "share" / "orbiplot").string());
  EXPECT_EQ(ExampleDriveSource(bin),
            (temp / "prefix" / "share" / "orbiplot" / "examples").string());
  // Without the layout the configured folder is used, never the executable's neighbours.
  fs::remove(temp / "prefix" / "share" / "orbiplot" / "ortext.bin");
  // Only ortext.bin was removed. The share/orbiplot folder and its examples still exist, yet they
  // no longer count as an installed layout.
  EXPECT_NE(InstalledDataFolder(bin), (temp / "prefix" / "share" / "orbiplot").string());
}

// A run with --examples plots from the copy and writes its files there.
TEST(ConvertExamples, ProgramRunsOnTheCopy) {
  TempFolder temp;
  fs::create_directories(temp / "work");
  WriteText(temp / "work" / "keys",
            "a<Enter>e<Enter><F1>week<Enter>cas<Enter>3<Enter>22<Enter>2<Enter>78<Enter>n<Enter>"
            "y<Enter>y<Enter>n<Enter>y<Enter>n<F10>{dump plot}");
  // The variable is handed to the child run alone, so unlike setenv it needs no undoing here.
  const std::string data = "XDG_DATA_HOME=" + (temp / "data").string();
  // The relative names keys, printer.prn and dumps are resolved in the work folder, while the
  // plotted data comes from drive A.
  const RunResult run =
      RunOrbiplot({Orbiplot().string(), "--host", "headless", "--examples", "--keys", "keys",
                   "--printer", "printer.prn", "--dump-dir", "dumps"},
                  temp / "work", {data});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadText(temp / "work" / "dumps" / "plot.json").find("\"graphics\""),
            std::string::npos);
  const fs::path copy = temp / "data" / "orbiplot" / "drive";
  // The saved line repeats the answers typed in the key script: 3, 22, 2, 78, n, y, y. Single
  // digits are padded to two places, so 3 becomes "3 ", letters are stored as capitals, and the
  // end mark 0x1a follows the CR LF.
  EXPECT_EQ(ReadText(copy / "WEEKLY.ORB"), "3 ,22,2 ,78,N,Y,Y\r\n\x1a");
  EXPECT_TRUE(fs::exists(copy / "SCREEN.BAS"));
  // The same file must appear neither in the source tree's examples nor in the folder the program
  // was started from.
  EXPECT_FALSE(fs::exists(fs::path(ORBI_SOURCE_DIR) / "examples" / "WEEKLY.ORB"));
  EXPECT_FALSE(fs::exists(temp / "work" / "WEEKLY.ORB"));
}

}  // namespace

// Whether a folder listed before a key wait can have changed since: the rule on the
// folder's times, the file systems it is trusted on, and the stamps of real folders, the
// program's own changes told apart from another's by the watch on the folder.
#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/statfs.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/file_backing.h"
#include "platform/files.h"
#include "platform/folder_stamp.h"
#include "test_pc.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t Second = 1'000'000'000;
constexpr std::int64_t Start = 1'700'000'000 * Second + 500'000'000;

FolderTimes Times(std::int64_t changed, std::int64_t modified) {
  return {2049, 7, changed, modified};
}

struct HoldsCase {
  const char* what;
  FolderTimes then;
  FolderTimes now;
  bool holds;
};

TEST(FolderStampRule, AListingHoldsOnlyWhileTheTimesStandAndWereOlderThanItByMoreThanTheStep) {
  const FolderTimes old = Times(Start - Second + 123, Start - 2 * Second + 45);
  const std::int64_t step = ListingStepNs;
  // A file system that keeps seconds only.
  const std::int64_t WholeSeconds = (Start / Second - 9) * Second;
  const HoldsCase cases[] = {
      {"unchanged, a second older", old, old, true},
      {"unchanged, older by a step and a nanosecond", Times(Start - step - 1, Start - 3 * Second + 9),
       Times(Start - step - 1, Start - 3 * Second + 9), true},
      // The racy case: a change in the same tick of the clock could keep these times.
      {"unchanged, older by the step exactly", Times(Start - step, Start - 3 * Second + 9),
       Times(Start - step, Start - 3 * Second + 9), false},
      {"unchanged, changed a moment before the listing", Times(Start - 1000, Start - 1000),
       Times(Start - 1000, Start - 1000), false},
      {"unchanged, modified a moment before", Times(Start - Second + 1, Start - 5),
       Times(Start - Second + 1, Start - 5), false},
      {"unchanged, a modification time set in the future", Times(Start - Second + 1, Start + Second),
       Times(Start - Second + 1, Start + Second), false},
      {"its change time moved", old, Times(old.changed + 1, old.modified), false},
      {"its modification time moved", old, Times(old.changed, old.modified + Second), false},
      {"another folder", old, FolderTimes{2049, 8, old.changed, old.modified}, false},
      {"on another device", old, FolderTimes{2050, 7, old.changed, old.modified}, false},
      {"times of whole seconds", Times(WholeSeconds, WholeSeconds),
       Times(WholeSeconds, WholeSeconds), false},
      {"one time of whole seconds", Times(WholeSeconds, WholeSeconds + 1),
       Times(WholeSeconds, WholeSeconds + 1), true},
  };
  for (const HoldsCase& c : cases) {
    EXPECT_EQ(ListingHolds(c.then, Start, c.now), c.holds) << c.what;
  }
}

TEST(FolderStampRule, OnlyFileSystemsThatKeepFineTimesOfTheirOwnAreTrusted) {
  struct Kind {
    const char* name;
    std::int64_t type;
    bool trusted;
  };
  const Kind kinds[] = {
      {"ext4", EXT4_SUPER_MAGIC, true},      {"xfs", XFS_SUPER_MAGIC, true},
      {"btrfs", BTRFS_SUPER_MAGIC, true},    {"tmpfs", TMPFS_MAGIC, true},
      {"f2fs", F2FS_SUPER_MAGIC, true},      {"vfat", MSDOS_SUPER_MAGIC, false},
      {"exfat", 0x2011BAB0, false},          {"overlay", OVERLAYFS_SUPER_MAGIC, false},
      {"fuse", FUSE_SUPER_MAGIC, false},     {"nfs", NFS_SUPER_MAGIC, false},
      {"cifs", CIFS_SUPER_MAGIC, false},     {"smb2", SMB2_SUPER_MAGIC, false},
      {"9p", V9FS_MAGIC, false},             {"ntfs3", 0x7366746E, false},
  };
  for (const Kind& kind : kinds) EXPECT_EQ(KeepsFineTimes(kind.type), kind.trusted) << kind.name;
}

// ---- Stamps of real folders ----

bool KeepsFineTimesHere(const fs::path& folder) {
  struct statfs kind {};
  return ::statfs(folder.c_str(), &kind) == 0 &&
         KeepsFineTimes(static_cast<std::int64_t>(kind.f_type));
}

// A folder holding SALES.LST, left unchanged for longer than the step, and its stamp.
struct AgedFolder {
  AgedFolder() {
    folder.Write("SALES.LST", "listed");
    std::this_thread::sleep_for(std::chrono::nanoseconds(3 * ListingStepNs));
    stamp = StampHostFolder(folder.Path().string());
  }
  // As the program changes the folder: a scratch file made, renamed over `name`, and told.
  void SaveOwn(const std::string& name) {
    stamp->Changing();
    const std::string scratch = std::string(ScratchPrefix) + "1-1-" + name;
    folder.Write(scratch, "saved");
    fs::rename(folder.Path() / scratch, folder.Path() / name);
    stamp->Made(name);
  }
  test_pc::TempFolder folder;
  std::unique_ptr<FolderStamp> stamp;
};

// The stamps as a person's host has them, which watches a folder the program changes.
class HostStamp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KeepsFineTimesHere(fs::temp_directory_path())) {
      GTEST_SKIP() << "the temporary folder keeps no fine times";
    }
    WatchFoldersForOwnChanges(true);
  }
  void TearDown() override { WatchFoldersForOwnChanges(false); }
};

TEST_F(HostStamp, AFolderNobodyChangedStandsAndAnyChangeOfAnotherEndsItForGood) {
  AgedFolder aged;
  ASSERT_NE(aged.stamp, nullptr);
  EXPECT_TRUE(aged.stamp->Unchanged());
  EXPECT_TRUE(aged.stamp->Unchanged());
  aged.folder.Write("sales.orb", "made by another");
  EXPECT_FALSE(aged.stamp->Unchanged());
  fs::remove(aged.folder.Path() / "sales.orb");
  EXPECT_FALSE(aged.stamp->Unchanged()) << "trusted again once the folder looks as before";
}

TEST_F(HostStamp, AListingOfAFolderChangedJustBeforeIsNeverTrusted) {
  test_pc::TempFolder folder;
  folder.Write("SALES.LST", "just now");
  const std::unique_ptr<FolderStamp> racy = StampHostFolder(folder.Path().string());
  ASSERT_NE(racy, nullptr);
  EXPECT_FALSE(racy->Unchanged());
}

TEST_F(HostStamp, TheProgramsOwnChangesLeaveItStandingAndAnothersAfterThemEndIt) {
  {
    AgedFolder aged;
    aged.SaveOwn("PMCONFIG.ORB");
    aged.SaveOwn("SALES.ORB");
    EXPECT_TRUE(aged.stamp->Unchanged());
    // A scratch file of another copy of the program, and a folder inside, are no names a
    // lookup could find.
    aged.folder.Write(std::string(ScratchPrefix) + "99-1-x", "");
    fs::create_directory(aged.folder.Path() / "SUB.LST");
    EXPECT_TRUE(aged.stamp->Unchanged());
  }
  const struct {
    const char* what;
    std::function<void(const fs::path&)> change;
  } others[] = {
      {"a file made", [](const fs::path& f) { test_pc::WriteHostFile(f / "sales.vue", ""); }},
      {"a saved file removed", [](const fs::path& f) { fs::remove(f / "SALES.ORB"); }},
      {"a saved file renamed away",
       [](const fs::path& f) { fs::rename(f / "SALES.ORB", f / "OLD.ORB"); }},
      {"a file renamed over a saved one",
       [](const fs::path& f) { fs::rename(f / "SALES.LST", f / "SALES.ORB"); }},
      {"the folder moved away and back",
       [](const fs::path& f) {
         fs::rename(f, f.string() + "-moved");
         fs::rename(f.string() + "-moved", f);
       }},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.what);
    AgedFolder aged;
    aged.SaveOwn("SALES.ORB");
    ASSERT_TRUE(aged.stamp->Unchanged());
    other.change(aged.folder.Path());
    EXPECT_FALSE(aged.stamp->Unchanged());
  }
}

// A run from a script sets no watch: its own change leaves the folder to be listed again.
TEST_F(HostStamp, WithoutTheWatchTheProgramsOwnChangeEndsItToo) {
  WatchFoldersForOwnChanges(false);
  AgedFolder aged;
  ASSERT_TRUE(aged.stamp->Unchanged());
  aged.SaveOwn("SALES.ORB");
  EXPECT_FALSE(aged.stamp->Unchanged());
}

TEST_F(HostStamp, AChangeBetweenTheListingAndTheProgramsFirstOwnIsSeen) {
  AgedFolder aged;
  aged.folder.Write("sales.orb", "made by another");
  aged.SaveOwn("SALES.VUE");
  EXPECT_FALSE(aged.stamp->Unchanged());
}

}  // namespace

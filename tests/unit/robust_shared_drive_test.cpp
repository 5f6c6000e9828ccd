// Drives as real, shared folders: two copies of the program saving on one folder, a kill at
// the instant of a save's rename and at random instants, links planted under every name the
// program writes, read-only drives, and files replaced while they are read.
//
// On demand: ORBI_SHARED_PAIRS and ORBI_SHARED_ROUNDS (10 and 300 for the long form) for
// the two copies, ORBI_RANDOM_KILLS (2000) for the kills.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "../../tools/mkdb.h"
#include "top/top.h"
#include "base/sites.h"
#include "platform/folder_stamp.h"
#include "platform/host_folders.h"
#include "support/operation_faults.h"
#include "robust_process_support.h"

namespace {

using namespace robust_process;

// ---- What the runs type ----

const std::string StartKeys = "a<Enter>n<Enter>";

// One round of version v (1 or 2): WEEKLY.LST's RETURNS plotted with the configuration and
// the view of that version, both configuration files and the view file saved, the plot
// saved as PIC, then back to the main menu. Every field is typed whole, so that a round
// writes the same files whatever the files it loaded held.
std::string Round(int v) {
  const bool one = v == 1;
  std::string keys = "<F1>w<Enter>r<Enter>";
  keys += one ? "03<Enter>22<Enter>02<Enter>78<Enter>N<Enter>Y<Enter>Y<Enter>"
              : "04<Enter>21<Enter>03<Enter>77<Enter>N<Enter>Y<Enter>N<Enter>";
  keys += "Y<Enter>Y<Enter>Y<F10>";
  keys += one ? "1      <Enter>" : "2      <Enter>";
  for (int i = 0; i < 5; ++i) keys += "       <Enter>";
  keys += "Y<F10><F2>PIC<Enter><F9>";
  return keys;
}

// Rounds of the given versions in turn, then the end.
std::string Rounds(std::initializer_list<int> versions, long count) {
  std::string keys = StartKeys;
  for (long i = 0; i < count; ++i) keys += Round(*(versions.begin() + i % versions.size()));
  return keys + "<Esc>";
}

// The names a round writes.
const std::vector<std::string> Written = {"PMCONFIG.ORB", "WEEKLY.ORB", "WEEKLY.VUE", "PIC.PLT",
                                          "SCREEN.BAS"};

void PutListing(const fs::path& drive) {
  fs::create_directories(drive);
  fs::copy_file(Examples / "WEEKLY.LST", drive / "WEEKLY.LST", fs::copy_options::overwrite_existing);
}

using Versions = std::map<std::string, std::set<std::string>>;

// The files one round of each version writes, run alone on a folder of its own.
const Versions& VersionsWritten() {
  static const Versions versions = [] {
    Versions found;
    for (int v : {1, 2}) {
      TempFolder work;
      PutListing(work.Path() / "drive");
      ProgramRun run(work.Path(), work.Path() / "drive", Rounds({v}, 1));
      EXPECT_EQ(run.RunToEnd(), 0) << run.Output();
      for (const std::string& name : Written) {
        const std::string bytes = ReadHostFile(work.Path() / "drive" / name);
        EXPECT_FALSE(bytes.empty()) << name;
        found[name].insert(bytes);
      }
      // The scratch file of a save holds the picture saved.
      found["SCRN.TMP"].insert(ReadHostFile(work.Path() / "drive" / "PIC.PLT"));
    }
    for (const std::string& name : Written) EXPECT_EQ(found[name].size(), 2u) << name;
    return found;
  }();
  return versions;
}

// Every file of the folder is the listing as given, or one whole version of a file the
// rounds write; none of those is missing. A scratch file (and SCRN.TMP, a save's) may be
// left only by a run that was killed.
void ExpectOnlyWholeVersions(const fs::path& drive, bool killed) {
  const Versions& versions = VersionsWritten();
  std::set<std::string> seen;
  for (const auto& entry : fs::directory_iterator(drive)) {
    const std::string name = entry.path().filename().string();
    if (name == "WEEKLY.LST") {
      EXPECT_EQ(ReadHostFile(entry.path()), ReadHostFile(Examples / name));
      continue;
    }
    if (killed && IsScratchName(name)) continue;
    const auto version = versions.find(name);
    if (version == versions.end() || (name == "SCRN.TMP" && !killed)) {
      ADD_FAILURE() << "a file the rounds do not leave: " << name;
      continue;
    }
    EXPECT_TRUE(entry.is_regular_file()) << name;
    EXPECT_EQ(version->second.count(ReadHostFile(entry.path())), 1u)
        << name << " is no whole version (" << fs::file_size(entry.path()) << " bytes)";
    seen.insert(name);
  }
  for (const std::string& name : Written) EXPECT_EQ(seen.count(name), 1u) << name << " missing";
}

// ---- Two copies on one drive ----

TEST(SharedDrive, TwoCopiesSavingOnOneFolderLeaveOnlyWholeFiles) {
  const long pairs = Setting("ORBI_SHARED_PAIRS", 1);
  const long rounds = Setting("ORBI_SHARED_ROUNDS", 20);
  for (long pair = 0; pair < pairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    TempFolder work;
    const fs::path drive = work.Path() / "drive";
    PutListing(drive);
    ProgramRun first(work.Path() / "first", drive, Rounds({1}, rounds));
    ProgramRun second(work.Path() / "second", drive, Rounds({2}, rounds));
    first.Start();
    second.Start();
    const int firstStatus = first.Wait();
    const int secondStatus = second.Wait();
    for (const ProgramRun* run : {&first, &second}) {
      EXPECT_FALSE(IsFatalScreen(run->Dump("final"))) << run->Dump("final");
      EXPECT_EQ(run->Output(), "");
    }
    EXPECT_EQ(firstStatus, 0);
    EXPECT_EQ(secondStatus, 0);
    ExpectOnlyWholeVersions(drive, false);
  }
}

// ---- A kill at a save's rename ----

std::vector<int> SitesMet;
void RememberSite(OperationSite site) {
  SitesMet.push_back(site.number);
}

// The listing plotted with the default configuration, saved as PIC; the view changed and
// the plot drawn again, and saved as PIC once more, over the first.
std::vector<std::string> TwoSaves(bool second) {
  std::vector<std::string> keys = {"a", Enter, "n", Enter, F(1), "w", Enter, "r", Enter,
                                   Ext(scan::Up), "n", F(10), F(2), "P", "I", "C", Enter};
  if (second) keys.insert(keys.end(), {F(5), "5", F(10), F(2), "P", "I", "C", Enter});
  keys.insert(keys.end(), {F(9), Esc});
  return keys;
}

void PutPlotDrive(const fs::path& drive) {
  PutListing(drive);
  WriteHostFile(drive / "pmconfig.orb", "3 ,22,10,75,N,Y,Y\r\n\x1a");
}

// The number of the n-th operation (from 1) at `site` in the run of both saves.
long OperationOf(Site site, int occurrence) {
  static const std::vector<int> sites = [] {
    TempFolder work;
    PutPlotDrive(work.Path());
    SitesMet.clear();
    ObserveGuardedOperations(RememberSite);
    RunHere(work.Path(), TwoSaves(true));
    ObserveGuardedOperations(nullptr);
    return SitesMet;
  }();
  int seen = 0;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    if (sites[i] == static_cast<int>(site) && ++seen == occurrence) return static_cast<long>(i) + 1;
  }
  ADD_FAILURE() << "site " << static_cast<int>(site) << " is not met " << occurrence << " times";
  return 0;
}

// PIC.PLT after the first save alone, and after both.
std::string SavedPlot(bool second) {
  TempFolder work;
  PutPlotDrive(work.Path());
  RunHere(work.Path(), TwoSaves(second));
  return work.Read("PIC.PLT");
}

TEST(SharedDrive, AKillAtTheSavesRenameLeavesTheOldPlotOrTheNewOne) {
  const std::string before = SavedPlot(false);
  const std::string after = SavedPlot(true);
  ASSERT_EQ(before.size(), ImageFileSize);
  ASSERT_EQ(after.size(), ImageFileSize);
  ASSERT_NE(before, after);
  // Where the second save is stopped and killed, and which plot stands under the name.
  const struct {
    Site site;
    int occurrence;
    bool replaced;
  } cases[] = {
      {Site::SaveScratchImage, 2, false}, {Site::SaveRewriteScratch, 2, false},
      {Site::SaveRename, 2, false},       {Site::SaveReplaceOld, 1, false},
      {Site::SaveReadBack, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("stopped at site " + std::to_string(static_cast<int>(c.site)));
    const long stopAt = OperationOf(c.site, c.occurrence);
    ASSERT_GT(stopAt, 0);
    TempFolder work;
    PutPlotDrive(work.Path());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RunHere(work.Path(), TwoSaves(true), stopAt);
      _exit(3);  // the stop never came
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    EXPECT_EQ(work.Read("PIC.PLT"), c.replaced ? after : before);
    // The new picture waits whole in the scratch file until it is renamed.
    if (c.site == Site::SaveRename || c.site == Site::SaveReplaceOld) {
      EXPECT_EQ(work.Read("SCRN.TMP"), after);
    }
  }
}

// ---- Kills at random instants ----

TEST(SharedDrive, RandomKillsLeaveOnlyWholeFiles) {
  const long kills = Setting("ORBI_RANDOM_KILLS", 12);
  const long rounds = 6;
  // How long a run of all its rounds takes, so that the kills fall anywhere in it.
  TempFolder timing;
  PutListing(timing.Path() / "drive");
  ProgramRun whole(timing.Path(), timing.Path() / "drive", Rounds({1, 2}, rounds));
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(whole.RunToEnd(), 0) << whole.Output();
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - begin);
  ExpectOnlyWholeVersions(timing.Path() / "drive", false);

  std::mt19937 random(15);
  std::uniform_int_distribution<long> instant(0, length.count());
  for (long k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    TempFolder work;
    const fs::path drive = work.Path() / "drive";
    // The drive as a finished run left it: every file there from the start.
    fs::copy(timing.Path() / "drive", drive);
    ProgramRun run(work.Path() / "run", drive, Rounds({2, 1}, rounds));
    run.Start();
    std::this_thread::sleep_for(std::chrono::microseconds(instant(random)));
    run.Kill();
    run.Wait();
    ExpectOnlyWholeVersions(drive, true);
    if (HasFailure()) break;
  }
}

// ---- Links ----

// A file a link in the drive leads to: for the files the program reads before it writes
// them, something it can read.
std::string OutsideBytes(const std::string& name) {
  if (name.ends_with(".ORB")) return "9 ,20,5 ,70,N,Y,Y\r\n\x1a";
  if (name.ends_with(".VUE")) return "3      ,       ,       ,       ,       ,       \r\n\x1a";
  return "outside " + name;
}

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] =
        fs::is_symlink(entry.symlink_status()) ? "link to " + fs::read_symlink(entry).string()
                                               : ReadHostFile(entry.path());
  }
  return files;
}

// Every name the program writes (and the scratch names it once used) planted as a link to
// a file outside the drive, or to nothing: two rounds write every one of them, and a save
// over an existing plot, and nothing outside changes or appears.
TEST(SharedDrive, WritesNeverFollowALink) {
  const std::vector<std::string> planted = {"SCREEN.BAS", "SCRN.TMP",     "PIC.PLT",
                                            "WEEKLY.ORB", "PMCONFIG.ORB", "WEEKLY.VUE",
                                            "WEEKLY.$$$", "PMCONFIG.$$$"};
  for (bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling links" : "links to files outside");
    TempFolder work;
    const fs::path drive = work.Path() / "drive";
    const fs::path outside = work.Path() / "outside";
    PutListing(drive);
    fs::create_directories(outside);
    for (const std::string& name : planted) {
      const fs::path target = outside / (dangling ? "missing-" + name : name);
      if (!dangling) WriteHostFile(target, OutsideBytes(name));
      fs::create_symlink(target, drive / name);
    }
    const auto before = FilesIn(outside);
    ProgramRun run(work.Path() / "run", drive, Rounds({1, 2}, 2));
    EXPECT_EQ(run.RunToEnd(), 0) << run.Output();
    EXPECT_EQ(FilesIn(outside), before);
    for (const std::string& name : Written) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(drive / name))) << name;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive / "SCRN.TMP")));
    // The old scratch names are not used any more: their links are left as planted.
    for (const char* name : {"WEEKLY.$$$", "PMCONFIG.$$$"}) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(drive / name))) << name;
      fs::remove(drive / name);
    }
    ExpectOnlyWholeVersions(drive, false);
  }
}

// The drive's folder, the dump folder and the printer spool may themselves be links.
TEST(SharedDrive, TheDriveTheDumpsAndTheSpoolMayBeLinks) {
  TempFolder work;
  const fs::path real = work.Path() / "real";
  PutListing(real / "drive");
  fs::create_directories(real / "dumps");
  WriteHostFile(real / "printer.prn", "");
  fs::create_directories(work.Path() / "run");
  fs::create_directory_symlink(real / "drive", work.Path() / "drive");
  fs::create_directory_symlink(real / "dumps", work.Path() / "run" / "dumps");
  fs::create_symlink(real / "printer.prn", work.Path() / "run" / "printer.prn");
  ProgramRun run(work.Path() / "run", work.Path() / "drive",
                 "a<Enter>e<Enter>" + Round(1) + "<F3><Enter><F4><Esc>");
  EXPECT_EQ(run.RunToEnd(), 0) << run.Output();
  EXPECT_EQ(ReadHostFile(real / "drive" / "PIC.PLT").size(), ImageFileSize);
  EXPECT_TRUE(fs::exists(real / "dumps" / "final.png"));
  EXPECT_GT(fs::file_size(real / "printer.prn"), 1000u);
}

// ---- Read-only drives ----

// A plot, label mode, a print, a load and label mode on it, all without a message; F2 gets
// the write-protect message, Escape the main menu. The drive is as it was.
const std::string ReadOnlyKeys =
    "a<Enter>e<Enter><F1>w<Enter>r<Enter><Up>n<F10>{dump plot}<F6>AB{dump label}<F4>"
    "{dump printed}<F2>{dump save}<Esc>{dump menu}<F3><Enter>{dump loaded}<F6>C<F4>"
    "{dump loadlabel}<F9><Esc>";

void PutReadOnlyDrive(const fs::path& drive) {
  PutPlotDrive(drive);
  WriteHostFile(drive / "OLD.PLT", SavedPlot(false));
}

void ExpectReadOnlyRun(ProgramRun& run, int status, const std::map<std::string, std::string>& drive,
                       const fs::path& folder) {
  EXPECT_EQ(status, 0) << run.Output();
  for (const char* name : {"plot", "label", "printed", "loaded", "loadlabel"}) {
    const std::string dump = run.Dump(name);
    ASSERT_FALSE(dump.empty()) << name;
    for (const char* message : {"protected", "not ready", "RECORDA", "error ="}) {
      EXPECT_EQ(dump.find(message), std::string::npos) << name << ":\n" << dump;
    }
  }
  EXPECT_TRUE(DumpRow(run.Dump("plot"), 24).starts_with("X-axis:")) << run.Dump("plot");
  EXPECT_TRUE(DumpRow(run.Dump("save"), 1).starts_with(
      "disk is write protected... press any key to continue"))
      << run.Dump("save");
  EXPECT_NE(run.Dump("menu").find("ORBIPLOT MENU"), std::string::npos) << run.Dump("menu");
  EXPECT_GT(run.SpoolBytes().size(), 2000u) << "two printouts";
  EXPECT_EQ(FilesIn(folder), drive);
}

TEST(SharedDrive, ADriveMappedReadOnlyPlotsLoadsLabelsAndPrints) {
  TempFolder work;
  const fs::path drive = work.Path() / "drive";
  PutReadOnlyDrive(drive);
  const auto files = FilesIn(drive);
  ProgramRun run(work.Path() / "run", drive, ReadOnlyKeys, {"--drive", "A=" + drive.string() + ",ro"});
  ExpectReadOnlyRun(run, run.RunToEnd(), files, drive);
}

// A folder the host will not let be changed: a read-only bind mount, and a folder without
// write permission (run by an ordinary user: a superuser may write anyway).
TEST(SharedDrive, AReadOnlyFolderOrMountPlotsLoadsLabelsAndPrints) {
  const struct {
    const char* what;
    std::function<bool(const fs::path&)> prepare;  // in the child, before the program starts
  } cases[] = {
      {"a read-only bind mount",
       [](const fs::path& drive) {
         return unshare(CLONE_NEWNS) == 0 &&
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                mount(drive.c_str(), drive.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                mount(nullptr, drive.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                      nullptr) == 0;
       }},
      {"a folder without write permission",
       [](const fs::path& drive) {
         if (chmod(drive.c_str(), 0555) != 0) return false;
         if (geteuid() != 0) return true;
         return setgid(65534) == 0 && setuid(65534) == 0 && access(drive.c_str(), W_OK) != 0;
       }},
  };
  int ran = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder work;
    const fs::path drive = work.Path() / "drive";
    PutReadOnlyDrive(drive);
    const auto files = FilesIn(drive);
    ProgramRun run(work.Path() / "run", drive, ReadOnlyKeys);
    // Another user must reach the program's own files and write the run's.
    fs::permissions(work.Path(), fs::perms::all);
    fs::permissions(work.Path() / "run", fs::perms::all);
    fs::permissions(work.Path() / "run" / "dumps", fs::perms::all);
    run.StartPrepared([&] { return c.prepare(drive); });
    const int status = run.Wait();
    chmod(drive.c_str(), 0755);
    if (status == 77) {
      std::printf("skipped %s: not possible here\n", c.what);
      continue;
    }
    ++ran;
    ExpectReadOnlyRun(run, status, files, drive);
  }
  if (ran == 0) GTEST_SKIP() << "neither a read-only mount nor a read-only folder was possible";
}

// ---- Files replaced while they are read ----

// The host's folders, except that when a read of the file `target` first asks for its
// second 64 KB piece, the file `replacement` is renamed over it (as exporters save).
class ReplacingBacking : public HostFolderBacking {
 public:
  ReplacingBacking(fs::path folder, std::string target, std::string replacement)
      : folder_(std::move(folder)), target_(std::move(target)), replacement_(std::move(replacement)) {}
  HostError OpenRead(const std::string& folder, const std::string& name,
                     std::unique_ptr<ReadHandle>& handle) override {
    const HostError e = HostFolderBacking::OpenRead(folder, name, handle);
    if (e == HostError::None && name == target_) {
      handle = std::make_unique<Watched>(std::move(handle), *this);
    }
    return e;
  }
  bool Replaced() const { return replaced_; }

 private:
  class Watched : public ReadHandle {
   public:
    Watched(std::unique_ptr<ReadHandle> inner, ReplacingBacking& owner)
        : inner_(std::move(inner)), owner_(owner) {}
    HostError ReadAt(std::uint64_t offset, std::size_t length, std::string& bytes) override {
      if (offset >= (1u << 16) && !owner_.replaced_) {
        fs::rename(owner_.folder_ / owner_.replacement_, owner_.folder_ / owner_.target_);
        owner_.replaced_ = true;
      }
      return inner_->ReadAt(offset, length, bytes);
    }

   private:
    std::unique_ptr<ReadHandle> inner_;
    ReplacingBacking& owner_;
  };

  fs::path folder_;
  std::string target_;
  std::string replacement_;
  bool replaced_ = false;
};

// A listing of 1000 records, each line 100 characters, all of the one value.
std::string LongListing(const std::string& value) {
  std::string text = "LONG LISTING\r\n\r\nNAME       AMOUNT\r\n---------- ------\r\n";
  for (int i = 0; i < 1000; ++i) {
    std::string line = "REC" + std::to_string(1000 + i) + "    " + value;
    line.resize(100, ' ');
    text += line + "\r\n";
  }
  return text + "TOTAL\r\n\x1a";
}

void ExpectSeriesOf(float value) {
  ASSERT_EQ(State.PointCount, 1000);
  int others = 0;
  for (int i = 1; i <= State.PointCount; ++i) others += State.PointValues[i] != value;
  EXPECT_EQ(others, 0);
  EXPECT_EQ(State.SeriesMax, value);
  EXPECT_EQ(State.SeriesMin, value);
}

TEST(SharedDrive, AListingReplacedWhileItIsReadIsReadWholeFromTheOldFile) {
  TempFolder drive;
  drive.Write("LONG.LST", LongListing("111"));
  drive.Write("NEW.TXT", LongListing("999"));
  ASSERT_GT(LongListing("111").size(), 1u << 16);
  ReplacingBacking backing(drive.Path(), "LONG.LST", "NEW.TXT");
  // The listing and its AMOUNT column; the keys end at the configuration form.
  RunHere(drive.Path(), {"a", Enter, "n", Enter, F(1), Enter, "a", Enter}, 0, &backing);
  EXPECT_TRUE(backing.Replaced());
  EXPECT_EQ(drive.Read("LONG.LST"), LongListing("999"));
  ExpectSeriesOf(111);
}

TEST(SharedDrive, ADatabaseReplacedWhileItIsReadIsReadWholeFromTheOldFiles) {
  TempFolder drive;
  const auto database = [](const std::string& value) {
    std::string text = "name LONG\nnumbers 2\nfield NAME 10\nfield AMOUNT 90\n";
    text += "records 1000 R{n} | " + value + "\n";
    return mkdb::Build(mkdb::ParseText(text));
  };
  const mkdb::Files old = database("111");
  const mkdb::Files replacement = database("999");
  drive.Write("LONG.HDR", old.header);
  drive.Write("LONG.INX", old.index);
  drive.Write("LONG.DTA", old.data);
  drive.Write("NEW.DAT", replacement.data);
  ASSERT_GT(old.data.size(), 1u << 16);
  ReplacingBacking backing(drive.Path(), "LONG.DTA", "NEW.DAT");
  RunHere(drive.Path(), {"a", Enter, "n", Enter, F(1), Enter, "a", Enter}, 0, &backing);
  EXPECT_TRUE(backing.Replaced());
  ExpectSeriesOf(111);
}

// ---- Big folders, and the listings a plot costs ----

// The host's folders, counting the listings of the drives' folders.
class CountingBacking : public HostFolderBacking {
 public:
  HostError ListFilesStamped(const std::string& folder, std::vector<std::string>& names,
                             std::unique_ptr<FolderStamp>& stamp) override {
    ++listings;
    return HostFolderBacking::ListFilesStamped(folder, names, stamp);
  }
  int listings = 0;
};

// The folder listings of a plot: its keys typed from the main menu, counted from the first;
// `during`, when given, runs at the key wait before the plot's key of that number (from 0).
int ListingsOfPlot(const fs::path& drive, const std::vector<std::string>& plot,
                   std::size_t at = 0, const std::function<void()>& during = nullptr) {
  CountingBacking counting;
  int before = -1;
  TestHost host;
  host.Keys({"a", Enter, "n", Enter});
  for (std::size_t i = 0; i < plot.size(); ++i) {
    host.Then([&, i] {
      if (i == 0) before = counting.listings;
      if (i == at && during) during();
      PressKey(plot[i]);
    });
  }
  RunHere(drive, {}, 0, &counting, &host);
  EXPECT_GE(before, 0) << "the plot was never started";
  EXPECT_EQ(ReadHostFile(drive / "SCREEN.BAS").size(), ImageFileSize) << "no plot";
  return counting.listings - before;
}

// Whether a folder's listing can stand across key waits: a file system that keeps fine
// times of its own. Elsewhere every key wait lists the folder again.
bool TrustsListings(const fs::path& folder) {
  struct statfs kind {};
  return ::statfs(folder.c_str(), &kind) == 0 &&
         KeepsFineTimes(static_cast<std::int64_t>(kind.f_type));
}

// A folder changed just now is listed again after a key wait whatever its times say (a
// change in the same tick could hide behind them): the cases that count on a listing
// standing let their folder age first.
void LetFolderAge() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(3 * ListingStepNs));
}

// A drive of WEEKLY.LST among 300 other files.
void PutCrowdedListing(const fs::path& drive) {
  PutListing(drive);
  for (int i = 0; i < 300; ++i) WriteHostFile(drive / ("F" + std::to_string(1000 + i) + ".TXT"), "");
}

// A person's host lets a folder's listing stand across the program's own saves, watched;
// a run from a script lists the folder again instead. On for as long as this lives.
class PersonsHostWatches {
 public:
  PersonsHostWatches() { WatchFoldersForOwnChanges(true); }
  ~PersonsHostWatches() { WatchFoldersForOwnChanges(false); }
  PersonsHostWatches(const PersonsHostWatches&) = delete;
  PersonsHostWatches& operator=(const PersonsHostWatches&) = delete;
};

// How many inotify descriptors the process holds now.
int WatchesOpen() {
  int watches = 0;
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (fs::read_symlink(fd.path(), ignored).string() == "anon_inode:inotify") ++watches;
  }
  return watches;
}

// Another process makes a file in the folder, as another program on the drive would.
void MakeInAnotherProcess(const fs::path& path, const std::string& bytes) {
  const ChildReport child = InChild([&](std::string& failures) {
    WriteHostFile(path, bytes);
    if (ReadHostFile(path) != bytes) failures += "the file was not made\n";
    return true;
  });
  EXPECT_TRUE(child.ran && child.failures.empty()) << child.failures;
}

const std::string Up = Ext(scan::Up);

// A first plot of WEEKLY's RETURNS: every field typed, both configuration files saved, the
// view menu asked for and the view saved.
const std::vector<std::string> FirstPlotSavingAll = {
    F(1), "w", Enter, "r", Enter, "0", "3", Enter, "2", "2", Enter, "0", "2", Enter, "7", "8",
    Enter, "N", Enter, "Y", Enter, "Y", Enter, "Y", Enter, "Y", Enter, "Y", F(10), Up, "Y",
    F(10), F(9)};

// On a local folder a plot in a person's host lists it once, for the chooser's screen: a
// file looked for whose name is not there in capitals is looked for among the names listed
// then, which stand across the key waits while the folder's times say that nobody changed
// it, and across the program's own saves while the watch on the folder says they were all
// its own. A plot whose files are all there in capitals (every file written again) lists it
// once too, and reads and writes each of its files once. A run from a script sets no watch
// (whose teardown at the process's end would cost it more than the listings it saves): it
// lists the folder again after a key wait that follows a save of its own.
TEST(SharedDrive, APlotListsALocalFolderOnceWhateverItLooksForAndSaves) {
  TempFolder scripted;
  PutCrowdedListing(scripted.Path());
  if (!TrustsListings(scripted.Path())) GTEST_SKIP() << "the temporary folder keeps no fine times";
  LetFolderAge();
  int watchesAtTheEnd = -1;
  EXPECT_GT(ListingsOfPlot(scripted.Path(), FirstPlotSavingAll, FirstPlotSavingAll.size() - 1,
                           [&] { watchesAtTheEnd = WatchesOpen(); }),
            1);
  EXPECT_EQ(watchesAtTheEnd, 0);

  PersonsHostWatches watched;
  TempFolder fresh;
  PutCrowdedListing(fresh.Path());
  LetFolderAge();
  EXPECT_EQ(ListingsOfPlot(fresh.Path(), FirstPlotSavingAll, FirstPlotSavingAll.size() - 1,
                           [&] { watchesAtTheEnd = WatchesOpen(); }),
            1);
  EXPECT_EQ(watchesAtTheEnd, 1);
  for (const std::string name : {"PMCONFIG.ORB", "WEEKLY.ORB", "WEEKLY.VUE"}) {
    EXPECT_TRUE(fs::exists(fresh.Path() / name)) << name;
  }

  TempFolder written;
  PutListing(written.Path());
  ProgramRun round(written.Path() / "run", written.Path(), Rounds({1}, 1));
  ASSERT_EQ(round.RunToEnd(), 0);
  fs::remove_all(written.Path() / "run");
  LetFolderAge();
  SitesMet.clear();
  ObserveGuardedOperations(RememberSite);
  const std::vector<std::string> everythingSaved = {
      F(1), "w", Enter, "r", Enter, Up, "Y", Up, "Y", Up, "Y", F(10), Up, "Y", F(10), F(9)};
  EXPECT_EQ(ListingsOfPlot(written.Path(), everythingSaved), 1);
  ObserveGuardedOperations(nullptr);
  for (Site site : {Site::ConfigOpenFile, Site::SaveDefaultReplace, Site::SaveFileReplace,
                    Site::ViewOpen, Site::ViewSaveReplace, Site::CopySaveImage}) {
    EXPECT_EQ(std::count(SitesMet.begin(), SitesMet.end(), static_cast<int>(site)), 1)
        << "site " << static_cast<int>(site);
  }
}

// A name that another process makes in other letters while the program waits for a key is
// found by the next lookup: after a listing of a folder that had not changed for long, after
// one of a folder changed just before it (in the same step of the file system's clock), and
// after the program's own saves. Each is found where the program reads it and written to
// under its own spelling, so that no second spelling appears.
TEST(SharedDrive, ANameAnotherProcessMakesInOtherLettersDuringAKeyWaitIsFound) {
  const std::string made = "04,21,03,77,N,Y,N\r\n\x1a";
  // The configuration read from weekly.orb is saved again for this file, as it was loaded.
  const std::vector<std::string> loadedConfiguration = {
      F(1), "w", Enter, "r", Enter, Up, "N", Up, "Y", Up, "N", F(10), F(9)};
  for (const bool aged : {true, false}) {
    SCOPED_TRACE(aged ? "a folder unchanged for long" : "a folder changed just before");
    TempFolder drive;
    PutCrowdedListing(drive.Path());
    if (aged) LetFolderAge();
    // At the field question, after the chooser's listing.
    ListingsOfPlot(drive.Path(), loadedConfiguration, 3,
                   [&] { MakeInAnotherProcess(drive.Path() / "weekly.orb", made); });
    EXPECT_EQ(drive.Read("weekly.orb"), made);
    EXPECT_FALSE(fs::exists(drive.Path() / "WEEKLY.ORB"));
  }

  // After both configuration files are saved, while the view form waits: the view is
  // saved into weekly.vue, in a person's host, whose listing stands across its own saves,
  // as in a run from a script, which lists the folder again.
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "from a script");
    std::optional<PersonsHostWatches> watches;
    if (watched) watches.emplace();
    TempFolder drive;
    PutCrowdedListing(drive.Path());
    LetFolderAge();
    const auto viewForm = std::find(FirstPlotSavingAll.begin(), FirstPlotSavingAll.end(), Up);
    ListingsOfPlot(drive.Path(), FirstPlotSavingAll,
                   static_cast<std::size_t>(viewForm - FirstPlotSavingAll.begin()),
                   [&] { MakeInAnotherProcess(drive.Path() / "weekly.vue", "1,2,3,4,5,6\r\n\x1a"); });
    const std::string blank(7, ' ');
    EXPECT_EQ(drive.Read("weekly.vue"), blank + ',' + blank + ',' + blank + ',' + blank + ',' +
                                            blank + ',' + blank + "\r\n\x1a");
    EXPECT_FALSE(fs::exists(drive.Path() / "WEEKLY.VUE"));
    EXPECT_TRUE(fs::exists(drive.Path() / "WEEKLY.ORB"));
  }
}

}  // namespace

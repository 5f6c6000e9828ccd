// The disk's answers on real folders: a drive that is full (a small tmpfs of a mount
// namespace of its own), a file size limit, data files another user may not read, a signal
// that ends a batch run, links at the files the commands write, and {copy} before a bind
// mount. Nothing ends on the fatal-error screen, nothing is written through a link, no
// scratch file is left.
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "hosts/end_signals.h"
#include "robust_process_support.h"

namespace {

using namespace robust_process;

const fs::path SavedPlot =
    fs::path(ORBI_SOURCE_DIR) / "tests" / "scenarios" / "robust" / "remembered_key_at_menu" /
    "drive" / "CHART.PLT";
const std::string DefaultConfig = "3 ,22,10,75,N,Y,Y\r\n\x1a";

// The names and bytes of a folder's files.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? ReadHostFile(entry.path()) : "(not a plain file)";
  }
  return files;
}

// Adds a line to `failures` when the check does not hold.
void Check(std::string& failures, bool holds, const std::string& what) {
  if (!holds) failures += what + "\n";
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// ---- A full drive ----

// Writes the file until the disk takes no more.
void FillTheDisk(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string block(4096, 'f');
  while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
  }
  if (fd >= 0) ::close(fd);
}

const std::string DiskFull = "disk is full... press any key to continue";

// On a tmpfs with no room left: a plot and a load keep their copy in memory without a
// word; F2 and a configuration save get "disk is full...", Escape leads to the main menu,
// and once room is made any other key saves after all. The drive's files stay as they were.
TEST(DiskAnswers, AFullDriveKeepsThePlotsCopyAndAsksAgainForASave) {
  TempFolder work;
  const fs::path drive = work.Path() / "drive";
  fs::create_directories(drive);
  const std::string listing = ReadHostFile(Examples / "WEEKLY.LST");
  const std::string plot = ReadHostFile(SavedPlot);
  const ChildReport report = InChild([&](std::string& failures) {
    if (!EnterOwnMountNamespace() ||
        ::mount("tmpfs", drive.c_str(), "tmpfs", 0, "size=256k") != 0) {
      return false;
    }
    WriteHostFile(drive / "WEEKLY.LST", listing);
    WriteHostFile(drive / "CHART.PLT", plot);
    WriteHostFile(drive / "pmconfig.orb", DefaultConfig);
    FillTheDisk(drive / "FILL.BIN");
    const std::string up = Ext(scan::Up);
    TestHost host;
    host.Keys({"a", Enter, "n", Enter});
    // A plot, its copy in memory; F2, refused for want of room; Escape.
    host.Keys({F(1), "w", Enter, "r", Enter, up, "n", F(10), F(2), Esc});
    // A load, its copy in memory.
    host.Keys({F(3), Enter, F(9)});
    // The configuration saved for the file: refused; Escape.
    host.Keys({F(1), "w", Enter, "r", Enter, up, "n", up, "Y", F(10), Esc});
    // F2 again, refused; room made, any key: the save goes on.
    host.Keys({F(1), "w", Enter, "r", Enter, up, "n", F(10), F(2)});
    host.Then([&] {
      fs::remove(drive / "FILL.BIN");
      PressKey("x");
    });
    host.Keys({"N", "E", "W", Enter, F(9), Esc});
    RunHere(drive, {}, 0, nullptr, &host);

    int messages = 0;
    int menus = 0;
    bool asked = false;
    for (std::size_t i = 0; i < host.waits.size(); ++i) {
      const Snapshot& wait = host.waits[i];
      Check(failures, wait.Row(2).find("error =") == std::string::npos,
            "the fatal-error screen: " + wait.Row(2));
      if (StartsWith(wait.Row(1), DiskFull)) ++messages;
      if (wait.Row(4).find("ORBIPLOT MENU") != std::string::npos) ++menus;
      asked = asked || wait.Row(10).find("filename for saved plot") != std::string::npos;
    }
    Check(failures, messages == 3, "disk-full messages: " + std::to_string(messages));
    Check(failures, menus >= 5, "main menus: " + std::to_string(menus));
    Check(failures, asked, "the save never asked for its name");
    Check(failures, host.StepsLeft() == 0, "the keys were not all taken");
    const auto files = FilesIn(drive);
    std::string names;
    for (const auto& [name, bytes] : files) names += name + " ";
    Check(failures, names == "CHART.PLT NEW.PLT WEEKLY.LST pmconfig.orb ", "the drive: " + names);
    Check(failures, files.count("WEEKLY.LST") && files.at("WEEKLY.LST") == listing,
          "the listing changed");
    Check(failures, files.count("CHART.PLT") && files.at("CHART.PLT") == plot,
          "the saved plot changed");
    Check(failures, files.count("NEW.PLT") && files.at("NEW.PLT").size() == ImageFileSize,
          "NEW.PLT is no screen image");
    return true;
  });
  if (!report.ran) GTEST_SKIP() << "no tmpfs can be mounted here (no mount namespace of its own)";
  EXPECT_EQ(report.failures, "");
}

// ---- A file size limit ----

// `command` run by the shell with the file size limit `blocks` (of 512 bytes) in the work
// folder; its exit status, standard error in `err`.
int UnderSizeLimit(const fs::path& work, int blocks, const std::string& command,
                   std::string& err) {
  const std::string line = "cd '" + work.string() + "' && sh -c 'ulimit -f " +
                           std::to_string(blocks) + " && exec " + command + "' > out.txt 2> err.txt";
  const int status = std::system(line.c_str());
  err = ReadHostFile(work / "err.txt");
  fs::remove(work / "out.txt");
  fs::remove(work / "err.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Under a limit smaller than a screen image file (14,336 bytes, room for the dumps): the
// plot's copy is kept in memory, F2
// gets the disk-full message, a configuration file (small) is saved; no signal ends it.
TEST(DiskAnswers, AFileSizeLimitIsAFullDiskToTheProgram) {
  TempFolder work;
  const fs::path drive = work.Path() / "drive";
  fs::create_directories(drive);
  fs::copy_file(Examples / "WEEKLY.LST", drive / "WEEKLY.LST");
  WriteHostFile(drive / "pmconfig.orb", DefaultConfig);
  fs::create_directories(work.Path() / "dumps");
  WriteHostFile(work.Path() / "keys",
                "a<Enter>n<Enter><F1>w<Enter>r<Enter><Up>n<F10>{dump plot}<F2>{dump full}<Esc>"
                "{dump menu}<F1>w<Enter>r<Enter><Up>n<Up>Y<F10>{dump saved}<F9><Esc>");
  std::string err;
  const int status = UnderSizeLimit(work.Path(), 28,
                                    Program + " --host headless --keys keys --drive A=drive "
                                              "--dump-dir dumps --program-dir " ORBI_BINARY_DIR
                                              " --printer printer.prn",
                                    err);
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(err, "");
  const auto dump = [&](const std::string& name) {
    return ReadHostFile(work.Path() / "dumps" / (name + ".txt"));
  };
  EXPECT_NE(DumpRow(dump("plot"), 24).find("X-axis"), std::string::npos) << dump("plot");
  EXPECT_TRUE(StartsWith(DumpRow(dump("full"), 1), DiskFull)) << dump("full");
  EXPECT_NE(DumpRow(dump("menu"), 4).find("ORBIPLOT MENU"), std::string::npos) << dump("menu");
  EXPECT_NE(DumpRow(dump("saved"), 24).find("X-axis"), std::string::npos) << dump("saved");
  for (const char* name : {"plot", "full", "menu", "saved", "final"}) {
    EXPECT_FALSE(IsFatalScreen(dump(name))) << name;
  }
  EXPECT_EQ(FolderNames(drive), (std::set<std::string>{"WEEKLY.LST", "WEEKLY.ORB", "pmconfig.orb"}));
  EXPECT_EQ(ReadHostFile(drive / "WEEKLY.LST"), ReadHostFile(Examples / "WEEKLY.LST"));
}

// Each batch command under a limit smaller than what it writes: "cannot write: File too
// large", exit status 1, the old OUT as it was and no scratch file beside it.
TEST(DiskAnswers, AFileSizeLimitFailsEachBatchCommandCleanly) {
  TempFolder work;
  fs::create_directories(work.Path() / "data");
  fs::create_directories(work.Path() / "out");
  fs::copy_file(Examples / "WEEKLY.LST", work.Path() / "data" / "WEEKLY.LST");
  fs::copy_file(SavedPlot, work.Path() / "data" / "CHART.PLT");
  WriteHostFile(work.Path() / "data" / "spool.prn", "HELLO\r\n\f");
  const struct {
    const char* command;
    const char* out;
  } cases[] = {
      {"plot data/WEEKLY.LST RETURNS -o out/a.png", "a.png"},
      {"export data/WEEKLY.LST -o out/a.csv", "a.csv"},
      {"picture data/CHART.PLT out/a.png", "a.png"},
      {"printout data/spool.prn out/a.pdf --printer-type E", "a.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    fs::remove_all(work.Path() / "out");
    fs::create_directories(work.Path() / "out");
    WriteHostFile(work.Path() / "out" / c.out, "old");
    std::string err;
    EXPECT_EQ(UnderSizeLimit(work.Path(), 1, Program + " " + c.command, err), 1);
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    EXPECT_EQ(FilesIn(work.Path() / "out"), (std::map<std::string, std::string>{{c.out, "old"}}));
  }
}

// ---- Files another user may not read ----

// Runs the program with `args` in the work folder as another user (nobody, when this is
// the superuser; an ordinary user is another user to a file it made unreadable); its exit
// status, or 77 when that is not possible here. Standard error in `err`.
int RunAsAnotherUser(const fs::path& work, const std::vector<std::string>& args,
                     std::string& err) {
  const fs::path errFile = work / "err.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
    if (::access(Program.c_str(), X_OK) != 0 || ::chdir(work.c_str()) != 0) ::_exit(77);
    const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int none = ::open("/dev/null", O_RDWR);
    if (fd < 0 || none < 0 || ::dup2(none, 0) < 0 || ::dup2(none, 1) < 0 || ::dup2(fd, 2) < 0) {
      ::_exit(78);
    }
    std::vector<char*> argv;
    std::vector<std::string> all = {Program};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(Program.c_str(), argv.data());
    ::_exit(79);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  err = ReadHostFile(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each of a listing, a header, an index and a data file unreadable: in the program a
// message and the main menu (the file's name and the system's reason, or "Index file is
// corrupted" for the index and data files); in the batch commands "cannot read:
// Permission denied", naming the file, exit status 1.
TEST(DiskAnswers, AFileAnotherUserMayNotRead) {
  TempFolder work;
  const fs::path data = work.Path() / "data";
  fs::create_directories(data);
  for (const char* name : {"WEEKLY.LST", "ORDERS.HDR", "ORDERS.INX", "ORDERS.DTA"}) {
    fs::copy_file(Examples / name, data / name);
  }
  const std::string cannotRead = "Cannot read A:";
  const std::string tail = " -- Permission denied....press any key to continue";
  const std::string corrupted = "Index file is corrupted... press any key to continue";
  const struct {
    const char* locked;
    const char* chosen;  // typed at the chooser
    std::string message;
    std::vector<std::string> batch;  // the batch commands' arguments
    const char* says;                // the file their message names
  } cases[] = {
      {"WEEKLY.LST", "w", cannotRead + "WEEKLY.LST" + tail,
       {"export", "data/WEEKLY.LST"}, "data/WEEKLY.LST"},
      {"WEEKLY.LST", "w", cannotRead + "WEEKLY.LST" + tail,
       {"plot", "data/WEEKLY.LST", "RETURNS", "-o", "out/a.png"}, "data/WEEKLY.LST"},
      {"ORDERS.HDR", "o", cannotRead + "ORDERS.HDR" + tail,
       {"export", "data/ORDERS.DTA"}, "data/ORDERS.HDR"},
      {"ORDERS.INX", "o", corrupted,
       {"plot", "data/ORDERS.DTA", "SALES", "-o", "out/a.png"}, "data/ORDERS.INX"},
      {"ORDERS.DTA", "o", corrupted, {"export", "data/ORDERS.DTA"}, "data/ORDERS.DTA"},
  };
  fs::create_directories(work.Path() / "dumps");
  fs::create_directories(work.Path() / "out");
  for (const fs::path& folder : {work.Path(), data, work.Path() / "dumps", work.Path() / "out"}) {
    fs::permissions(folder, fs::perms::all);
  }
  int ran = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locked);
    fs::permissions(data / c.locked, fs::perms::none);
    WriteHostFile(work.Path() / "keys", std::string("a<Enter>n<Enter><F1>") + c.chosen +
                                            "<Enter>{dump message}x{dump menu}<Esc>");
    fs::permissions(work.Path() / "keys", fs::perms::all);
    std::string err;
    const int status = RunAsAnotherUser(
        work.Path(),
        {"--host", "headless", "--keys", "keys", "--drive", "A=data", "--dump-dir", "dumps",
         "--program-dir", ORBI_BINARY_DIR, "--printer", "printer.prn"},
        err);
    if (status == 77) {
      fs::permissions(data / c.locked, fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::others_read);
      continue;
    }
    ++ran;
    EXPECT_EQ(status, 0) << err;
    const std::string message = ReadHostFile(work.Path() / "dumps" / "message.txt");
    EXPECT_EQ(DumpRow(message, 1), c.message + std::string(80 - c.message.size(), ' '))
        << message;
    const std::string menu = ReadHostFile(work.Path() / "dumps" / "menu.txt");
    EXPECT_NE(DumpRow(menu, 4).find("ORBIPLOT MENU"), std::string::npos) << menu;
    EXPECT_EQ(RunAsAnotherUser(work.Path(), c.batch, err), 1);
    EXPECT_EQ(err, "orbiplot: " + std::string(c.says) + ": cannot read: Permission denied\n");
    EXPECT_TRUE(fs::is_empty(work.Path() / "out"));
    fs::permissions(data / c.locked, fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
  }
  if (ran == 0) GTEST_SKIP() << "no other user can run the program here";
  for (const char* name : {"WEEKLY.LST", "ORDERS.HDR", "ORDERS.INX", "ORDERS.DTA"}) {
    EXPECT_EQ(ReadHostFile(data / name), ReadHostFile(Examples / name)) << name;
  }
}

// ---- A signal that ends a batch run ----

// Each signal whose default ends the process, sent to an export and to a plot reading a
// listing of 64 GB (a heading, then nothing but zero bytes): the run ends by the signal, the
// old OUT stands as it was, and nothing else is left in its folder.
TEST(DiskAnswers, EachEndingSignalLeavesTheOldOutputAndNoScratch) {
  TempFolder work;
  const fs::path data = fs::canonical(work.Path()) / "data";
  fs::create_directories(data);
  const fs::path listing = data / "SPARSE.LST";
  WriteHostFile(listing, "SPARSE\r\n\r\nAMOUNT\r\n------\r\n");
  std::error_code ec;
  fs::resize_file(listing, std::uintmax_t{64} << 30, ec);
  if (ec) GTEST_SKIP() << "no sparse file of 64 GB here: " << ec.message();
  std::vector<int> signals(EndSignals().begin(), EndSignals().end());
  signals.push_back(SIGPIPE);
  const struct {
    std::vector<std::string> args;
    const char* out;
  } runs[] = {
      {{"export", "data/SPARSE.LST", "-o", "out/a.csv"}, "a.csv"},
      {{"plot", "data/SPARSE.LST", "AMOUNT", "-o", "out/a.png"}, "a.png"},
  };
  for (const auto& run : runs) {
    for (const int signal : signals) {
      SCOPED_TRACE(run.args[0] + ", signal " + std::to_string(signal));
      fs::remove_all(work.Path() / "out");
      fs::create_directories(work.Path() / "out");
      WriteHostFile(work.Path() / "out" / run.out, "old");
      const pid_t process = SpawnProgram(work.Path(), run.args);
      // Until the read is under way (the output, if any, is open before it).
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!HasOpen(process, listing) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ::kill(process, signal);
      int status = 0;
      while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
      }
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
      EXPECT_EQ(FilesIn(work.Path() / "out"),
                (std::map<std::string, std::string>{{run.out, "old"}}));
      EXPECT_EQ(FolderNames(data), std::set<std::string>{"SPARSE.LST"});
    }
  }
}

// ---- Links at the files the commands write ----

// A symbolic link at OUT (to a file outside) and a hard link (a second name of a file) for
// each of the four commands: OUT is replaced by the new file, the file the link leads to and
// the other name keep their bytes.
TEST(DiskAnswers, ALinkAtOutIsReplacedByEachCommand) {
  TempFolder work;
  TempFolder outside;
  fs::create_directories(work.Path() / "data");
  fs::copy_file(Examples / "WEEKLY.LST", work.Path() / "data" / "WEEKLY.LST");
  fs::copy_file(SavedPlot, work.Path() / "data" / "CHART.PLT");
  WriteHostFile(work.Path() / "data" / "spool.prn", "HELLO\r\n\f");
  const struct {
    std::string command;  // OUT at its end
    const char* out;      // the file the command writes for OUT
  } cases[] = {
      {"plot data/WEEKLY.LST RETURNS -o out/x.png", "x.png"},
      {"export data/WEEKLY.LST -o out/x.csv", "x.csv"},
      {"picture data/CHART.PLT out/x.png", "x.png"},
      {"printout data/spool.prn out/x.pdf --printer-type E", "x.pdf"},
      {"printout data/spool.prn out/x.png --printer-type E", "x-1.png"},
  };
  for (const auto& c : cases) {
    for (const bool symbolic : {true, false}) {
      SCOPED_TRACE(c.command + (symbolic ? ", a symbolic link" : ", a hard link"));
      fs::remove_all(work.Path() / "out");
      fs::create_directories(work.Path() / "out");
      const fs::path out = work.Path() / "out" / c.out;
      outside.Write("precious", "precious");
      if (symbolic) {
        fs::create_symlink(outside.Path() / "precious", out);
      } else {
        WriteHostFile(work.Path() / "out" / "other", "other name");
        fs::create_hard_link(work.Path() / "out" / "other", out);
      }
      const std::string line = "cd '" + work.Path().string() + "' && " + Program + " " +
                               c.command + " > /dev/null 2> /dev/null";
      const int status = std::system(line.c_str());
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_FALSE(fs::is_symlink(out));
      EXPECT_GT(fs::file_size(out), 100u);
      EXPECT_EQ(fs::hard_link_count(out), 1u);
      EXPECT_EQ(outside.Read("precious"), "precious");
      if (!symbolic) {
        EXPECT_EQ(ReadHostFile(work.Path() / "out" / "other"), "other name");
      }
      std::set<std::string> expected = {c.out};
      if (!symbolic) expected.insert("other");
      EXPECT_EQ(FolderNames(work.Path() / "out"), expected);
    }
  }
}

// `-o /dev/stdout` (and the picture's OUT) while standard output is a plain file: the bytes
// go to that file, and /dev/stdout stays the link it is. A link of the work folder to the
// same place is written through first, so that a fault could never replace /dev/stdout.
TEST(DiskAnswers, StandardOutputByItsNameIsWrittenAsItIs) {
  TempFolder work;
  fs::create_directories(work.Path() / "data");
  fs::copy_file(Examples / "WEEKLY.LST", work.Path() / "data" / "WEEKLY.LST");
  fs::copy_file(SavedPlot, work.Path() / "data" / "CHART.PLT");
  fs::create_symlink("/proc/self/fd/1", work.Path() / "stdout-link");
  const auto run = [&](const std::string& command) {
    const std::string line = "cd '" + work.Path().string() + "' && " + Program + " " + command +
                             " > written 2> /dev/null";
    const int status = std::system(line.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return ReadHostFile(work.Path() / "written");
  };
  for (const std::string out : {"stdout-link", "/dev/stdout"}) {
    SCOPED_TRACE(out);
    const std::string csv = run("export data/WEEKLY.LST -o " + out);
    EXPECT_TRUE(StartsWith(csv, "WEEK,CASH SALES,CARD SALES,RETURNS\r\n")) << csv.substr(0, 80);
    const std::string png = run("picture data/CHART.PLT " + out);
    EXPECT_TRUE(StartsWith(png, "\x89PNG")) << png.substr(0, 8);
    ASSERT_TRUE(fs::is_symlink(work.Path() / "stdout-link"));
    ASSERT_EQ(FolderNames(work.Path()), (std::set<std::string>{"data", "stdout-link", "written"}));
  }
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
}

// ---- {copy} before a bind mount ----

// A bind mount inside the script's folder reaches outside as a link would: {copy} refuses a
// destination in it and a source from it, and the folder mounted there stays as it was.
TEST(DiskAnswers, CopyRefusesAnotherMountInsideTheScriptsFolder) {
  TempFolder work;
  TempFolder outside;
  outside.Write("secret.bin", "secret");
  fs::create_directories(work.Path() / "mnt");
  fs::create_directories(work.Path() / "dumps");
  WriteHostFile(work.Path() / "source.bin", "bytes");
  WriteHostFile(work.Path() / "keys",
                "{copy source.bin mnt/x.bin}{copy source.bin mnt/secret.bin}"
                "{copy mnt/secret.bin got.bin}");
  const fs::path mnt = work.Path() / "mnt";
  const ChildReport report = InChild([&](std::string& failures) {
    if (!EnterOwnMountNamespace() ||
        ::mount(outside.Path().c_str(), mnt.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return false;
    }
    const std::string line = "cd '" + work.Path().string() + "' && " + Program +
                             " --host headless --keys keys --dump-dir dumps --program-dir " +
                             ORBI_BINARY_DIR + " --printer printer.prn > out.txt 2> err.txt";
    const int status = std::system(line.c_str());
    const std::string err = ReadHostFile(work.Path() / "err.txt");
    Check(failures, WIFEXITED(status) && WEXITSTATUS(status) == 2,
          "exit status " + std::to_string(status));
    std::size_t refusals = 0;
    for (std::size_t at = err.find("another mount"); at != std::string::npos;
         at = err.find("another mount", at + 1)) {
      ++refusals;
    }
    Check(failures, refusals == 3, "three copies refused: " + err);
    Check(failures, !fs::exists(work.Path() / "got.bin"), "the secret was read");
    return true;
  });
  if (!report.ran) GTEST_SKIP() << "no bind mount can be made here (no mount namespace of its own)";
  EXPECT_EQ(report.failures, "");
  EXPECT_EQ(FilesIn(outside.Path()), (std::map<std::string, std::string>{{"secret.bin", "secret"}}));
}

}  // namespace

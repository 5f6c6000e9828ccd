// The command line of the real program: exit statuses, messages, and where it looks for
// its key script, its dumps and its character set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// What one run left behind. The status is the exit status the shell passes on; it is -1 where the
// shell itself did not exit normally.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads the bytes unchanged, with no line-end conversion, since pictures are compared this way
// too. A file that cannot be opened gives an empty text instead of an error, so a search for words
// in it fails at the check that expects them.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each test gets a work folder of its own, holding an empty drive folder and a program folder with
// just the character set. The program runs with this folder as its current one, so the tests pass
// relative names and then look up the results under work_.
class MainTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in different
    // processes out of each other's folders.
    work_ =
        fs::temp_directory_path() / ("orbi_main_test_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would otherwise bring old dumps into
    // this test.
    fs::remove_all(work_);
    fs::create_directories(work_ / "drive");
    fs::create_directories(work_ / "program");
    fs::copy_file(fs::path(ORBI_BINARY_DIR) / "ortext.bin", work_ / "program" / "ortext.bin");
  }
  void TearDown() override { fs::remove_all(work_); }

  // Runs orbiplot in the work folder with the arguments (a shell text) and the input;
  // `environment` (a shell text for env) changes its environment, and the command line is
  // started by `prefix`.
  Outcome Run(const std::string& args, const std::string& input = "",
              const std::string& environment = "", const std::string& prefix = "") {
    { std::ofstream(work_ / "stdin") << input; }
    // The order matters: `environment` stands first because env takes its options, such as -u,
    // before any assignment, and `prefix` stands right before the program so that env starts it.
    // The shell opens the three redirected files after the cd and before any prefix runs, so they
    // lie in the work folder even if the prefix changes the user. The arguments are left unquoted
    // for the shell to split.
    const std::string command = "cd '" + work_.string() + "' && env " + environment +
                                " XDG_DATA_HOME='" + (work_ / "data").string() + "' " + prefix +
                                "'" + ORBI_BINARY_DIR + "/orbiplot' " + args +
                                " < stdin > stdout 2> stderr";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    // WEXITSTATUS means something only after a normal exit. If a signal ends the program, the
    // shell usually reports 128 plus its number, for example 139 for signal 11, which matches none
    // of the statuses expected here.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadAll(work_ / "stdout");
    outcome.err = ReadAll(work_ / "stderr");
    return outcome;
  }

  // The arguments shared by most headless runs; "-" as `keys` takes the script from the input
  // given to Run. The fixture does not make the folder out, so a final.txt found there comes from
  // a run that got going.
  static std::string Headless(const std::string& keys) {
    return "--host headless --keys " + keys +
           " --drive A=drive --program-dir program --printer p.bin --dump-dir out";
  }

  fs::path work_;
};

TEST_F(MainTest, HelpAndVersion) {
  const Outcome help = Run("--help");
  EXPECT_EQ(help.status, 0);
  // These words are looked for exactly as written, so a change to the help's wording or spacing
  // has to be made here too.
  for (const char* words :
       {"--host terminal|window|web|headless", "--pixels auto|sixel|kitty|off", "--integer-scale",
        "--listen ADDRESS:PORT",
        "--drive X=DIR[,ro]", "--program-dir", "--printer FILE", "--keys FILE|-", "--dump-dir",
        "{busy N ITEMS}", "{copy FROM TO}", "NAME.json", "data/orbiplot/printer.prn",
        "orbiplot plot DATAFILE FIELD -o OUT.png|OUT.pdf", "orbiplot export DATAFILE [FIELD ...]"}) {
    EXPECT_NE(help.out.find(words), std::string::npos) << words;
  }
  const Outcome version = Run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("orbiplot ") + ORBI_VERSION_TEXT + "\n");
}

TEST_F(MainTest, RefusalsAreOneLineOnStandardErrorWithStatusTwo) {
  // The expected place 2:11 counts from 1: on the second line two blanks take columns 1 and 2,
  // {dump x} takes 3 to 10, and <Entr> begins at 11.
  std::ofstream(work_ / "bad.keys") << "a<Enter>\n  {dump x}<Entr>";
  fs::create_directories(work_ / "folder.keys");
  const std::pair<std::string, std::string> cases[] = {
      {"--host windows", "unknown host 'windows'"},
      {"--host window --integer-scale --pixels off", "--pixels is for the terminal host"},
      {"--frobnicate", "unknown option '--frobnicate'"},
      {"--host headless", "needs a key script"},
      {Headless("missing.keys"), "cannot read the key script missing.keys"},
      {Headless("folder.keys"), "is a folder"},
      {Headless("bad.keys"), "bad.keys:2:11: unknown key name <Entr>"},
  };
  for (const auto& [args, words] : cases) {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 2) << args;
    // rfind from position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(outcome.err.rfind("orbiplot: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(words), std::string::npos) << args << ": " << outcome.err;
    // The first line end must be the last character, which means exactly one line. For an empty
    // text both sides would be the largest size_t and so equal; it is the prefix check above that
    // demands a message at all.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_FALSE(fs::exists(work_ / "out" / "final.txt")) << args << ": something started";
  }
}

// "--" ends the options; orbiplot takes no other arguments, so whatever follows it is
// refused as a stray argument, and nothing starts.
TEST_F(MainTest, DoubleDashEndsTheOptions) {
  // The keys answer the drive question with a and the printer question with e, which leads to the
  // menu; <Esc> there ends the program.
  const Outcome ended = Run(Headless("-") + " --", "a<Enter>e<Enter>{dump menu}<Esc>");
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_NE(ReadAll(work_ / "out" / "menu.txt").find("ORBIPLOT MENU"), std::string::npos);
  // Without this, the final.txt of the accepted run would look like a start of the refused ones
  // below.
  fs::remove_all(work_ / "out");
  const std::pair<std::string, std::string> refused[] = {
      {"-- --help", "orbiplot: unexpected argument '--help' (see --help)\n"},
      {Headless("-") + " -- --drive A=elsewhere",
       "orbiplot: unexpected argument '--drive' (see --help)\n"},
  };
  for (const auto& [args, err] : refused) {
    const Outcome outcome = Run(args, "a<Enter>");
    EXPECT_EQ(outcome.status, 2) << args;
    EXPECT_EQ(outcome.err, err) << args;
    EXPECT_EQ(outcome.out, "") << args;
    EXPECT_FALSE(fs::exists(work_ / "out" / "final.txt")) << args << ": something started";
  }
}

TEST_F(MainTest, APrinterSpoolThatCannotBeWrittenIsRefusedAtStart) {
  fs::create_directories(work_ / "spools");
  fs::create_directories(work_ / "out");
  // User 65534 must be able to enter the work folder and write its dumps. Otherwise a run could
  // fail over these folders and not over the read-only spool that is being tried.
  fs::permissions(work_, fs::perms::all, fs::perm_options::add);
  fs::permissions(work_ / "out", fs::perms::all, fs::perm_options::add);
  std::ofstream(work_ / "read-only.prn") << "earlier";
  fs::permissions(work_ / "read-only.prn",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The superuser writes any file; the read-only one is tried as an ordinary user.
  const bool root = geteuid() == 0;
  // Looks for setpriv only when running as root. An ordinary user needs no prefix, and root
  // without setpriv leaves out the one case marked onlyAsUser.
  const bool asUser = root && std::system("command -v setpriv > /dev/null") == 0;
  const std::string user = asUser ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const struct {
    std::string spool;
    std::string words;
    bool onlyAsUser;
  } cases[] = {
      {"spools", "the printer spool spools is a folder", false},
      {"missing/p.prn", "cannot write the printer spool missing/p.prn: there is no folder missing",
       false},
      {"read-only.prn/p.prn", "cannot write the printer spool read-only.prn/p.prn: Not a directory",
       false},
      {"read-only.prn", "cannot write the printer spool read-only.prn: Permission denied", true},
  };
  for (const auto& c : cases) {
    if (c.onlyAsUser && root && !asUser) continue;
    const Outcome outcome =
        Run("--host headless --keys - --drive A=drive --program-dir program --dump-dir out "
            "--printer " +
                c.spool,
            "a<Enter>", "", c.onlyAsUser ? user : "");
    EXPECT_EQ(outcome.status, 2) << c.spool;
    EXPECT_EQ(outcome.err, "orbiplot: " + c.words + "\n");
    EXPECT_FALSE(fs::exists(work_ / "out" / "final.txt")) << c.spool << ": something started";
  }
  // The refused runs neither emptied the existing spool nor added to it.
  EXPECT_EQ(ReadAll(work_ / "read-only.prn"), "earlier");
  EXPECT_FALSE(fs::exists(work_ / "spools" / "p.prn"));
}

// A plot loaded and labelled, F4, then one more label key: what each spool does at F4.
class SpoolTest : public MainTest {
 protected:
  // The base set-up comes first because it makes the drive folder the plot file is copied into. A
  // failed mkfifo is fatal here, so the test body does not run without its pipe.
  void SetUp() override {
    MainTest::SetUp();
    fs::copy_file(
        fs::path(ORBI_SOURCE_DIR) / "tests/scenarios/output/print_label_mode/drive" / "CHART.PLT",
        work_ / "drive" / "CHART.PLT");
    ASSERT_EQ(mkfifo((work_ / "pipe").c_str(), 0600), 0);
  }

  // Runs the labelled print with the spool, `reader` running beside the program.
  Outcome Print(const std::string& spool, const std::function<void()>& reader = nullptr) {
    // Run blocks until the program has ended, so a reader that takes bytes while the printing goes
    // on needs a thread of its own.
    std::thread beside;
    if (reader) beside = std::thread(reader);
    const Outcome outcome =
        Run("--host headless --keys - --drive A=drive --program-dir program --dump-dir out "
            "--printer " +
                spool,
            "a<Enter>e<Enter><F3><Enter><F6>{scrolllock on}<Right><Down>HI"
            "{dump before}<F4>{dump after}K{dump later}");
    // Joining before the return means the reader has finished with the caller's variables, which
    // can then be read without a lock. A std::thread destroyed while still joinable would end the
    // whole test program.
    if (beside.joinable()) beside.join();
    return outcome;
  }

  // The pipe's reading end, open before the program starts, with the smallest buffer, so
  // that a printout does not fit.
  int OpenPipeForReading() {
    // O_NONBLOCK lets the open return although no writer is there yet. O_CLOEXEC keeps the shell
    // and the program from inheriting this end; with a copy of their own, the pipe would still
    // have a reader after the test closed its descriptor.
    const int fd = open((work_ / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    // The full printout of 33087 bytes is about eight times this size, so the program must wait
    // for the reader again and again.
    fcntl(fd, F_SETPIPE_SZ, 4096);
    return fd;
  }

  // Reads the pipe until the writer closes it; the bytes.
  static std::string ReadToTheEnd(int fd) {
    std::string bytes;
    for (;;) {
      pollfd in{fd, POLLIN, 0};
      // The wait has to come before the read: on a pipe that no writer has opened yet, read
      // returns 0, which the loop takes for the end. If nothing comes within ten seconds and there
      // is still no writer, that same 0 ends the loop.
      poll(&in, 1, 10000);
      char buffer[4096];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      // EAGAIN means that a writer has the pipe open but has sent nothing new, so the loop waits
      // again.
      if (n == 0 || (n < 0 && errno != EAGAIN)) break;
      if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return bytes;
  }

  // The bell count from a dump's JSON, or -1 if it is not there. The 9 skips the searched text
  // `"bells": ` itself, so that atoi starts at the number. The tests compare the counts of two
  // dumps, so bells rung before F4 do not matter.
  int Bells(const std::string& dump) {
    const std::string json = ReadAll(work_ / "out" / (dump + ".json"));
    const std::size_t at = json.find("\"bells\": ");
    return at == std::string::npos ? -1 : std::atoi(json.c_str() + at + 9);
  }

  // Compares the three dumps Print asks for: before and after stand on either side of F4, and
  // later follows one more typed K. Equal pictures and then a changed one show that F4 left the
  // labels alone and that typing still works.
  void ExpectTheLabelsKept(const std::string& what) {
    EXPECT_EQ(ReadAll(work_ / "out" / "after.png"), ReadAll(work_ / "out" / "before.png"))
        << what << ": the picture changed at F4";
    EXPECT_NE(ReadAll(work_ / "out" / "later.png"), ReadAll(work_ / "out" / "after.png"))
        << what << ": the key after F4 typed nothing";
    EXPECT_EQ(ReadAll(work_ / "out" / "later.txt").find("error ="), std::string::npos) << what;
  }
};

// Both spools pass the check at the start and fail only when the printout is sent: the pipe has no
// reading end open, and /dev/full answers every write with "no space left". The run must still end
// with 0, with exactly one more bell after F4 than before.
TEST_F(SpoolTest, APipeOrADeviceIsTakenAtStartAndAFaultAtF4OnlyRings) {
  const struct {
    std::string what;
    std::string spool;
  } faults[] = {
      {"nobody reads the pipe", "pipe"},
      {"the disk is full", "/dev/full"},
  };
  for (const auto& c : faults) {
    const Outcome outcome = Print(c.spool);
    EXPECT_EQ(outcome.status, 0) << c.what << ": " << outcome.err;
    EXPECT_EQ(Bells("after") - Bells("before"), 1) << c.what;
    ExpectTheLabelsKept(c.what);
  }
}

TEST_F(SpoolTest, AReaderThatGoesAwayOrStopsIsAFaultAndOneThatReadsGetsThePrintout) {
  // A reader that takes nothing: the printer waits a few seconds, then counts as faulty.
  int fd = OpenPipeForReading();
  Outcome outcome = Print("pipe");
  // Closed only after the run: closing it earlier would make this the case of a reader that goes
  // away, which comes next.
  close(fd);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Bells("after") - Bells("before"), 1);
  ExpectTheLabelsKept("the reader read nothing");

  fd = OpenPipeForReading();
  std::string first;
  outcome = Print("pipe", [&] {
    // The first bytes (the program may send them one write at a time), then the reader is
    // gone while the printout still comes.
    while (first.size() < 3) {
      pollfd in{fd, POLLIN, 0};
      // A timeout or an error ends the loop, so the thread finishes and the join in Print cannot
      // wait forever.
      if (poll(&in, 1, 10000) <= 0) break;
      char buffer[64];
      // Asks for no more than what is missing from three bytes: after one byte has come, at most
      // two more are read. The rest of the printout is still to come when the descriptor is
      // closed.
      const ssize_t n = read(fd, buffer, std::min(sizeof buffer, 3 - first.size()));
      if (n <= 0) break;
      first.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
  });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The literal is split because a hex escape takes in every hex digit that follows; written
  // together, the 3 would become part of the escape.
  EXPECT_EQ(first.substr(0, 3),
            "\x1b"
            "3\x18");
  EXPECT_EQ(Bells("after") - Bells("before"), 1);
  ExpectTheLabelsKept("the reader went away");

  fd = OpenPipeForReading();
  std::string printout;
  outcome = Print("pipe", [&] { printout = ReadToTheEnd(fd); });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Bells("after") - Bells("before"), 0);
  // The exact size shows that nothing was lost or sent twice although the printout went through
  // the small buffer in parts.
  EXPECT_EQ(printout.size(), 33087u);  // the whole printout of an Epson printer
  ExpectTheLabelsKept("the reader read it all");
}

TEST_F(MainTest, AKeyScriptOver16MegabytesIsRefusedWithoutReadingItAll) {
  // 16 << 20 is 16777216 bytes. The first file has exactly that size and is accepted; the second
  // has one byte more and is refused, so the limit itself is still allowed.
  constexpr std::size_t Limit = 16u << 20;
  const std::string start = "<Esc>";  // ends the program at the drive question
  // The padding is counted less the five characters of <Esc>, so that the whole file has the
  // wanted size.
  std::ofstream(work_ / "limit.keys") << start + std::string(Limit - start.size(), 'x');
  std::ofstream(work_ / "over.keys") << start + std::string(Limit + 1 - start.size(), 'x');
  std::ofstream(work_ / "20mb.keys") << start + std::string((20u << 20) - start.size(), 'x');
  const std::string tooLarge = "orbiplot: keys: larger than 16 MB\n";
  const struct {
    std::string keys;
    std::string input;
    int status;
    std::string err;
  } cases[] = {
      {"limit.keys", "", 0, ""},
      {"over.keys", "", 2, tooLarge},
      {"20mb.keys", "", 2, tooLarge},
      {"/dev/zero", "", 2, tooLarge},  // no end at all
      {"-", ReadAll(work_ / "20mb.keys"), 2, tooLarge},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(Headless(c.keys), c.input);
    EXPECT_EQ(outcome.status, c.status) << c.keys;
    EXPECT_EQ(outcome.err, c.err) << c.keys;
    // The final dump must be there exactly when the run was accepted; the folder is then removed
    // so that the next case does not find it.
    EXPECT_EQ(fs::exists(work_ / "out" / "final.txt"), c.status == 0) << c.keys;
    fs::remove_all(work_ / "out");
  }
}

TEST_F(MainTest, AScriptFromStandardInputDrivesTheProgram) {
  const Outcome outcome = Run(Headless("-"), "a<Enter>e<Enter>{dump menu}<Esc>");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(ReadAll(work_ / "out" / "menu.txt").find("ORBIPLOT MENU"), std::string::npos);
  // The <Esc> at the menu ended the program itself, so the final dump says true; a script that
  // merely runs out gives false, as the next test shows.
  EXPECT_NE(ReadAll(work_ / "out" / "final.json").find("\"ended\": true"), std::string::npos);
}

TEST_F(MainTest, TheEndOfTheScriptEndsTheRunAtTheNextKeyWait) {
  // The script answers only the drive question, so the run stops at the printer question. That
  // still counts as a success, and the final dump shows the screen as it stood.
  const Outcome outcome = Run(Headless("-"), "a<Enter>");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string final = ReadAll(work_ / "out" / "final.txt");
  EXPECT_NE(final.find("Indicate printer:"), std::string::npos) << final;
  EXPECT_NE(ReadAll(work_ / "out" / "final.json").find("\"ended\": false"), std::string::npos);
}

TEST_F(MainTest, AnExplicitProgramFolderHasNoFallBack) {
  // The build folder, where the program lies, has an ortext.bin, so a fall-back would find one and
  // ask for the drive. The message about missing files shows that only the folder named was
  // searched. It appears on the program's screen, and the status stays 0.
  fs::create_directories(work_ / "empty");
  const Outcome outcome =
      Run("--host headless --keys - --program-dir empty --drive A=drive --dump-dir out", "");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(ReadAll(work_ / "out" / "final.txt").find("Disk does not have necessary file(s)"),
            std::string::npos);
}

TEST_F(MainTest, WithoutAProgramFolderTheCharacterSetBesideTheExecutableIsUsed) {
  const Outcome outcome = Run("--host headless --keys - --drive A=drive --dump-dir out", "");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(ReadAll(work_ / "out" / "final.txt").find("Which drive has the data"),
            std::string::npos);
  // The printer's default spool lies in the data folder.
  EXPECT_TRUE(fs::is_directory(work_ / "data" / "orbiplot"));
}

// The window host without a display to show it on: none named, or one named that nobody
// serves (an X display, a Wayland display, with and without the runtime folder Wayland
// looks in). Whatever the libraries tried on the way, standard error holds only the
// program's own one line, and the status is 2.
TEST_F(MainTest, WithoutAReachableDisplayTheWindowSaysOneLine) {
  fs::create_directories(work_ / "run");
  // The libraries of a desktop keep buffers of their own to the end.
  const std::string base =
      "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "
      "LSAN_OPTIONS=print_suppressions=0:suppressions=" ORBI_SOURCE_DIR "/tests/window/lsan.supp ";
  const std::string runtime = "XDG_RUNTIME_DIR='" + (work_ / "run").string() + "' ";
  const std::string nobody = "DISPLAY=:3999 ";
  const std::string wayland = "WAYLAND_DISPLAY=orbi-nobody ";
  // Each case begins with `base`, whose -u options clear the variables inherited from the desktop;
  // the assignments after it then set only what the case is about. env must see the options first,
  // so `base` cannot come later.
  for (const std::string& environment :
       {base, base + nobody, base + nobody + runtime, base + wayland, base + wayland + runtime,
        base + nobody + wayland}) {
    const Outcome outcome = Run("--host window --drive A=drive", "", environment);
    EXPECT_EQ(outcome.status, 2) << environment << ": " << outcome.err;
    EXPECT_EQ(outcome.err.rfind("orbiplot: cannot open a window: ", 0), 0u)
        << environment << ": " << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << environment << ": " << outcome.err;
  }
}

TEST_F(MainTest, TheTerminalHostNeedsATerminal) {
  // No --host is given, so this also shows that the terminal host is the default. Run redirects
  // all three standard streams to files, so there is no terminal to be found on them.
  const Outcome outcome = Run("--drive A=drive");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("needs a terminal"), std::string::npos) << outcome.err;
}

}  // namespace

// The command line of the real program: exit statuses, messages, and where it looks for
// its key script, its dumps and its character set.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// What one run of the program left behind. The status stays -1 unless the shell that ran it exited
// normally.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class MainTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run side by side out of each other's
    // folders; remove_all then clears anything left under the same name.
    work_ =
        fs::temp_directory_path() / ("orbi_main_test_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work_);
    fs::create_directories(work_ / "drive");
    fs::create_directories(work_ / "program");
    // copy_file throws when the character set is not in the build folder, so the test fails here
    // and not later with a misleading screen.
    fs::copy_file(fs::path(ORBI_BINARY_DIR) / "ortext.bin", work_ / "program" / "ortext.bin");
  }
  void TearDown() override { fs::remove_all(work_); }

  // Runs orbiplot in the work folder with the arguments (a shell text) and the input;
  // `environment` (a shell text for env) changes its environment.
  Outcome Run(const std::string& args, const std::string& input = "",
              const std::string& environment = "") {
    { std::ofstream(work_ / "stdin") << input; }
    // The cd comes first, so the relative names in the arguments and the redirections lie in the
    // work folder. `environment` stands directly after env because its -u options must come before
    // any assignment. Input and output are always files, never a terminal.
    const std::string command = "cd '" + work_.string() + "' && env " + environment +
                                " XDG_DATA_HOME='" + (work_ / "data").string() + "' '" +
                                ORBI_BINARY_DIR + "/orbiplot' " + args +
                                " < stdin > stdout 2> stderr";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    // system() returns a wait status, not an exit code, so it has to be unpacked.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadAll(work_ / "stdout");
    outcome.err = ReadAll(work_ / "stderr");
    return outcome;
  }

  // `keys` is a file name in the work folder, or "-" to read the script from the input given to
  // Run.
  static std::string Headless(const std::string& keys) {
    return "--host headless --keys " + keys +
           " --drive A=drive --program-dir program --printer p.bin --dump-dir out";
  }

  fs::path work_;
};

TEST_F(MainTest, HelpAndVersion) {
  const Outcome help = Run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* words :
       {"--host terminal|window|headless", "--pixels auto|sixel|kitty|off", "--integer-scale",
        "--drive X=DIR[,ro]", "--program-dir", "--printer FILE", "--keys FILE|-", "--dump-dir",
        "{busy N ITEMS}", "{copy FROM TO}", "NAME.json", "data/orbiplot/printer.prn"}) {
    EXPECT_NE(help.out.find(words), std::string::npos) << words;
  }
  const Outcome version = Run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("orbiplot ") + ORBI_VERSION_TEXT + "\n");
}

TEST_F(MainTest, RefusalsAreOneLineOnStandardErrorWithStatusTwo) {
  // The expected position 2:11 counts from 1: on the second line two blanks and the eight
  // characters of {dump x} fill columns 1 to 10, so <Entr> starts at column 11.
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
    // rfind with position 0 can match only at the start, so this tests the prefix without
    // searching the whole text.
    EXPECT_EQ(outcome.err.rfind("orbiplot: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(words), std::string::npos) << args << ": " << outcome.err;
    // The first line break must be the last character, which means exactly one line. Empty text
    // would pass too, as npos equals size() - 1 for size 0, but the prefix check above rules that
    // out.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_FALSE(fs::exists(work_ / "out" / "final.txt")) << args << ": something started";
  }
}

TEST_F(MainTest, AScriptFromStandardInputDrivesTheProgram) {
  // The menu is dumped at the wait that then delivers Escape. Escape makes the program end itself,
  // hence "ended" is true.
  const Outcome outcome = Run(Headless("-"), "a<Enter>e<Enter>{dump menu}<Esc>");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(ReadAll(work_ / "out" / "menu.txt").find("ORBIPLOT MENU"), std::string::npos);
  EXPECT_NE(ReadAll(work_ / "out" / "final.json").find("\"ended\": true"), std::string::npos);
}

TEST_F(MainTest, TheEndOfTheScriptEndsTheRunAtTheNextKeyWait) {
  // The keys run out at the printer question, so "final" shows that prompt and "ended" is false,
  // yet the status is still 0.
  const Outcome outcome = Run(Headless("-"), "a<Enter>");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string final = ReadAll(work_ / "out" / "final.txt");
  EXPECT_NE(final.find("Indicate printer:"), std::string::npos) << final;
  EXPECT_NE(ReadAll(work_ / "out" / "final.json").find("\"ended\": false"), std::string::npos);
}

TEST_F(MainTest, AnExplicitProgramFolderHasNoFallBack) {
  fs::create_directories(work_ / "empty");
  // The empty script ends the run at the first key wait, so "final" holds the first screen that
  // waits for a key. Here that is the message about the files, although ortext.bin exists beside
  // the executable.
  const Outcome outcome =
      Run("--host headless --keys - --program-dir empty --drive A=drive --dump-dir out", "");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(ReadAll(work_ / "out" / "final.txt").find("Disk does not have necessary file(s)"),
            std::string::npos);
}

TEST_F(MainTest, WithoutAProgramFolderTheCharacterSetBesideTheExecutableIsUsed) {
  // The same empty script without --program-dir gets as far as the drive question, which shows
  // that the character set was found.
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
  // Each piece ends in a blank because the pieces are joined directly into one list of arguments
  // for env.
  const std::string runtime = "XDG_RUNTIME_DIR='" + (work_ / "run").string() + "' ";
  const std::string nobody = "DISPLAY=:3999 ";
  const std::string wayland = "WAYLAND_DISPLAY=orbi-nobody ";
  // `base` comes first in every combination: it removes the variables inherited from the desktop,
  // and the assignments after it put back only those under test.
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
  // No --host is given, so this also shows that the terminal host is the default. It refuses
  // because Run connects standard input and output to files.
  const Outcome outcome = Run("--drive A=drive");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("needs a terminal"), std::string::npos) << outcome.err;
}

}  // namespace

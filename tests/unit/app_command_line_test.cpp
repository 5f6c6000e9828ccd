/*
 * Checks how command-line words become options, and how the printer file and the program folder
 * are chosen. ParseCommandLine returns an error text beside the options, and an empty text means
 * the line was accepted. Tests of accepted lines therefore check the error as well as the options,
 * while the table of refused lines looks for a piece of the reason. Only the last test creates
 * files, in a temporary folder that it removes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/data_folders.h"
#include "app/help.h"

namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, DefaultsToTheTerminal) {
  const CommandLineResult r = ParseCommandLine({});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.options.host, HostKind::Terminal);
  EXPECT_TRUE(r.options.drives.empty());
  // Options not given stay unset instead of holding a default, so a caller can tell the two apart.
  EXPECT_FALSE(r.options.keys);
  EXPECT_FALSE(r.options.printer);
}

TEST(CommandLineTest, EveryOptionWithSeparateAndJoinedValues) {
  // Mixes "--name value" with "--name=value". In "--drive=C=/x/y,ro" only the first equals sign
  // ends the option name; the rest gives letter C, folder /x/y and, from ",ro", write protection.
  const CommandLineResult r = ParseCommandLine(
      {"--host", "headless", "--keys=-", "--drive", "a=data", "--drive=C=/x/y,ro", "--program-dir",
       "prog", "--printer=out.prn", "--dump-dir", "dumps", "--drive", "A=other"});
  ASSERT_EQ(r.error, "");
  const CommandLine& o = r.options;
  EXPECT_EQ(o.host, HostKind::Headless);
  EXPECT_EQ(o.keys, "-");
  // Must stop the test on a wrong count, because the lines below index the list.
  ASSERT_EQ(o.drives.size(), 3u);
  // The letter was typed in lower case and is stored in upper case.
  EXPECT_EQ(o.drives[0].letter, 'A');
  EXPECT_EQ(o.drives[0].folder, "data");
  EXPECT_FALSE(o.drives[0].writeProtected);
  EXPECT_EQ(o.drives[1].letter, 'C');
  EXPECT_EQ(o.drives[1].folder, "/x/y");
  EXPECT_TRUE(o.drives[1].writeProtected);
  // The second mapping of A is kept as an entry of its own, after the others; parsing does not
  // merge it with the first.
  EXPECT_EQ(o.drives[2].folder, "other");
  EXPECT_EQ(o.programDir, "prog");
  EXPECT_EQ(o.printer, "out.prn");
  EXPECT_EQ(o.dumpDir, "dumps");
}

TEST(CommandLineTest, TheWindowAndTheTerminalsPixels) {
  const CommandLineResult window = ParseCommandLine({"--host=window", "--integer-scale"});
  ASSERT_EQ(window.error, "");
  EXPECT_EQ(window.options.host, HostKind::Window);
  EXPECT_TRUE(window.options.integerScale);
  EXPECT_FALSE(ParseCommandLine({"--host", "window"}).options.integerScale);
  // Unset is distinct from Auto, which the table below gets by asking for it.
  EXPECT_FALSE(ParseCommandLine({}).options.pixels);
  const std::pair<const char*, PixelsMode> modes[] = {{"auto", PixelsMode::Auto},
                                                      {"sixel", PixelsMode::Sixel},
                                                      {"kitty", PixelsMode::Kitty},
                                                      {"off", PixelsMode::Off}};
  for (const auto& [word, mode] : modes) {
    const CommandLineResult r = ParseCommandLine({"--pixels", word});
    ASSERT_EQ(r.error, "") << word;
    EXPECT_EQ(r.options.pixels, mode) << word;
    EXPECT_EQ(ParseCommandLine({std::string("--pixels=") + word}).options.pixels, mode) << word;
  }
}

TEST(CommandLineTest, TheWebHostListensWhereItIsTold) {
  const CommandLineResult plain = ParseCommandLine({"--host", "web"});
  ASSERT_EQ(plain.error, "");
  EXPECT_EQ(plain.options.host, HostKind::Web);
  EXPECT_FALSE(plain.options.listen);
  struct Listen {
    const char* value;
    const char* address;
    int port;
  };
  // Covers both ends of the port range, 0 and 65535. The brackets around an IPv6 address are
  // dropped, and localhost is turned into a numeric address.
  const Listen cases[] = {
      {"127.0.0.1:8080", "127.0.0.1", 8080}, {"0.0.0.0:0", "0.0.0.0", 0},
      {"[::1]:65535", "::1", 65535},         {"localhost:9000", "127.0.0.1", 9000},
      {"[::]:1", "::", 1},
  };
  for (const Listen& c : cases) {
    const CommandLineResult r = ParseCommandLine({"--host=web", std::string("--listen=") + c.value});
    ASSERT_EQ(r.error, "") << c.value;
    // Stops here if no address was stored, since the next lines dereference it.
    ASSERT_TRUE(r.options.listen) << c.value;
    EXPECT_EQ(r.options.listen->address, c.address) << c.value;
    EXPECT_EQ(r.options.listen->port, c.port) << c.value;
  }
}

TEST(CommandLineTest, HelpAndVersionWinOverMissingScripts) {
  EXPECT_TRUE(ParseCommandLine({"--help"}).options.help);
  EXPECT_TRUE(ParseCommandLine({"-h"}).options.help);
  // Headless without --keys is refused in the table below; asking for the version lifts that
  // demand.
  const CommandLineResult r = ParseCommandLine({"--host", "headless", "--version"});
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.options.version);
}

struct Refused {
  Args args;
  // A piece of the expected error, found anywhere in it, so a case need not repeat the whole
  // message.
  const char* words;
};

TEST(CommandLineTest, BadCommandLinesAreRefusedWithTheReason) {
  // Options tied to one host are tried with another, and also alone, where the terminal is the
  // default host. Several --listen cases sit just beyond accepted ones: port 65536 against 65535,
  // or an IPv4 address in the brackets that IPv6 needs.
  const std::vector<Refused> cases = {
      {{"--host", "sdl"}, "unknown host 'sdl'"},
      {{"--host", "window", "--keys", "k"}, "--keys is for the headless host"},
      {{"--host", "window", "--dump-dir", "d"}, "--dump-dir is for the headless host"},
      {{"--host", "window", "--pixels", "off"}, "--pixels is for the terminal host"},
      {{"--host", "headless", "--keys", "k", "--pixels", "off"}, "--pixels is for the terminal"},
      {{"--pixels", "sixels"}, "unknown --pixels 'sixels'"},
      {{"--pixels"}, "--pixels needs a value"},
      {{"--integer-scale"}, "--integer-scale is for the window host"},
      {{"--host", "window", "--integer-scale=2"}, "takes no value"},
      {{"--host"}, "--host needs a value"},
      {{"--host="}, "--host needs a value"},
      {{"--host", "headless"}, "needs a key script"},
      {{"--keys", "k"}, "--keys is for the headless host"},
      {{"--dump-dir", "d"}, "--dump-dir is for the headless host"},
      {{"--drive", "I=x"}, "bad drive letter"},
      {{"--drive", "A:x"}, "bad drive mapping"},
      {{"--drive", "A="}, "bad drive mapping"},
      {{"--drive", "A=,ro"}, "no folder"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--help=yes"}, "takes no value"},
      {{"--listen", "127.0.0.1:8080"}, "--listen is for the web host"},
      {{"--host", "web", "--listen", "8080"}, "bad --listen '8080'"},
      {{"--host", "web", "--listen", "127.0.0.1:"}, "bad --listen"},
      {{"--host", "web", "--listen", "127.0.0.1:65536"}, "bad --listen"},
      {{"--host", "web", "--listen", "127.0.0.1:80a"}, "bad --listen"},
      {{"--host", "web", "--listen", "::1:8080"}, "bad --listen"},  // IPv6 wants brackets
      {{"--host", "web", "--listen", "[127.0.0.1]:8080"}, "bad --listen"},
      {{"--host", "web", "--listen", "example.com:8080"}, "bad --listen"},
      {{"--host", "web", "--listen", "127.1:8080"}, "bad --listen"},
      {{"--host", "web", "--pixels", "off"}, "--pixels is for the terminal host"},
  };
  for (const Refused& c : cases) {
    const CommandLineResult r = ParseCommandLine(c.args);
    // Also catches a line wrongly accepted: its error is empty, so the words are not found.
    EXPECT_NE(r.error.find(c.words), std::string::npos)
        << testing::PrintToString(c.args) << " gave: " << r.error;
  }
}

TEST(CommandLineTest, DefaultPrinterFollowsTheDataFolderRules) {
  // The first argument stands for XDG_DATA_HOME and the second for the home folder, which is used
  // when the first is null, empty or relative.
  EXPECT_EQ(DefaultPrinterPath("/data", "/home/u"), "/data/orbiplot/printer.prn");
  EXPECT_EQ(DefaultPrinterPath(nullptr, "/home/u"), "/home/u/.local/share/orbiplot/printer.prn");
  EXPECT_EQ(DefaultPrinterPath("", "/home/u"), "/home/u/.local/share/orbiplot/printer.prn");
  // A relative XDG_DATA_HOME is not valid and is ignored.
  EXPECT_EQ(DefaultPrinterPath("rel", "/home/u"), "/home/u/.local/share/orbiplot/printer.prn");
  // The help text shows the path it is handed, so the user sees the default that applies.
  EXPECT_EQ(UsageText("/p/printer.prn").find("(default: /p/printer.prn)") != std::string::npos,
            true);
}

TEST(CommandLineTest, ProgramFolderIsBesideTheExecutableElseTheDataFolder) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folders.
  const fs::path root = fs::temp_directory_path() / ("orbi_cl_test_" + std::to_string(getpid()));
  const fs::path exe = root / "bin";
  const fs::path data = root / "share";
  fs::create_directories(exe);
  fs::create_directories(data);
  // Neither holds ortext.bin: the executable's folder, where the program will say so.
  EXPECT_EQ(ChooseProgramFolder(std::nullopt, exe.string(), data.string()), exe.string());
  // The unnamed stream closes at the end of the statement, so the file exists before the next
  // check. The data folder gets its file first: once the executable's folder has one too, the
  // fallback can no longer be seen.
  std::ofstream(data / "ortext.bin") << "x";
  EXPECT_EQ(ChooseProgramFolder(std::nullopt, exe.string(), data.string()), data.string());
  std::ofstream(exe / "ortext.bin") << "x";
  // Both folders now hold the file, and the executable's wins.
  EXPECT_EQ(ChooseProgramFolder(std::nullopt, exe.string(), data.string()), exe.string());
  // Given explicitly, it is taken as it is, with no other place to fall back on.
  EXPECT_EQ(ChooseProgramFolder(std::string("/nowhere"), exe.string(), data.string()), "/nowhere");
  // The checks above are EXPECT, not ASSERT, so a failed one still lets the test get here and
  // clean up.
  fs::remove_all(root);
}

}  // namespace

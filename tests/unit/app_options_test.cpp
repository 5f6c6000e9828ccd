// The one argument parser of orbiplot and its subcommands: "--", values after '=' or as the
// next argument, missing values, unknown options, short aliases, repeated options, each
// command's own options; the --help lines made from the table; and a table of the kind
// the later data subcommands need.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/example_drive.h"
#include "app/options.h"

namespace {

using Args = std::vector<std::string>;
using Given = std::vector<std::pair<std::string, std::string>>;  // name as typed, value

Given GivenOf(const ParsedArgs& parsed) {
  Given given;
  for (const GivenOption& g : parsed.given) given.emplace_back(g.typed, g.value);
  return given;
}

struct ParseCase {
  Command command;
  Args args;
  Given given;
  Args names;
  ArgsFault fault;
  const char* error;
};

TEST(OptionsParse, TheTableOfEveryCommand) {
  const Command Main = Command::Main;
  const Command Picture = Command::Picture;
  const Command Printout = Command::Printout;
  const ArgsFault None = ArgsFault::None;
  const ParseCase cases[] = {
      // A value as the next argument or after the first '='; the next argument is the
      // value whatever it looks like.
      {Main, {"--host", "headless"}, {{"--host", "headless"}}, {}, None, ""},
      {Main, {"--drive=A=x,ro"}, {{"--drive", "A=x,ro"}}, {}, None, ""},
      {Main, {"--keys", "--help"}, {{"--keys", "--help"}}, {}, None, ""},
      {Picture, {"--scale="}, {{"--scale", ""}}, {}, None, ""},
      // "--" ends the options; orbiplot itself takes no positional names.
      {Main, {"--help", "--"}, {{"--help", ""}}, {}, None, ""},
      {Main, {"--", "x"}, {}, {}, ArgsFault::UnexpectedArgument, "unexpected argument 'x'"},
      {Main, {"--", "--help"}, {}, {}, ArgsFault::UnexpectedArgument,
       "unexpected argument '--help'"},
      {Main, {"-"}, {}, {}, ArgsFault::UnexpectedArgument, "unexpected argument '-'"},
      {Picture, {"--", "-a.plt", "--scale", "--"}, {}, {"-a.plt", "--scale", "--"}, None, ""},
      {Picture, {"a", "-", "--aspect", "b"}, {{"--aspect", ""}}, {"a", "-", "b"}, None, ""},
      // Missing values, and values where none belongs.
      {Main, {"--keys"}, {}, {}, ArgsFault::NeedsValue, "option --keys needs a value"},
      {Picture, {"a", "--scale"}, {}, {"a"}, ArgsFault::NeedsValue,
       "option --scale needs a value"},
      {Picture, {"--aspect=yes"}, {}, {}, ArgsFault::TakesNoValue,
       "option --aspect takes no value"},
      {Main, {"--version="}, {}, {}, ArgsFault::TakesNoValue, "option --version takes no value"},
      // Short aliases, as given.
      {Main, {"-h"}, {{"-h", ""}}, {}, None, ""},
      {Printout, {"-h", "s", "o.pdf"}, {{"-h", ""}}, {"s", "o.pdf"}, None, ""},
      {Picture, {"-h=x"}, {}, {}, ArgsFault::TakesNoValue, "option -h takes no value"},
      // Unknown options, and each command's options only for that command.
      {Main, {"--colour"}, {}, {}, ArgsFault::UnknownOption, "unknown option '--colour'"},
      {Main, {"-x"}, {}, {}, ArgsFault::UnknownOption, "unknown option '-x'"},
      {Main, {"--scale", "2"}, {}, {}, ArgsFault::UnknownOption, "unknown option '--scale'"},
      {Picture, {"--host", "window"}, {}, {}, ArgsFault::UnknownOption, "unknown option '--host'"},
      {Picture, {"--printer-type=I"}, {}, {}, ArgsFault::UnknownOption,
       "unknown option '--printer-type'"},
      {Printout, {"--aspect"}, {}, {}, ArgsFault::UnknownOption, "unknown option '--aspect'"},
      {Printout, {"--examples"}, {}, {}, ArgsFault::UnknownOption, "unknown option '--examples'"},
      // The first fault ends the reading: nothing after it is taken.
      {Main, {"--host", "x", "--bogus", "--drive", "A=y"}, {{"--host", "x"}}, {},
       ArgsFault::UnknownOption, "unknown option '--bogus'"},
      {Main, {"stray", "--help"}, {}, {}, ArgsFault::UnexpectedArgument,
       "unexpected argument 'stray'"},
  };
  for (const ParseCase& c : cases) {
    const ParsedArgs parsed = ParseArgs(c.command, c.args);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(GivenOf(parsed), c.given) << what;
    EXPECT_EQ(parsed.names, c.names) << what;
    EXPECT_EQ(parsed.fault, c.fault) << what;
    EXPECT_EQ(parsed.error, c.error) << what;
  }
}

TEST(OptionsParse, RepeatedOptions) {
  const ParsedArgs parsed = ParseArgs(
      Command::Main, {"--drive", "A=x", "--host", "window", "--drive=B=y", "--host=headless", "-h",
                      "--help"});
  ASSERT_EQ(parsed.fault, ArgsFault::None);
  // Each --drive counts, in order; of the others the last one given stands.
  EXPECT_EQ(parsed.Values("--drive"), (Args{"A=x", "B=y"}));
  EXPECT_EQ(parsed.Value("--host"), "headless");
  EXPECT_EQ(parsed.Values("--host"), (Args{"headless"}));
  EXPECT_TRUE(parsed.Has("--help"));  // by its alias and its name alike
  EXPECT_FALSE(parsed.Has("--version"));
  EXPECT_EQ(parsed.Value("--keys"), std::nullopt);
  // Each knows its place among the arguments.
  std::vector<std::size_t> places;
  for (const GivenOption& given : parsed.given) places.push_back(given.at);
  EXPECT_EQ(places, (std::vector<std::size_t>{0, 2, 4, 5, 6, 7}));
}

// The kind of command line the data subcommands will have: a short option of its own with
// a value, several positional names, flags and values.
TEST(OptionsParse, ATableOfShortOptionsAndSeveralNames) {
  constexpr Command Plot = Command::Picture;
  constexpr OptionSpec Table[] = {
      {Plot, "-o", "", "OUT", false, "", ""},
      {Plot, "--grid", "", "", false, "", ""},
      {Plot, "--no-grid", "", "", false, "", ""},
      {Plot, "--view", "", "X,X,X,Y,Y,Y", false, "", ""},
      {Plot, "--format", "-f", "csv|json", false, "", ""},
  };
  const ParsedArgs plot = ParseArgs(Table, Plot, true,
                                    {"SALES.LST", "-o", "out.png", "AMOUNT", "--grid",
                                     "--view=0,10,1,0,5,1", "-f", "csv", "EXTRA", "-o=second"});
  ASSERT_EQ(plot.fault, ArgsFault::None) << plot.error;
  EXPECT_EQ(plot.names, (Args{"SALES.LST", "AMOUNT", "EXTRA"}));
  EXPECT_EQ(plot.Value("-o"), "second");
  EXPECT_EQ(plot.Value("--format"), "csv");
  EXPECT_EQ(plot.Value("--view"), "0,10,1,0,5,1");
  EXPECT_TRUE(plot.Has("--grid"));
  EXPECT_FALSE(plot.Has("--no-grid"));
  // A short option's value is never glued to it.
  const ParsedArgs glued = ParseArgs(Table, Plot, true, {"-oout.png"});
  EXPECT_EQ(glued.error, "unknown option '-oout.png'");
  const ParsedArgs missing = ParseArgs(Table, Plot, true, {"SALES.LST", "-o"});
  EXPECT_EQ(missing.error, "option -o needs a value");
}

TEST(OptionsHelp, LinesOfOneHeadingFromTheTable) {
  constexpr Command Main = Command::Main;
  constexpr OptionSpec Table[] = {
      {Main, "--short", "", "X", false, "Options:", "one line"},
      {Main, "--a-long-option-name", "", "A|B|C", false, "Options:",
       "a help text longer than the room beside the options, wrapped at blanks to eighty "
       "columns, {mark} too"},
      {Main, "--elsewhere", "", "", false, "Other:", "not listed under Options"},
      {Main, "--help", "-h", "", false, "Options:", "this text, the version"},
      {Main, "--version", "", "", false, "Options:", ""},
      {Command::Picture, "--scale", "", "N", false, "Options:", "another command's"},
  };
  const HelpMark marks[] = {{"{mark}", "its marks replaced"}};
  EXPECT_EQ(OptionLines(Table, Main, "Options:", marks),
            "  --short X                 one line\n"
            "  --a-long-option-name A|B|C\n"
            "                            a help text longer than the room beside the options,\n"
            "                            wrapped at blanks to eighty columns, its marks\n"
            "                            replaced too\n"
            "  --help, -h, --version     this text, the version\n");
  EXPECT_EQ(OptionLines(Table, Main, "Other:"),
            "  --elsewhere               not listed under Options\n");
  EXPECT_EQ(UsageLine(Command::Picture), "orbiplot picture IMAGE OUT.png [--scale N] [--aspect]");
  EXPECT_EQ(UsageLine(Command::Printout),
            "orbiplot printout SPOOL OUT.pdf|OUT.png [--printer-type I|E]");
  // An option the command cannot do without stands without brackets; a switch and its
  // "--no-" form, which share a line of help, are one choice.
  EXPECT_EQ(UsageLine(Command::Plot)
                .rfind("orbiplot plot DATAFILE FIELD -o OUT.png|OUT.pdf "
                       "[--layout TOP,BOTTOM,LEFT,RIGHT] [--grid|--no-grid] [--axes|--no-axes] ",
                       0),
            0u);
  // The line of many files names its own options, and "[options]" those of both forms; a
  // brief line only what the command needs.
  EXPECT_EQ(UsageLine(Command::Export, CommandForm::ManyFiles),
            "orbiplot export --out-dir DIR [--field FIELD ...] [--files-from FILE|-] [--jobs N] "
            "[options] DATAFILE...");
  EXPECT_EQ(UsageLine(Command::Plot, CommandForm::OneFile, true),
            "orbiplot plot DATAFILE FIELD -o OUT.png|OUT.pdf [options]");
  EXPECT_EQ(UsageLine(Command::Picture, CommandForm::OneFile, true),
            "orbiplot picture IMAGE OUT.png [options]");
}

// Usage lines and help texts are wrapped to 80 columns at blanks, never inside an option's
// brackets; the further lines of a usage line start past the command's name.
TEST(OptionsHelp, WrappedToEightyColumns) {
  EXPECT_EQ(WrapText("one two three four", 0, 2, 9), "one two\n  three\n  four\n");
  EXPECT_EQ(WrapText("a-word-longer-than-the-line b", 4, 4, 10),
            "a-word-longer-than-the-line\n    b\n");
  EXPECT_EQ(WrapText("", 0, 0, 80), "\n");
  EXPECT_EQ(UsageLines(Command::Export),
            "usage: orbiplot export DATAFILE [FIELD ...] [-o OUT] [--format csv|json]\n"
            "                       [--numbers]\n"
            "       orbiplot export --out-dir DIR [--field FIELD ...] [--files-from FILE|-]\n"
            "                       [--jobs N] [options] DATAFILE...\n");
  for (Command command : {Command::Picture, Command::Printout, Command::Plot, Command::Export}) {
    const std::string lines = UsageLines(command);
    for (std::size_t start = 0; start < lines.size();) {
      const std::size_t end = lines.find('\n', start);
      EXPECT_LE(end - start, 80u) << lines.substr(start, end - start);
      const std::string line = lines.substr(start, end - start);
      EXPECT_EQ(std::count(line.begin(), line.end(), '['),
                std::count(line.begin(), line.end(), ']'))
          << line;
      start = end + 1;
    }
  }
}

// "--" on orbiplot's own command line: the options end there, and anything after it is a
// stray argument, refused as one.
TEST(OptionsMain, DoubleDashEndsTheOptionsOfOrbiplot) {
  const CommandLineResult ended = ParseCommandLine({"--host", "headless", "--keys", "k", "--"});
  EXPECT_EQ(ended.error, "");
  EXPECT_EQ(ended.options.keys, "k");
  const std::pair<Args, const char*> refused[] = {
      {{"--", "stray"}, "unexpected argument 'stray' (see --help)"},
      {{"--", "--help"}, "unexpected argument '--help' (see --help)"},
      {{"--host", "headless", "--keys", "k", "--", "--drive", "A=x"},
       "unexpected argument '--drive' (see --help)"},
      // A bad value before the first fault is told first, as each option is taken in turn.
      {{"--host", "sdl", "--", "x"}, "unknown host 'sdl' (terminal, window, web or headless)"},
  };
  for (const auto& [args, error] : refused) {
    EXPECT_EQ(ParseCommandLine(args).error, error) << testing::PrintToString(args);
  }
}

// --examples is an option only where the parser takes it for one: not after "--", and not
// as the value of another option; and no copy is made for a command line that is no good.
TEST(OptionsMain, ExamplesOnlyWhereItIsAnOption) {
  namespace fs = std::filesystem;
  const fs::path data = fs::temp_directory_path() / ("orbi_options_" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::string buildFolder = ORBI_BINARY_DIR;
  const std::vector<Args> untouched = {
      {"--", "--examples"},
      {"--host", "headless", "--keys", "--examples"},
      {"--examples", "--bogus"},
      {"--examples", "--help", "--keys"},
  };
  for (const Args& original : untouched) {
    Args args = original;
    std::string error;
    EXPECT_TRUE(ExpandExamplesOption(args, buildFolder, error)) << error;
    EXPECT_FALSE(fs::exists(data / "orbiplot" / "drive")) << testing::PrintToString(original);
  }
  Args args = {"--", "--examples"};
  std::string error;
  ASSERT_TRUE(ExpandExamplesOption(args, buildFolder, error));
  EXPECT_EQ(args, (Args{"--", "--examples"}));
  EXPECT_EQ(ParseCommandLine(args).error, "unexpected argument '--examples' (see --help)");
  args = {"--host", "headless", "--keys", "--examples"};
  ASSERT_TRUE(ExpandExamplesOption(args, buildFolder, error));
  EXPECT_EQ(ParseCommandLine(args).options.keys, "--examples");
  unsetenv("XDG_DATA_HOME");
  fs::remove_all(data);
}

}  // namespace

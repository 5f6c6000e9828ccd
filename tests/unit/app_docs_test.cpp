// Every option of the option table is told of once in each place a user looks for it: in
// its command's --help (as the built program prints it) and in the man page, in the part
// of its command (orbiplot's own under OPTIONS, each subcommand's under its heading in
// COMMANDS); and neither names an option the table does not have. Every --help fits in
// 80 columns.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "convert_test_support.h"

namespace {

using convert_test::Orbiplot;
using convert_test::RunOrbiplot;
using convert_test::TempFolder;

using Names = std::set<std::string>;

// The options of the table for the command, by name and alias.
Names TableNames(Command command) {
  Names names;
  for (const OptionSpec& option : OptionTable()) {
    if (option.command != command) continue;
    names.emplace(option.name);
    if (!option.alias.empty()) names.emplace(option.alias);
  }
  return names;
}

// The options named in a text: "-o" and "--no-data-line", not the "-" of "FILE|-".
Names OptionsIn(const std::string& text) {
  static const std::regex Option("(^|[^A-Za-z0-9-])(--?[a-z][a-z0-9-]*)");
  Names names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), Option);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[2]);
  }
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The options --help lists in its tables: the label of each entry, before its help.
Names HelpEntries(const std::string& help) {
  Names names;
  for (const std::string& line : Lines(help)) {
    if (line.rfind("  -", 0) != 0) continue;
    const Names named = OptionsIn(line.substr(0, line.find("   ")));
    names.insert(named.begin(), named.end());
  }
  return names;
}

std::string Help(Command command) {
  TempFolder temp;
  std::vector<std::string> args{Orbiplot().string()};
  const std::string& name = std::string(CommandOf(command).name);
  if (const std::size_t blank = name.find(' '); blank != std::string::npos) {
    args.push_back(name.substr(blank + 1));
  }
  args.push_back("--help");
  const convert_test::RunResult run = RunOrbiplot(args, temp.path());
  EXPECT_EQ(run.status, 0) << name;
  return run.out;
}

// The man page's text with its fonts and the escapes of its option names undone.
std::string Plain(std::string line) {
  line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  return line;
}

// The tags of the tagged paragraphs (.TP) of the part of the man page that tells of the
// command: orbiplot's under .SH OPTIONS, a subcommand's under .SS "orbiplot NAME".
Names ManEntries(const std::vector<std::string>& man, Command command) {
  const std::string name(CommandOf(command).name);
  const std::string start = command == Command::Main ? ".SH OPTIONS" : ".SS \"" + name + "\"";
  Names names;
  bool inPart = false;
  bool found = false;
  for (std::size_t i = 0; i < man.size(); ++i) {
    const std::string& line = man[i];
    if (line == start) {
      inPart = found = true;
      continue;
    }
    if (inPart && (line.rfind(".SH", 0) == 0 || line.rfind(".SS", 0) == 0)) inPart = false;
    if (!inPart || line != ".TP" || i + 1 == man.size()) continue;
    const Names named = OptionsIn(Plain(man[i + 1]));
    names.insert(named.begin(), named.end());
  }
  EXPECT_TRUE(found) << "the man page has no part " << start;
  return names;
}

// What the documented names lack of the table's, and what they have that it does not.
std::string Difference(const Names& documented, const Names& table) {
  std::string missing;
  std::string unknown;
  for (const std::string& name : table) {
    if (!documented.count(name)) missing += " " + name;
  }
  for (const std::string& name : documented) {
    if (!table.count(name)) unknown += " " + name;
  }
  if (missing.empty() && unknown.empty()) return "";
  return "missing:" + (missing.empty() ? " none" : missing) +
         "; not in the table:" + (unknown.empty() ? " none" : unknown);
}

constexpr Command EveryCommand[] = {Command::Main, Command::Picture, Command::Printout,
                                    Command::Plot, Command::Export};

TEST(DocsTest, EveryOptionOfTheTableInItsHelpAndInTheManPage) {
  std::ifstream file(std::string(ORBI_SOURCE_DIR) + "/docs/orbiplot.1");
  ASSERT_TRUE(file) << "no docs/orbiplot.1";
  const std::vector<std::string> man =
      Lines(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
  for (Command command : EveryCommand) {
    const std::string name(CommandOf(command).name);
    const Names table = TableNames(command);
    EXPECT_EQ(Difference(HelpEntries(Help(command)), table), "") << name << " --help";
    EXPECT_EQ(Difference(ManEntries(man, command), table), "") << "the man page's part of " << name;
  }
}

TEST(DocsTest, HelpFitsEightyColumns) {
  for (Command command : EveryCommand) {
    const std::string help = Help(command);
    if (command != Command::Main) {
      EXPECT_EQ(help.rfind(UsageLines(command) + "\n", 0), 0u) << help;
    }
    for (const std::string& line : Lines(help)) {
      EXPECT_LE(line.size(), 80u) << CommandOf(command).name << ": " << line;
    }
  }
}

}  // namespace

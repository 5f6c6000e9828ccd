// The command lines of orbiplot and of its subcommands, read by one parser from one table
// of every command's options. An argument of two characters or more that starts with '-'
// is an option until "--", which ends them; every other argument is a positional name.
// An option takes its value as the next argument or after '=' ("--scale=2", "-o=out").
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class Command { Main, Picture, Printout, Plot, Export };

// The two forms of the batch commands: one data file written to -o (or, for an export,
// standard output), or many data files each written into the folder of --out-dir. An
// option belongs to both forms or to one of them; a command without a form of many files
// has only the first.
enum class CommandForm { Both, OneFile, ManyFiles };

// What an option's value is, as the shell's completion offers it.
enum class ValueKind {
  Text,    // a text of the user's own (a number, a field, an address), or no value
  Choice,  // one of the words its value shows, between bars ("csv|json")
  File,    // a file's name
  Folder,  // a folder's name
};

struct OptionSpec {
  Command command = Command::Main;
  std::string_view name = {};   // "--scale", or a short name of its own ("-o")
  std::string_view alias = {};  // a short second name ("-h"), or none
  std::string_view value = {};  // what --help calls its value ("N"); none for a flag
  // Each time it is given counts (every --drive); else a later one replaces an earlier.
  bool repeatable = false;
  // The heading of the part of the command's --help that lists it ("Options:"), and its
  // help there, one paragraph that --help wraps. An option with no help of its own shares
  // the line of the option before it ("--grid, --no-grid"); its usage shows the two as
  // alternatives ("[--grid|--no-grid]").
  std::string_view heading = {};
  std::string_view help = {};
  // The command cannot do without it: its usage line shows it without brackets.
  bool required = false;
  CommandForm form = CommandForm::Both;
  ValueKind kind = ValueKind::Text;
};

// Every option of every command, in the order --help lists them.
std::span<const OptionSpec> OptionTable();

struct CommandSpec {
  Command command = Command::Main;
  std::string_view name = {};      // "orbiplot picture"
  std::string_view operands = {};  // the positional names, as a usage line shows them; none
                                   // when the command takes none
  // Those of the form of many files, after its options ("DATAFILE..."); none for a command
  // without that form.
  std::string_view manyOperands = {};
  std::string_view summary = {};  // what it does, in a line of orbiplot --help
};

// Every command: orbiplot itself first, then its subcommands.
std::span<const CommandSpec> CommandTable();
const CommandSpec& CommandOf(Command command);

// What keeps arguments from being a command line of the command.
enum class ArgsFault { None, UnknownOption, TakesNoValue, NeedsValue, UnexpectedArgument };

struct GivenOption {
  const OptionSpec* option = nullptr;
  std::string typed;  // the name as given ("-h" for --help)
  std::string value;  // empty for a flag
  std::size_t at = 0;  // its place among the arguments
};

struct ParsedArgs {
  std::vector<GivenOption> given;  // in order, as far as the first fault
  std::vector<std::string> names;  // the positional arguments, in order
  ArgsFault fault = ArgsFault::None;
  const OptionSpec* faultOption = nullptr;  // the option given wrong, if it is one
  std::string error;  // the fault, said in a sentence ("unknown option '--colour'")

  bool Has(std::string_view name) const;
  // The value of the last time the option was given.
  std::optional<std::string> Value(std::string_view name) const;
  // Every value of a repeatable option, in order; of another, the last one's.
  std::vector<std::string> Values(std::string_view name) const;
};

// Reads `args` (the arguments after the command's own name) as a command line of
// `command`; the first fault ends it. A command that takes no positional names refuses
// one at once.
ParsedArgs ParseArgs(Command command, const std::vector<std::string>& args);
// The same, with another table (tests).
ParsedArgs ParseArgs(std::span<const OptionSpec> table, Command command, bool takesNames,
                     const std::vector<std::string>& args);

// The lines of --help for the options of `command` under `heading`: each option (with its
// alias and value) from column 2, its help from column 28 (on a line of its own below an
// option that reaches further), wrapped to 80 columns. A mark in a help text is replaced by
// its text first ("{default printer}").
struct HelpMark {
  std::string_view mark;
  std::string_view text;
};
std::string OptionLines(std::span<const OptionSpec> table, Command command,
                        std::string_view heading, std::span<const HelpMark> marks = {});
// Every heading of the command's options, in the order of the table, each followed by its
// lines and a blank line.
std::string OptionsText(Command command, std::span<const HelpMark> marks = {});

// "orbiplot picture IMAGE OUT.png [--scale N] [--aspect]": the command, its positional
// names, and each of its options other than --help in brackets. For the form of many files
// ("orbiplot plot --out-dir DIR --field FIELD [--jobs N] ... [options] DATAFILE..."), its
// own options, "[options]" standing for those it shares with the one-file form. Brief, only
// the options the command cannot do without are named, and "[options]" stands for the
// others.
std::string UsageLine(Command command, CommandForm form = CommandForm::OneFile, bool brief = false);
// "usage: " and the command's usage line, then the line of its form of many files where it
// has one, lined up under the first; each wrapped to 80 columns, its further lines indented
// past the command's name.
std::string UsageLines(Command command);
bool HasManyFilesForm(Command command);
// Whether an option belongs to the form.
bool InForm(const OptionSpec& option, CommandForm form);

// `text` laid out in lines of at most `width` columns, broken only at blanks: the first
// line goes on after `start` columns already used, the others start with `indent` blanks.
// A word longer than a line stands alone on one. Each line ends with a line end.
std::string WrapText(std::string_view text, std::size_t start, std::size_t indent,
                     std::size_t width = 80);

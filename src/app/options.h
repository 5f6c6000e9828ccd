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

// The parts of orbiplot --help that list options.
inline constexpr std::string_view OptionsHeading = "Options:";
inline constexpr std::string_view ExampleDriveHeading = "The example drive:";

struct OptionSpec {
  Command command = Command::Main;
  std::string_view name;   // "--scale", or a short name of its own ("-o")
  std::string_view alias;  // a short second name ("-h"), or none
  std::string_view value;  // what --help calls its value ("N"); none for a flag
  // Each time it is given counts (every --drive); else a later one replaces an earlier.
  bool repeatable = false;
  // The heading of the part of --help that lists it ("Options:"), and its lines there.
  // An option listed with no lines of its own shares the line of the option before it
  // ("--help, --version"). Options under no heading are told of by their command's text.
  std::string_view heading;
  std::string_view help;
  // The command cannot do without it: its usage line shows it without brackets.
  bool required = false;
  CommandForm form = CommandForm::Both;
};

// Every option of every command, in the order --help lists them.
std::span<const OptionSpec> OptionTable();

struct CommandSpec {
  Command command = Command::Main;
  std::string_view name;      // "orbiplot picture"
  std::string_view operands;  // the positional names, as a usage line shows them; none
                              // when the command takes none
  // Those of the form of many files, after its options ("DATAFILE..."); none for a command
  // without that form.
  std::string_view manyOperands = {};
};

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

// The lines of --help for the options of `command` under `heading`: each option and its
// value from column 2, its lines from column 28 (on a line of their own below an option
// that reaches further).
std::string OptionLines(std::span<const OptionSpec> table, Command command,
                        std::string_view heading);

// "orbiplot picture IMAGE OUT.png [--scale N] [--aspect]": the command, its positional
// names, and each of its options other than --help in brackets. For the form of many files
// ("orbiplot plot --out-dir DIR --field FIELD [...] DATAFILE..."), its options first.
std::string UsageLine(Command command, CommandForm form = CommandForm::OneFile);
// "usage: " and the command's usage line, then the line of its form of many files where it
// has one, lined up under the first; each line ends with a line end.
std::string UsageLines(Command command);
bool HasManyFilesForm(Command command);
// Whether an option belongs to the form.
bool InForm(const OptionSpec& option, CommandForm form);

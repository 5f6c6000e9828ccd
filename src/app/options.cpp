/*
 * Reads an argument list into a ParsedArgs and lays out help and usage texts, both driven by the
 * same option table. Parsing walks the arguments once, matches options by command and name, and
 * stops at the first fault, which it records in the result instead of throwing. The texts follow
 * the order of the table's rows, so moving a row can change which options share a line. Parsed
 * options point into the table, which must therefore outlive the result.
 */
#include "app/options.h"

#include <algorithm>

namespace {

// The help lines of an option start in this column; a longer option stands on its own line.
constexpr std::size_t HelpColumn = 28;

const OptionSpec* FindOption(std::span<const OptionSpec> table, Command command,
                             std::string_view name) {
  for (const OptionSpec& option : table) {
    // An option without an alias can't be matched by accident: a typed name has at least its '-',
    // so it never equals the empty alias.
    if (option.command == command && (option.name == name || option.alias == name)) return &option;
  }
  return nullptr;
}

bool IsOption(const std::string& arg) {
  // A lone "-" counts as a name, while "-5" counts as an option.
  return arg.size() >= 2 && arg[0] == '-';
}

void Fail(ParsedArgs& parsed, ArgsFault fault, std::string error,
          const OptionSpec* option = nullptr) {
  parsed.fault = fault;
  parsed.faultOption = option;
  parsed.error = std::move(error);
}

// Takes the option at args[i] (and its value, moving i past it); false at a fault.
bool TakeOption(std::span<const OptionSpec> table, Command command,
                const std::vector<std::string>& args, std::size_t& i, ParsedArgs& parsed) {
  GivenOption given{nullptr, args[i], "", i};
  std::optional<std::string> inlineValue;
  // Only the first '=' splits: "--view=a=b" gives the value "a=b". "--scale=" gives an empty
  // value, which the optional keeps apart from no value at all, so the next argument isn't taken
  // for it.
  if (const std::size_t equals = given.typed.find('='); equals != std::string::npos) {
    inlineValue = given.typed.substr(equals + 1);
    given.typed.resize(equals);
  }
  given.option = FindOption(table, command, given.typed);
  if (!given.option) {
    Fail(parsed, ArgsFault::UnknownOption, "unknown option '" + given.typed + "'");
  } else if (given.option->value.empty() && inlineValue) {
    Fail(parsed, ArgsFault::TakesNoValue, "option " + given.typed + " takes no value",
         given.option);
  } else if (!given.option->value.empty() && !inlineValue && i + 1 >= args.size()) {
    Fail(parsed, ArgsFault::NeedsValue, "option " + given.typed + " needs a value",
         given.option);
  } else {
    // The next argument is taken whatever it looks like, even "--" or another option. The check
    // above has made sure that it exists, and the caller's own step then moves past it.
    if (!given.option->value.empty()) given.value = inlineValue ? *inlineValue : args[++i];
    // Only options found in the table get here, so the lookups in ParsedArgs can follow the
    // pointer without a null check.
    parsed.given.push_back(std::move(given));
    return true;
  }
  return false;
}

std::string Indent(std::size_t column) {
  return std::string(column, ' ');
}

// The words laid out as WrapText lays them; a word may hold blanks ("[FIELD ...]").
std::string WrapWords(const std::vector<std::string>& words, std::size_t start, std::size_t indent,
                      std::size_t width) {
  std::string text;
  std::size_t column = start;
  bool lineStarted = false;
  for (const std::string& word : words) {
    // The 1 is the blank before the word. With a width of 80 and 75 columns used, a word of four
    // letters still fits (80) and one of five moves down (81). A line's first word skips the test,
    // so an overlong word doesn't leave an empty line above it.
    if (lineStarted && column + 1 + word.size() > width) {
      text += '\n' + Indent(indent);
      column = indent;
      lineStarted = false;
    }
    if (lineStarted) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
    lineStarted = true;
  }
  return text + '\n';
}

std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t start = 0; start < text.size();) {
    // Without a further blank, find gives npos and min turns it into the end of the text. A run of
    // blanks gives empty pieces, which are dropped.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string Expand(std::string_view help, std::span<const HelpMark> marks) {
  std::string text(help);
  for (const HelpMark& mark : marks) {
    // A mark is replaced once, at its first place. Marks are applied in turn, so a later one can
    // also match text an earlier one put in.
    if (const std::size_t at = text.find(mark.mark); at != std::string::npos) {
      text.replace(at, mark.mark.size(), mark.text);
    }
  }
  return text;
}

// An option's lines in --help: its label (names and values), then its help.
std::string OptionEntry(const std::string& label, const std::string& help) {
  std::string text = "  " + label;
  // At least two blanks part label and help: a label of 24 characters reaches column 26 and fits,
  // one of 25 sends the help to the next line.
  if (text.size() + 2 <= HelpColumn) {
    text += Indent(HelpColumn - text.size());
  } else {
    text += '\n' + Indent(HelpColumn);
  }
  return text + WrapText(help, HelpColumn, HelpColumn);
}

// The name an option goes by in --help: its name, its alias, its value.
std::string Label(const OptionSpec& option) {
  std::string label(option.name);
  if (!option.alias.empty()) label += ", " + std::string(option.alias);
  if (!option.value.empty()) label += " " + std::string(option.value);
  return label;
}

// Whether the option shares the line of the one before it in the table.
bool SharesLine(std::span<const OptionSpec> table, std::size_t i) {
  return i > 0 && table[i].help.empty() && table[i - 1].command == table[i].command &&
         table[i - 1].heading == table[i].heading && table[i - 1].form == table[i].form;
}

}  // namespace

bool ParsedArgs::Has(std::string_view name) const {
  // Compares with the table's name, so a "-h" on the command line is found by asking for "--help",
  // not for the alias.
  return std::any_of(given.begin(), given.end(),
                     [&](const GivenOption& g) { return g.option->name == name; });
}

std::optional<std::string> ParsedArgs::Value(std::string_view name) const {
  for (auto it = given.rbegin(); it != given.rend(); ++it) {
    if (it->option->name == name) return it->value;
  }
  return std::nullopt;
}

std::vector<std::string> ParsedArgs::Values(std::string_view name) const {
  std::vector<std::string> values;
  for (const GivenOption& g : given) {
    if (g.option->name != name) continue;
    if (!g.option->repeatable) values.clear();
    values.push_back(g.value);
  }
  return values;
}

ParsedArgs ParseArgs(std::span<const OptionSpec> table, Command command, bool takesNames,
                     const std::vector<std::string>& args) {
  ParsedArgs parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Once options have ended, another "--" is an ordinary positional argument.
    if (!optionsEnded && args[i] == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && IsOption(args[i])) {
      if (!TakeOption(table, command, args, i, parsed)) break;
    } else if (takesNames) {
      parsed.names.push_back(args[i]);
    } else {
      Fail(parsed, ArgsFault::UnexpectedArgument, "unexpected argument '" + args[i] + "'");
      break;
    }
  }
  return parsed;
}

ParsedArgs ParseArgs(Command command, const std::vector<std::string>& args) {
  return ParseArgs(OptionTable(), command, !CommandOf(command).operands.empty(), args);
}

std::string OptionLines(std::span<const OptionSpec> table, Command command,
                        std::string_view heading, std::span<const HelpMark> marks) {
  std::string text;
  std::string label;
  std::string help;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const OptionSpec& option = table[i];
    if (option.command != command || option.heading != heading) continue;
    // An entry is held back until a row starts a new one, because rows that share its line still
    // lengthen the label. The help stays that of the first row.
    if (!label.empty() && SharesLine(table, i)) {
      label += ", " + Label(option);
      continue;
    }
    if (!label.empty()) text += OptionEntry(label, help);
    label = Label(option);
    help = Expand(option.help, marks);
  }
  if (!label.empty()) text += OptionEntry(label, help);
  return text;
}

std::string OptionsText(Command command, std::span<const HelpMark> marks) {
  std::vector<std::string_view> headings;
  for (const OptionSpec& option : OptionTable()) {
    if (option.command != command || option.heading.empty()) continue;
    if (std::find(headings.begin(), headings.end(), option.heading) == headings.end()) {
      headings.push_back(option.heading);
    }
  }
  std::string text;
  for (std::string_view heading : headings) {
    text +=
        std::string(heading) + "\n" + OptionLines(OptionTable(), command, heading, marks) + "\n";
  }
  return text;
}

bool HasManyFilesForm(Command command) {
  return !CommandOf(command).manyOperands.empty();
}

bool InForm(const OptionSpec& option, CommandForm form) {
  return option.form == CommandForm::Both || option.form == form;
}

namespace {

// The words of a usage line (UsageLine), an option in brackets one word.
std::vector<std::string> UsageWords(Command command, CommandForm form, bool brief) {
  const CommandSpec& spec = CommandOf(command);
  const bool many = form == CommandForm::ManyFiles;
  std::vector<std::string> words{std::string(spec.name)};
  if (!many && !spec.operands.empty()) words.emplace_back(spec.operands);
  const std::span<const OptionSpec> table = OptionTable();
  bool othersLeftOut = false;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const OptionSpec& option = table[i];
    if (option.command != command || !InForm(option, form)) continue;
    // Whether a row is shown depends on its leader, so a shared line is kept or left out whole.
    // That is why words.back() below is the leader's word.
    std::size_t leader = i;  // the option whose line it shares, or itself
    while (SharesLine(table, leader)) --leader;
    // --help, and what shares its line, is no part of a command line of work.
    if (table[leader].name == "--help") continue;
    // A brief line leaves out what the command can do without; the line of many files,
    // the options it shares with the one-file form.
    if (brief ? !table[leader].required : many && table[leader].form == CommandForm::Both) {
      othersLeftOut = true;
      continue;
    }
    std::string entry(option.name);
    if (!option.value.empty()) entry += " " + std::string(option.value);
    if (option.repeatable) entry += " ...";
    // Rows that share a line must agree on being required: here the leader has no brackets, while
    // the next branch takes its last character to be ']' and turns "[--grid]" into
    // "[--grid|--no-grid]".
    if (leader != i && option.required) {
      words.back() += "|" + entry;
    } else if (leader != i) {
      words.back().insert(words.back().size() - 1, "|" + entry);
    } else {
      words.push_back(option.required ? entry : "[" + entry + "]");
    }
  }
  if (othersLeftOut) words.emplace_back("[options]");
  if (many) words.emplace_back(spec.manyOperands);
  return words;
}

}  // namespace

std::string UsageLine(Command command, CommandForm form, bool brief) {
  std::string line;
  for (const std::string& word : UsageWords(command, form, brief)) {
    line += (line.empty() ? "" : " ") + word;
  }
  return line;
}

std::string UsageLines(Command command) {
  constexpr std::string_view Lead = "usage: ";
  // For "orbiplot picture" this is 7 + 16 + 1 = 24, the column where the first word after the name
  // starts.
  const std::size_t indent = Lead.size() + CommandOf(command).name.size() + 1;
  std::string lines =
      std::string(Lead) +
      WrapWords(UsageWords(command, CommandForm::OneFile, false), Lead.size(), indent, 80);
  if (HasManyFilesForm(command)) {
    lines += Indent(Lead.size()) +
             WrapWords(UsageWords(command, CommandForm::ManyFiles, false), Lead.size(), indent, 80);
  }
  return lines;
}

std::string WrapText(std::string_view text, std::size_t start, std::size_t indent,
                     std::size_t width) {
  return WrapWords(SplitAtBlanks(text), start, indent, width);
}

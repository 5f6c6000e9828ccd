#include "app/options.h"

#include <algorithm>

namespace {

// The help lines of an option start in this column; a longer option stands on its own line.
constexpr std::size_t HelpColumn = 28;

const OptionSpec* FindOption(std::span<const OptionSpec> table, Command command,
                             std::string_view name) {
  for (const OptionSpec& option : table) {
    if (option.command == command && (option.name == name || option.alias == name)) return &option;
  }
  return nullptr;
}

bool IsOption(const std::string& arg) {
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
    if (!given.option->value.empty()) given.value = inlineValue ? *inlineValue : args[++i];
    parsed.given.push_back(std::move(given));
    return true;
  }
  return false;
}

std::string Indent(std::size_t column) {
  return std::string(column, ' ');
}

// An option's lines in --help: its label (names and values), then its help lines.
std::string OptionEntry(const std::string& label, std::string_view help) {
  std::string text = "  " + label;
  if (text.size() + 2 <= HelpColumn) {
    text += Indent(HelpColumn - text.size());
  } else {
    text += '\n' + Indent(HelpColumn);
  }
  for (std::size_t start = 0;;) {
    const std::size_t end = help.find('\n', start);
    text += help.substr(start, end - start);
    text += '\n';
    if (end == std::string_view::npos) break;
    text += Indent(HelpColumn);
    start = end + 1;
  }
  return text;
}

}  // namespace

bool ParsedArgs::Has(std::string_view name) const {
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
                        std::string_view heading) {
  std::string text;
  std::string label;
  std::string_view help;
  for (const OptionSpec& option : table) {
    if (option.command != command || option.heading != heading) continue;
    std::string name(option.name);
    if (!option.value.empty()) name += " " + std::string(option.value);
    if (!label.empty() && option.help.empty()) {
      label += ", " + name;
      continue;
    }
    if (!label.empty()) text += OptionEntry(label, help);
    label = name;
    help = option.help;
  }
  if (!label.empty()) text += OptionEntry(label, help);
  return text;
}

bool HasManyFilesForm(Command command) {
  return !CommandOf(command).manyOperands.empty();
}

bool InForm(const OptionSpec& option, CommandForm form) {
  return option.form == CommandForm::Both || option.form == form;
}

std::string UsageLine(Command command, CommandForm form) {
  const CommandSpec& spec = CommandOf(command);
  const bool many = form == CommandForm::ManyFiles;
  std::string line(spec.name);
  if (!many && !spec.operands.empty()) line += " " + std::string(spec.operands);
  for (const OptionSpec& option : OptionTable()) {
    if (option.command != command || option.name == "--help" || !InForm(option, form)) continue;
    std::string entry(option.name);
    if (!option.value.empty()) entry += " " + std::string(option.value);
    if (option.repeatable) entry += " ...";
    line += option.required ? " " + entry : " [" + entry + "]";
  }
  if (many) line += " " + std::string(spec.manyOperands);
  return line;
}

std::string UsageLines(Command command) {
  std::string lines = "usage: " + UsageLine(command) + "\n";
  if (HasManyFilesForm(command)) {
    lines += "       " + UsageLine(command, CommandForm::ManyFiles) + "\n";
  }
  return lines;
}

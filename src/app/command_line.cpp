/*
 * Turns the argument list into a CommandLine or into one error text. ParseCommandLine lets
 * ParseArgs split the arguments, then passes each given option in order to ApplyOption, which
 * looks the name up in three tables: values to check, plain texts and flags. The checking
 * functions return false with the reason in `error`, and the first failure ends the parse.
 * HostMismatch runs last because it compares options with the chosen host, and --host may come
 * after them.
 */
#include "app/command_line.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "app/options.h"

namespace {

// Takes an option's value into the command line, checked; false with the reason in `error`.
using Apply = bool (*)(const std::string& value, CommandLine& options, std::string& error);

bool ApplyDrive(const std::string& value, CommandLine& options, std::string& error) {
  // The size is tested first so that value[1] exists. The shortest value let through has three
  // characters, such as "A=x".
  if (value.size() < 3 || value[1] != '=') {
    error = "bad drive mapping '" + value + "' (expected X=DIR or X=DIR,ro)";
    return false;
  }
  // toupper is undefined for negative values, which a plain char may hold, hence the cast. A small
  // letter is accepted: "c=/data" maps drive C.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  if (letter < 'A' || letter > 'H') {
    error = "bad drive letter in '" + value + "' (A to H)";
    return false;
  }
  std::string folder = value.substr(2);
  bool writeProtected = false;
  // "A=/data,ro" leaves "/data,ro" here; the last three characters match and the cut leaves
  // "/data". The match is exact, so ",RO" stays part of the folder name.
  if (folder.size() >= 3 && folder.compare(folder.size() - 3, 3, ",ro") == 0) {
    writeProtected = true;
    folder.resize(folder.size() - 3);
  }
  // Tested again after the cut: "A=,ro" is long enough for the first test but leaves no folder.
  if (folder.empty()) {
    error = "no folder in the drive mapping '" + value + "'";
    return false;
  }
  options.drives.push_back(DriveOption{letter, folder, writeProtected});
  return true;
}

// The value among `words`; false with `refusal` and the value when it is none of them.
template <typename Choice, std::size_t N>
bool Choose(const std::pair<const char*, Choice> (&words)[N], const std::string& value,
            Choice& choice, const std::string& refusal, std::string& error) {
  // The match is exact and case-sensitive. `choice` is written only on a match, so a refused value
  // leaves the caller's variable as it was.
  for (const auto& [word, meaning] : words) {
    if (value == word) {
      choice = meaning;
      return true;
    }
  }
  error = refusal;
  return false;
}

bool ApplyHost(const std::string& value, CommandLine& options, std::string& error) {
  static const std::pair<const char*, HostKind> Hosts[] = {{"terminal", HostKind::Terminal},
                                                            {"headless", HostKind::Headless},
                                                            {"window", HostKind::Window},
                                                            {"web", HostKind::Web}};
  return Choose(Hosts, value, options.host,
                "unknown host '" + value + "' (terminal, window, web or headless)", error);
}

// ADDRESS:PORT, the address numeric (IPv6 in brackets) or localhost, the port 0-65535.
bool ApplyListen(const std::string& value, CommandLine& options, std::string& error) {
  // Set before any check so that every early return below carries it; success has to clear it
  // again, since a non-empty error means a bad command line.
  error = "bad --listen '" + value + "' (expected ADDRESS:PORT, such as 127.0.0.1:8080)";
  // The last colon is the separator because an IPv6 address has colons of its own: "[::1]:8080"
  // splits into "[::1]" and "8080".
  const std::size_t colon = value.rfind(':');
  if (colon == std::string::npos) return false;
  std::string address = value.substr(0, colon);
  const std::string port = value.substr(colon + 1);
  // The order matters: stoi throws on empty or non-numeric text, and five digits at most (99999)
  // always fit an int. "65536" gets as far as the last test and is refused.
  if (port.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      std::stoi(port) > 65535) {
    return false;
  }
  const bool bracketed = address.size() >= 2 && address.front() == '[' && address.back() == ']';
  // inet_pton takes an IPv6 address without brackets, and it is stored that way too.
  if (bracketed) address = address.substr(1, address.size() - 2);
  unsigned char bytes[16];
  // The brackets decide the family, so "::1:8080" is refused: its address part "::1" is tried as
  // IPv4 only. `bytes` is just scratch space, large enough for either family.
  const bool v4 = !bracketed && inet_pton(AF_INET, address.c_str(), bytes) == 1;
  const bool v6 = bracketed && inet_pton(AF_INET6, address.c_str(), bytes) == 1;
  if (address == "localhost" && !bracketed) {
    // Replaced here so that the stored address is numeric, with no name left to look up.
    address = "127.0.0.1";
  } else if (!v4 && !v6) {
    return false;
  }
  options.listen = ListenOption{address, std::stoi(port)};
  error.clear();
  return true;
}

bool ApplyPixels(const std::string& value, CommandLine& options, std::string& error) {
  static const std::pair<const char*, PixelsMode> Modes[] = {{"auto", PixelsMode::Auto},
                                                             {"sixel", PixelsMode::Sixel},
                                                             {"kitty", PixelsMode::Kitty},
                                                             {"off", PixelsMode::Off}};
  // Choose needs a plain PixelsMode, while the option's field is an optional that must stay unset
  // unless --pixels was given.
  PixelsMode mode = PixelsMode::Auto;
  if (!Choose(Modes, value, mode, "unknown --pixels '" + value + "' (auto, sixel, kitty or off)",
              error)) {
    return false;
  }
  options.pixels = mode;
  return true;
}

// What each option of orbiplot does to the command line. --examples has become a --drive
// before the command line is read.
const std::pair<std::string_view, Apply> Checked[] = {{"--host", ApplyHost},
                                                       {"--drive", ApplyDrive},
                                                       {"--pixels", ApplyPixels},
                                                       {"--listen", ApplyListen}};
// Stored as given, with no check here. A repeated option overwrites the earlier value.
const std::pair<std::string_view, std::optional<std::string> CommandLine::*> Paths[] = {
    {"--program-dir", &CommandLine::programDir},
    {"--printer", &CommandLine::printer},
    {"--keys", &CommandLine::keys},
    {"--dump-dir", &CommandLine::dumpDir}};
const std::pair<std::string_view, bool CommandLine::*> Flags[] = {
    {"--integer-scale", &CommandLine::integerScale},
    {"--help", &CommandLine::help},
    {"--version", &CommandLine::version}};

bool ApplyOption(const GivenOption& given, CommandLine& options, std::string& error) {
  const std::string_view name = given.option->name;
  // An empty value is no value at all.
  if (!given.option->value.empty() && given.value.empty()) {
    error = "option " + given.typed + " needs a value";
    return false;
  }
  for (const auto& [option, apply] : Checked) {
    if (option == name) return apply(given.value, options, error);
  }
  for (const auto& [option, field] : Paths) {
    if (option == name) options.*field = given.value;
  }
  for (const auto& [option, field] : Flags) {
    if (option == name) options.*field = true;
  }
  return true;
}

// Options that belong to another host than the one chosen.
std::string HostMismatch(const CommandLine& options) {
  if (options.host == HostKind::Headless && !options.keys) {
    return "the headless host needs a key script (--keys FILE or --keys -)";
  }
  if (options.host != HostKind::Headless && options.keys) {
    return "--keys is for the headless host (add --host headless)";
  }
  if (options.host != HostKind::Headless && options.dumpDir) {
    return "--dump-dir is for the headless host (add --host headless)";
  }
  // Tests whether the option was given, not its value: even "--pixels auto" is refused for another
  // host.
  if (options.host != HostKind::Terminal && options.pixels) {
    return "--pixels is for the terminal host";
  }
  if (options.host != HostKind::Window && options.integerScale) {
    return "--integer-scale is for the window host (add --host window)";
  }
  if (options.host != HostKind::Web && options.listen) {
    return "--listen is for the web host (add --host web)";
  }
  return "";
}

}  // namespace

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineResult result;
  const ParsedArgs parsed = ParseArgs(Command::Main, args);
  // Each option is judged in its turn: a bad value before the first fault is told first.
  for (const GivenOption& given : parsed.given) {
    // On an error the options applied so far remain in the result, so `error` must be looked at
    // first.
    if (!ApplyOption(given, result.options, result.error)) return result;
  }
  if (parsed.fault != ArgsFault::None) {
    const bool seeHelp = parsed.fault == ArgsFault::UnknownOption ||
                         parsed.fault == ArgsFault::UnexpectedArgument;
    result.error = parsed.error + (seeHelp ? " (see --help)" : "");
    return result;
  }
  // Help and version need no usable host, so "--help --keys FILE" passes. Bad values have already
  // been refused above, even beside --help.
  if (!result.options.help && !result.options.version) result.error = HostMismatch(result.options);
  return result;
}

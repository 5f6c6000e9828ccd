// The command line of orbiplot: which host shows the PC, where its drives, program folder
// and printer spool are, and the key script and dump folder of the headless host.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class HostKind { Terminal, Headless, Window };

// How the terminal host shows the graphics screen: as the terminal's own pixels when it
// answers that it can (auto), in a given image protocol, or always as braille cells.
enum class PixelsMode { Auto, Sixel, Kitty, Off };

struct DriveOption {
  char letter = 'A';  // A-H
  std::string folder;
  bool writeProtected = false;
};

struct CommandLine {
  HostKind host = HostKind::Terminal;
  std::vector<DriveOption> drives;  // in the order given; a later one for a letter wins
  std::optional<std::string> programDir;
  std::optional<std::string> printer;
  std::optional<std::string> keys;  // a file, or "-" for standard input
  std::optional<std::string> dumpDir;
  std::optional<PixelsMode> pixels;  // the terminal host's --pixels
  bool integerScale = false;  // the window host shows whole multiples of the picture
  bool help = false;
  bool version = false;
};

struct CommandLineResult {
  CommandLine options;
  std::string error;  // empty when the command line is good
};

// The arguments after the program's name. Options take their value as the next argument
// or after '=' ("--drive=A=data").
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

// The user's data folder of the program: $XDG_DATA_HOME/orbiplot (an absolute
// XDG_DATA_HOME only), else ~/.local/share/orbiplot; empty without either.
std::string UserDataFolder(const char* xdgDataHome, const char* home);

// The printer spool used when --printer is not given: $XDG_DATA_HOME/orbiplot/printer.prn,
// or ~/.local/share/orbiplot/printer.prn (either argument may be null or empty).
std::string DefaultPrinterPath(const char* xdgDataHome, const char* home);

// The folder the program's own files (ortext.bin) are read from: the one given, else the
// executable's folder when it holds ortext.bin, else the installed data folder when that
// holds it, else the executable's folder all the same.
std::string ChooseProgramFolder(const std::optional<std::string>& given,
                                const std::string& executableFolder, const std::string& dataFolder);

// What --help prints.
std::string UsageText(const std::string& defaultPrinter);

// The command line of orbiplot: which host shows the PC, where its drives, program folder
// and printer spool are, and the key script and dump folder of the headless host.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal_pixels.h"

enum class HostKind { Terminal, Headless, Window };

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

// The arguments after the program's name, "--examples" already made a drive mapping
// (ExpandExamplesOption). orbiplot takes no positional arguments: one is refused, also
// after "--".
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

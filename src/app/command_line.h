// The command line of orbiplot: which host shows the PC, where its drives, program folder
// and printer spool are, the key script and dump folder of the headless host, and where
// the web host listens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal_pixels.h"

enum class HostKind { Terminal, Headless, Window, Web };

struct DriveOption {
  char letter = 'A';  // A-H
  std::string folder;
  bool writeProtected = false;
};

// Where the web host listens: a numeric address and a port (0: a free one).
struct ListenOption {
  std::string address = "127.0.0.1";
  int port = 0;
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
  std::optional<ListenOption> listen;  // the web host's --listen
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

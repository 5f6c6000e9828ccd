// What a run of orbiplot needs, read and checked from its command line before the PC
// starts: the options, the headless host's key script and dump folder, the printer spool;
// and the PC built from them.
#pragma once

#include <optional>
#include <string>

#include "app/command_line.h"
#include "hosts/key_script.h"

// The exit status of a bad command line, printer spool or key script.
inline constexpr int UsageError = 2;

struct RunSetup {
  std::string executableFolder;
  CommandLine options;
  keyscript::Script script;
  std::string scriptFolder;
  std::string dumpFolder;
  std::string printer;
  bool defaultPrinter = false;
};

// Reads the command line into `setup`. The exit status when the run ends here: after
// --help or --version (0), or a refusal said on standard error (UsageError); nothing when
// the run goes on.
std::optional<int> PrepareRun(int argc, char** argv, RunSetup& setup);

// Maps the drives, the program folder and the printer spool of the PC.
void BuildPc(const RunSetup& setup);

// Says "orbiplot: <message>" on standard error; UsageError.
int Refuse(const std::string& message);

// What orbiplot does besides running the PC: the picture and printout subcommands, the
// user's own copy of the example drive, and where an installed program finds its files.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Runs `orbiplot picture ...` or `orbiplot printout ...` and gives its exit status;
// nothing when the first argument names neither.
std::optional<int> RunFileCommand(int argc, char** argv);

// The part of --help that tells of --examples and of the two subcommands.
std::string FileCommandsUsageText();

// The folder of the program's installed files (ortext.bin, examples/): found beside the
// executable as the installation laid it out (bin/ and share/orbiplot/ under one
// prefix), else the folder the build was configured to install into.
std::string InstalledDataFolder(const std::string& executableFolder);

// The folder of the example drive to copy from: the installed one, or the source tree's
// for a program run from its build folder (the executable folder holds ortext.bin there).
// Empty when there is none.
std::string ExampleDriveSource(const std::string& executableFolder);

// The user's copy of the example drive: $XDG_DATA_HOME/orbiplot/drive, else
// ~/.local/share/orbiplot/drive (either argument may be null or empty). Empty without both.
std::string ExampleDriveCopyPath(const char* xdgDataHome, const char* home);

// Makes `copy` from the files of `source` unless it exists already (a copy once made is
// the user's and is never replaced). False with the reason in `error`.
bool MakeExampleDriveCopy(const std::string& source, const std::string& copy, std::string& error);

// Turns each "--examples" in the arguments into "--drive A=<the user's copy>" in its place
// (so a later --drive A= wins), making the copy on first use; the copy is not made for
// --help or --version. False with the reason in `error`.
bool ExpandExamplesOption(std::vector<std::string>& args, const std::string& executableFolder,
                          std::string& error);

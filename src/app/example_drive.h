// The user's own copy of the example drive, which --examples maps as drive A: made from
// the installed examples (or the source tree's, for a program run from its build folder)
// the first time, and the user's from then on.
#pragma once

#include <string>
#include <vector>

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

// Turns each --examples of orbiplot's arguments into "--drive A=<the user's copy>" in its
// place (so a later --drive A= wins), making the copy on first use (and saying where on
// standard error). The copy is not made
// for --help or --version, nor for arguments that are no good command line (which
// ParseCommandLine then tells of). False with the reason in `error`.
bool ExpandExamplesOption(std::vector<std::string>& args, const std::string& executableFolder,
                          std::string& error);

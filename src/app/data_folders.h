// Where orbiplot keeps the user's files and finds its own: the user's data folder (the
// default printer spool, the copy of the example drive) and the installed data folder.
#pragma once

#include <optional>
#include <string>

// The user's data folder of the program: $XDG_DATA_HOME/orbiplot (an absolute
// XDG_DATA_HOME only), else ~/.local/share/orbiplot; empty without either.
std::string UserDataFolder(const char* xdgDataHome, const char* home);

// The printer spool used when --printer is not given: $XDG_DATA_HOME/orbiplot/printer.prn,
// or ~/.local/share/orbiplot/printer.prn (either argument may be null or empty).
std::string DefaultPrinterPath(const char* xdgDataHome, const char* home);

// The folder of the program's installed files (ortext.bin, examples/): found beside the
// executable as the installation laid it out (bin/ and share/orbiplot/ under one
// prefix), else the folder the build was configured to install into.
std::string InstalledDataFolder(const std::string& executableFolder);

// The folder the program's own files (ortext.bin) are read from: the one given, else the
// executable's folder when it holds ortext.bin, else the installed data folder when that
// holds it, else the executable's folder all the same.
std::string ChooseProgramFolder(const std::optional<std::string>& given,
                                const std::string& executableFolder, const std::string& dataFolder);

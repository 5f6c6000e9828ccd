// The texts of --help.
#pragma once

#include <string>

#include "app/options.h"

// What orbiplot --help prints; `defaultPrinter` is the spool used without --printer.
std::string UsageText(const std::string& defaultPrinter);
// What `orbiplot COMMAND --help` prints for a subcommand.
std::string CommandHelp(Command command);

// The text of orbiplot --help.
#pragma once

#include <string>

// What --help prints; `defaultPrinter` is the spool used without --printer.
std::string UsageText(const std::string& defaultPrinter);

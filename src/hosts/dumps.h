// The screen dumps of the headless host: NAME.txt (the 25 rows as UTF-8 text), NAME.png
// (the 640 x 200 picture, 8-bit grey) and NAME.json (mode, cursor, bells, ended).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

// 25 lines of exactly 80 characters, each followed by a line end.
std::string TextDump(const ConsoleState& console);

std::string JsonDump(const ConsoleState& console, bool ended);

// Writes the three files into the folder. False, with the reason, when one fails.
bool WriteDumps(const std::string& folder, const std::string& name, const ConsoleState& console,
                bool ended, std::string& error);

/*
 * Renders one console state as text, JSON and a picture, and writes the three files under a common
 * stem. As they come from the same state, they agree with one another.
 */
#include "hosts/dumps.h"

#include "hosts/png_writer.h"
#include "platform/cp437.h"
#include "platform/picture.h"

std::string TextDump(const ConsoleState& console) {
  std::string out;
  for (int row = 0; row < TextRows; ++row) {
    // Row r starts at cell r * TextColumns, so row 2 starts at cell 160. A line may take more
    // bytes than characters in UTF-8.
    out += Cp437ToUtf8(console.cells.data() + row * TextColumns, TextColumns);
    out += '\n';
  }
  return out;
}

std::string JsonDump(const ConsoleState& console, bool ended) {
  const char* mode = console.mode == ScreenMode::Graphics ? "graphics" : "text";
  // Only fixed words and numbers are put in, so nothing needs escaping.
  return std::string("{\"mode\": \"") + mode +
         "\", \"cursor\": {\"row\": " + std::to_string(console.cursor.row) +
         ", \"column\": " + std::to_string(console.cursor.column) +
         ", \"visible\": " + (console.cursor.visible ? "true" : "false") +
         "}, \"bells\": " + std::to_string(console.bells) +
         ", \"ended\": " + (ended ? "true" : "false") + "}\n";
}

bool WriteDumps(const std::string& folder, const std::string& name, const ConsoleState& console,
                bool ended, std::string& error) {
  // Without the "." an empty folder would give "/name", in the root directory.
  const std::string stem = (folder.empty() ? std::string(".") : folder) + "/" + name;
  const std::string text = TextDump(console);
  const std::string json = JsonDump(console, ended);
  // The chain stops at the first failure, leaving the files already written in place.
  return WriteFileBytes(stem + ".txt", std::vector<std::uint8_t>(text.begin(), text.end()),
                        error) &&
         WriteFileBytes(stem + ".png",
                        EncodeTwoLevelPng(ScreenBits(console), ScreenWidth, ScreenHeight),
                        error) &&
         WriteFileBytes(stem + ".json", std::vector<std::uint8_t>(json.begin(), json.end()), error);
}

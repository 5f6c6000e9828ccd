/*
 * Renders one console state as text, a picture and JSON, and writes them as three files with a
 * common stem. WriteDumps builds all three in memory before it opens a file, then writes them in
 * turn; the first failure ends the run, and files already written stay.
 */
#include "hosts/dumps.h"

#include <utility>

#include "hosts/output_file.h"
#include "hosts/png_writer.h"
#include "platform/cp437.h"
#include "platform/picture.h"

std::string TextDump(const ConsoleState& console) {
  std::string out;
  for (int row = 0; row < TextRows; ++row) {
    // Cells lie row after row without separators: at 80 columns, row 2 starts at cell 160.
    out += Cp437ToUtf8(console.cells.data() + row * TextColumns, TextColumns);
    out += '\n';
  }
  return out;
}

std::string JsonDump(const ConsoleState& console, bool ended) {
  const char* mode = console.mode == ScreenMode::Graphics ? "graphics" : "text";
  return std::string("{\"mode\": \"") + mode +
         "\", \"cursor\": {\"row\": " + std::to_string(console.cursor.row) +
         ", \"column\": " + std::to_string(console.cursor.column) +
         ", \"visible\": " + (console.cursor.visible ? "true" : "false") +
         "}, \"bells\": " + std::to_string(console.bells) +
         ", \"ended\": " + (ended ? "true" : "false") + "}\n";
}

bool WriteDumps(const std::string& folder, const std::string& name, const ConsoleState& console,
                bool ended, std::string& error) {
  // Without the dot an empty folder would give "/name", a file in the root directory.
  const std::string stem = (folder.empty() ? std::string(".") : folder) + "/" + name;
  const std::string text = TextDump(console);
  const std::vector<std::uint8_t> png =
      EncodeTwoLevelPng(ScreenBits(console), ScreenWidth, ScreenHeight);
  const std::string json = JsonDump(console, ended);
  // The views point into text, png and json, which must outlive the loop.
  const std::pair<std::string, std::string_view> files[] = {
      {stem + ".txt", text},
      {stem + ".png", {reinterpret_cast<const char*>(png.data()), png.size()}},
      {stem + ".json", json},
  };
  for (const auto& [path, bytes] : files) {
    // Test output: whole or absent, never flushed to the disk on its own.
    if (!WriteOutputFile(path, bytes, error, OutputDurability::WholeOnly)) {
      error = path + ": " + error;
      return false;
    }
  }
  return true;
}

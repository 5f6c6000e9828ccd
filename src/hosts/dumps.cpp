#include "hosts/dumps.h"

#include "hosts/cp437.h"
#include "hosts/png_writer.h"

std::string TextDump(const ConsoleState& console) {
  std::string out;
  for (int row = 0; row < TextRows; ++row) {
    out += Cp437ToUtf8(console.cells.data() + row * TextColumns, TextColumns);
    out += '\n';
  }
  return out;
}

std::vector<std::uint8_t> PictureDump(const ConsoleState& console) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ScreenWidth) * ScreenHeight, 0);
  // Eight pixels a byte, the highest bit leftmost: a display memory byte in graphics mode,
  // a row of a cell's glyph in text mode.
  std::uint8_t* out = pixels.data();
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; x += 8) {
      std::uint8_t byte;
      if (console.mode == ScreenMode::Graphics) {
        byte = console.display[static_cast<std::size_t>(ScreenImageOffset(x, y))];
      } else {
        const int code = console.cells[static_cast<std::size_t>((y / 8) * TextColumns + x / 8)];
        byte = Glyph(code)[static_cast<std::size_t>(y % 8)];
      }
      for (int bit = 7; bit >= 0; --bit) *out++ = (byte >> bit) & 1 ? 255 : 0;
    }
  }
  return pixels;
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
  const std::string stem = (folder.empty() ? std::string(".") : folder) + "/" + name;
  const std::string text = TextDump(console);
  const std::string json = JsonDump(console, ended);
  return WriteFileBytes(stem + ".txt", std::vector<std::uint8_t>(text.begin(), text.end()),
                        error) &&
         WriteFileBytes(stem + ".png",
                        EncodeGreyPng(PictureDump(console), ScreenWidth, ScreenHeight), error) &&
         WriteFileBytes(stem + ".json", std::vector<std::uint8_t>(json.begin(), json.end()), error);
}

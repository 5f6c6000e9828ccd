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
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      bool lit;
      if (console.mode == ScreenMode::Graphics) {
        const std::uint8_t byte =
            console.display[static_cast<std::size_t>(ScreenImageOffset(x, y))];
        lit = (byte >> (7 - x % 8)) & 1;
      } else {
        const int code = console.cells[static_cast<std::size_t>((y / 8) * TextColumns + x / 8)];
        lit = (Glyph(code)[static_cast<std::size_t>(y % 8)] >> (7 - x % 8)) & 1;
      }
      if (lit)
        pixels[static_cast<std::size_t>(y) * ScreenWidth + static_cast<std::size_t>(x)] = 255;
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

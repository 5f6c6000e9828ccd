#include "hosts/dumps.h"

#include <algorithm>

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

std::vector<std::uint8_t> PictureBits(const ConsoleState& console) {
  constexpr int RowBytes = ScreenWidth / 8;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(RowBytes) * ScreenHeight);
  std::uint8_t* out = bits.data();
  for (int y = 0; y < ScreenHeight; ++y) {
    if (console.mode == ScreenMode::Graphics) {
      // A row of display memory is the row of the picture, eight pixels a byte.
      const std::uint8_t* row = console.display.data() + ScreenImageOffset(0, y);
      out = std::copy(row, row + RowBytes, out);
    } else {
      for (int column = 0; column < TextColumns; ++column) {
        const int code = console.cells[static_cast<std::size_t>((y / 8) * TextColumns + column)];
        *out++ = Glyph(code)[static_cast<std::size_t>(y % 8)];
      }
    }
  }
  return bits;
}

std::vector<std::uint8_t> PictureDump(const ConsoleState& console) {
  const std::vector<std::uint8_t> bits = PictureBits(console);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
  std::uint8_t* out = pixels.data();
  for (std::uint8_t byte : bits) {
    for (int bit = 7; bit >= 0; --bit) *out++ = (byte >> bit) & 1 ? 255 : 0;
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
                        EncodeTwoLevelPng(PictureBits(console), ScreenWidth, ScreenHeight),
                        error) &&
         WriteFileBytes(stem + ".json", std::vector<std::uint8_t>(json.begin(), json.end()), error);
}

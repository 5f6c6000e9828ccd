/*
 * Builds the screen and status messages for the web page and puts the font into its script. Each
 * function makes a new string from its arguments and keeps no state between calls.
 */
#include "hosts/web_frames.h"

#include <algorithm>

#include "platform/picture.h"

namespace {

constexpr std::string_view FontMark = "@FONT@";

}  // namespace

std::string ScreenMessage(const ConsoleState& console) {
  if (console.mode == ScreenMode::Graphics) {
    const std::vector<std::uint8_t> bits = DisplayBits(console.display);
    std::string message(1, GraphicsScreenMark);
    message.append(bits.begin(), bits.end());
    return message;
  }
  std::string message(1, TextScreenMark);
  message.append(console.cells.begin(), console.cells.end());
  const CursorState& cursor = console.cursor;
  // The page gets scan lines within 0-7 whatever the console holds: 12 is sent as 7.
  for (int value : {cursor.row, cursor.column, cursor.visible ? 1 : 0,
                    std::clamp(cursor.startLine, 0, 7), std::clamp(cursor.endLine, 0, 7)}) {
    message += static_cast<char>(value);
  }
  return message;
}

std::string StatusMessage(bool scrollLock) {
  return std::string(R"({"type":"status","scrollLock":)") + (scrollLock ? "true" : "false") + "}";
}

std::string ScriptWithFont(std::string_view script) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string font;
  for (int code = 0; code < 256; ++code) {
    for (std::uint8_t row : Glyph(code)) {
      // The high digit goes first, so a row of 0x3C becomes "3c".
      font += Hex[row >> 4];
      font += Hex[row & 15];
    }
  }
  std::string text(script);
  const std::size_t at = text.find(FontMark);
  // Only the first mark is replaced; a script without one is returned as it came.
  if (at != std::string::npos) text.replace(at, FontMark.size(), font);
  return text;
}

// The PC's screen: 80 x 25 text cells with a cursor, and the 640 x 200 two-colour
// graphics screen whose display memory is the ScreenImage byte layout itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

inline constexpr int TextRows = 25;
inline constexpr int TextColumns = 80;
inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 200;
inline constexpr int ScreenImageSize = 16384;

// Pixel (x, y) is bit 7 - (x mod 8) of byte 8192 * (y mod 2) + 80 * (y div 2) + (x div 8).
using ScreenImage = std::array<std::uint8_t, ScreenImageSize>;
// (x, y) is a pixel on the screen, never negative, so shifts do for the divisions.
constexpr int ScreenImageOffset(int x, int y) {
  return 8192 * (y & 1) + 80 * (y >> 1) + (x >> 3);
}
// The 8 rows of the text cell at (row, column), counted from 1, of a display memory, the
// leftmost pixel of each in bit 7.
inline std::array<std::uint8_t, 8> CellPixels(const ScreenImage& display, int row, int column) {
  std::array<std::uint8_t, 8> rows{};
  const int x = 8 * (column - 1);
  for (int r = 0; r < 8; ++r) {
    const int y = 8 * (row - 1) + r;
    rows[static_cast<std::size_t>(r)] = display[static_cast<std::size_t>(ScreenImageOffset(x, y))];
  }
  return rows;
}

enum class ScreenMode { Text, Graphics };

struct CursorState {
  int row = 1;     // 1..25
  int column = 1;  // 1..80
  bool visible = false;
  int startLine = 6;  // scan lines of the 8-line cell
  int endLine = 7;
};

// What a host shows. Cells hold CP437 codes 0-255. In graphics mode `cells` is the shadow
// of the characters the program put on the graphics screen (printed text, the characters
// of label mode on the cell grid, the text of a picture read from a file), each while its
// cell still shows it; blank elsewhere, however the pixels look.
struct ConsoleState {
  ScreenMode mode = ScreenMode::Text;
  std::array<std::uint8_t, TextRows * TextColumns> cells{};
  CursorState cursor;
  ScreenImage display{};
  std::uint64_t version = 0;  // grows at every change a host might show
  std::uint64_t bells = 0;    // bells sounded since start
};
const ConsoleState& Console();
// Back to the state at start (tests, and the start of a run).
void ResetConsole();

// ---- Text screen ----
void SetTextMode();      // 80 x 25 text, screen cleared
void SetGraphicsMode();  // 640 x 200 two colours, screen cleared
void ClearScreen();      // every cell blank, cursor to row 1, column 1
void KeyDisplayOff();    // the console's own key-label line (never shown on this PC)
// A column beyond 80 (or a row outside 1..25) raises error 5.
void SetCursor(int row, int column);
void SetCursor(int row, int column, bool visible);
void SetCursor(int row, int column, bool visible, int startLine, int endLine);
// Writes the characters at the cursor, which follows. Character 7 only sounds the bell.
// Passing column 80 goes on at column 1 of the next row; row 25 never scrolls.
void PrintText(std::string_view text, bool lineEnd = false);
void PrintNumber(float x, bool lineEnd = false);  // NumberForm of x and one blank
int ReadScreenChar(int row, int column);
int CursorRow();
int CursorColumn();
bool CursorVisible();
void SoundBell();  // the same as printing character 7

// ---- Graphics ----
struct Pixel {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(Pixel, Pixel) = default;
};
// Ends included, coordinates clamped to the screen; colour 0 clears, odd sets, 4+ raises 5.
// A check point follows every line.
void DrawLine(int x1, int y1, int x2, int y2, int colour);
void DrawLineRelative(int dx, int dy, int colour);
Pixel LastPixel();
bool PixelAt(int x, int y);

// 16-bit width, 16-bit height (little-endian), then each row in ceil(width / 8) bytes,
// leftmost pixel in bit 7.
using ImageBlock = std::vector<std::uint8_t>;
enum class PutAction { Copy, CopyInverted };
ImageBlock GetImage(int x1, int y1, int x2, int y2);
void PutImage(int x, int y, const ImageBlock& block, PutAction action);  // 5 when it does not fit
// The same, for a block that draws the character `code`: where the block fills one text
// cell exactly, that cell reads as the character while it shows these pixels.
void PutImage(int x, int y, const ImageBlock& block, PutAction action, int code);
std::uint8_t ReadImageByte(int offset);
// The whole display memory, for the program's own copies (save, load, label mode, print).
const ScreenImage& DisplayMemory();
// Cells that still show what the program put there read as those characters.
void SetDisplayMemory(const ScreenImage& image);
// A picture from a file, whose text the program never printed: besides, a cell that
// shows a printable character other than '-' and '_' reads as that character.
void ShowPicture(const ScreenImage& image);

// ---- Screen image files ----
// 253, segment, offset, length n (little-endian 16-bit), n data bytes, 26.
// A name without an extension gets "BAS".
void SaveImage(std::string_view name, OperationSite site);  // the whole display memory
void SaveImage(std::string_view name, const ScreenImage& image, OperationSite site);
// The whole display memory, unless the host will not let the drive be changed (mapped
// read-only, a read-only folder, a folder under the name): then nothing is written, no
// error is raised, and the answer is false. Every other failure is raised as by SaveImage.
bool SaveImageWhereWritable(std::string_view name, OperationSite site);
void LoadImage(std::string_view name, OperationSite site);  // back onto the screen
// Into a buffer of the program at an offset: at most buffer.size() - offset bytes are
// placed; bytes the file does not supply are left as they were.
void LoadImage(std::string_view name, std::uint8_t* buffer, std::size_t size, std::size_t offset,
               OperationSite site);

// ---- Font ----
// The 8 x 8 glyph of a CP437 code: 8 rows from the top, leftmost pixel in bit 7.
const std::array<std::uint8_t, 8>& Glyph(int code);

// The PC's screen: text cells with a cursor, and the graphics display memory with its
// lines and image blocks. Text printed in graphics mode is drawn with the 8 x 8 font into
// display memory; the cells then hold a shadow of the characters the program put there,
// each for as long as its cell still shows it.
#include "platform/console.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "platform/font_table.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/numbers.h"

namespace {

constexpr std::uint8_t Blank = 32;
// Where the graphics pen stands after a mode switch or a clear: the middle of the screen.
constexpr Pixel PenHome{ScreenWidth / 2, ScreenHeight / 2};

constexpr ConsoleState BlankScreen() {
  ConsoleState state;
  state.cells.fill(Blank);
  return state;
}

// Set before the program runs, so that no page of it is touched before it is used.
constinit ConsoleState Screen = BlankScreen();
Pixel Pen = PenHome;
// Whether the display memory and the cells' marks (below) are all zero: a clear leaves
// what is clear already as it is, for a run clears the screen some thirty times, and most
// of those clears find the display memory untouched since the last one.
bool DisplayClear = true;
bool MarksClear = true;
bool ClearedMarksClear = true;

void Changed() {
  ++Screen.version;
}

std::size_t CellIndex(int row, int column) {
  return static_cast<std::size_t>((row - 1) * TextColumns + (column - 1));
}

bool Graphics() {
  return Screen.mode == ScreenMode::Graphics;
}

bool GetPixel(int x, int y) {
  return (Screen.display[static_cast<std::size_t>(ScreenImageOffset(x, y))] >> (7 - (x & 7))) & 1;
}

// Returns whether the pixel changed.
bool PutPixel(int x, int y, bool lit) {
  std::uint8_t& byte = Screen.display[static_cast<std::size_t>(ScreenImageOffset(x, y))];
  const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
  const std::uint8_t before = byte;
  byte = lit ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
  const bool changed = byte != before;
  if (changed) DisplayClear = false;
  return changed;
}

using CellRows = std::array<std::uint8_t, 8>;

std::uint64_t PackRows(const CellRows& rows) {
  std::uint64_t packed = 0;
  for (std::uint8_t row : rows) packed = (packed << 8) | row;
  return packed;
}

// What the program put into each cell of the graphics screen (printed text, a character
// of label mode, the text recognised in a picture read from a file): the character and
// the pixels it was put with. The cell reads as that character while it still shows those
// pixels; a line drawn through it or the label cursor over it hides it, and putting the
// same pixels back shows it again.
// The code is read only while the rows are not empty, so a mark with none is all zero: the
// marks start in zeroed memory and are cleared as bytes (a blank code put them into the
// program's data, and the compiler cleared them mark by mark, a tenth of a short run).
struct CellMark {
  std::uint8_t code = 0;
  CellRows rows{};
};
using CellMarks = std::array<CellMark, TextRows * TextColumns>;
static_assert(std::is_trivially_copyable_v<CellMark>);
void ClearMarks(CellMarks& marks) {
  std::memset(static_cast<void*>(marks.data()), 0, sizeof marks);
}
CellMarks Marks;
// The character each cell last showed before the graphics screen was cleared (nothing
// after a change of mode): a picture read back after a clear, such as a plot read back
// from the file it was just saved to, shows the text the program had put into it.
CellMarks ClearedMarks;

// The characters recognised in a picture whose text the program never printed: the
// printable ones, but not '-' and '_', which a tick or a grid line can form by chance.
const std::unordered_map<std::uint64_t, std::uint8_t>& GlyphLookup() {
  static const auto lookup = [] {
    std::unordered_map<std::uint64_t, std::uint8_t> map;
    for (int code = 126; code >= 33; --code) {
      if (code != '-' && code != '_')
        map[PackRows(FontTable[code])] = static_cast<std::uint8_t>(code);
    }
    return map;
  }();
  return lookup;
}

CellRows CellPixels(int row, int column) {
  return ::CellPixels(Screen.display, row, column);
}

// After a graphics change the shadow of a cell holds the character put there while the
// cell still shows it, else a blank. An empty cell reads as a blank, whatever was put.
void RereadCell(int row, int column) {
  const std::size_t cell = CellIndex(row, column);
  const CellMark& mark = Marks[cell];
  const bool shown = mark.rows != CellRows{} && CellPixels(row, column) == mark.rows;
  Screen.cells[cell] = shown ? mark.code : Blank;
}

// The cell counted from 0, row by row.
void RereadCellIndex(int cell) {
  if (Graphics()) RereadCell(cell / TextColumns + 1, cell % TextColumns + 1);
}

void RereadAllCells() {
  if (!Graphics()) return;
  for (int row = 1; row <= TextRows; ++row)
    for (int column = 1; column <= TextColumns; ++column) RereadCell(row, column);
}

// Before a clear: what each cell shows as a character becomes what it last showed.
void KeepShownMarks() {
  for (std::size_t cell = 0; cell < Marks.size(); ++cell) {
    if (Screen.cells[cell] == Blank) continue;
    ClearedMarks[cell] = Marks[cell];
    ClearedMarksClear = false;
  }
}

// A picture from outside: a cell that does not show what was put there shows what had
// been put there before the last clear, or one of the recognised characters.
void RecogniseAllCells() {
  const auto& lookup = GlyphLookup();
  MarksClear = false;
  for (int row = 1; row <= TextRows; ++row) {
    for (int column = 1; column <= TextColumns; ++column) {
      const std::size_t cell = CellIndex(row, column);
      const CellRows rows = CellPixels(row, column);
      if (rows != Marks[cell].rows && rows != CellRows{}) {
        if (ClearedMarks[cell].rows == rows) {
          Marks[cell] = ClearedMarks[cell];
        } else if (const auto found = lookup.find(PackRows(rows)); found != lookup.end()) {
          Marks[cell] = CellMark{found->second, rows};
        }
      }
      RereadCell(row, column);
    }
  }
}

void DrawGlyphInCell(int row, int column, std::uint8_t code) {
  const auto& glyph = FontTable[code];
  for (int i = 0; i < 8; ++i) {
    const int y = 8 * (row - 1) + i;
    Screen.display[static_cast<std::size_t>(ScreenImageOffset(8 * (column - 1), y))] =
        glyph[static_cast<std::size_t>(i)];
  }
  Marks[CellIndex(row, column)] = CellMark{code, glyph};
  DisplayClear = false;
  MarksClear = false;
}

void NextRow() {
  Screen.cursor.column = 1;
  if (Screen.cursor.row < TextRows) ++Screen.cursor.row;
}

void ClearEverything() {
  Screen.cells.fill(Blank);
  if (!MarksClear) ClearMarks(Marks);
  if (!DisplayClear) Screen.display.fill(0);
  MarksClear = true;
  DisplayClear = true;
  Screen.cursor.row = 1;
  Screen.cursor.column = 1;
  Pen = PenHome;
  Changed();
}

void ForgetClearedMarks() {
  if (!ClearedMarksClear) ClearMarks(ClearedMarks);
  ClearedMarksClear = true;
}

void SetMode(ScreenMode mode) {
  Screen.mode = mode;
  ForgetClearedMarks();
  ClearEverything();
}

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}
// The end is clamped anyway, so a far-off distance only needs to stay far off.
int OffsetFrom(int start, int distance) {
  const long long end = static_cast<long long>(start) + distance;
  return static_cast<int>(std::clamp(end, -1000000LL, 1000000LL));
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

int ReadWord(const ImageBlock& block, std::size_t at) {
  return block[at] | (block[at + 1] << 8);
}

void WriteWord(ImageBlock& block, int value) {
  block.push_back(static_cast<std::uint8_t>(value & 0xFF));
  block.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

bool OnScreen(int x, int y) {
  return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

}  // namespace

const ConsoleState& Console() {
  return Screen;
}

void ResetConsole() {
  const std::uint64_t version = Screen.version;
  Screen = ConsoleState{};
  Screen.version = version;
  MarksClear = false;
  ClearedMarksClear = false;
  ForgetClearedMarks();
  ClearEverything();
}

// ---- Text screen ----

void SetTextMode() {
  SetMode(ScreenMode::Text);
}
void SetGraphicsMode() {
  SetMode(ScreenMode::Graphics);
}
void ClearScreen() {
  if (Graphics()) KeepShownMarks();
  ClearEverything();
}
void KeyDisplayOff() {}

void SetCursor(int row, int column) {
  SetCursor(row, column, Screen.cursor.visible, Screen.cursor.startLine, Screen.cursor.endLine);
}

void SetCursor(int row, int column, bool visible) {
  SetCursor(row, column, visible, Screen.cursor.startLine, Screen.cursor.endLine);
}

void SetCursor(int row, int column, bool visible, int startLine, int endLine) {
  const bool inRange = row >= 1 && row <= TextRows && column >= 1 && column <= TextColumns &&
                       startLine >= 0 && startLine <= 31 && endLine >= 0 && endLine <= 31;
  if (!inRange) {
    // Retrying cannot make the arguments valid: a handler that returns leaves the cursor.
    RaiseError(ErrorCode::IllegalFunctionCall, console_site::SetCursor);
    return;
  }
  Screen.cursor = CursorState{row, column, visible, startLine, endLine};
  Changed();
}

void SoundBell() {
  ++Screen.bells;
  if (Host* host = CurrentHost()) host->Bell();
}

void PrintText(std::string_view text, bool lineEnd) {
  // The characters go in as stretches that end at the row's end or at a bell.
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == 7) {
      SoundBell();
      ++i;
      continue;
    }
    CursorState& cursor = Screen.cursor;
    const std::size_t room = static_cast<std::size_t>(TextColumns - cursor.column + 1);
    // One pass both copies the stretch and finds where it ends; the texts are short, and
    // nothing past the row's end is looked at.
    const std::size_t last = std::min(text.size(), i + room);
    auto cell = Screen.cells.begin() + static_cast<std::ptrdiff_t>(CellIndex(cursor.row, cursor.column));
    std::size_t end = i;
    for (; end < last && text[end] != '\a'; ++end) *cell++ = static_cast<std::uint8_t>(text[end]);
    const std::size_t count = end - i;
    if (Graphics()) {
      for (std::size_t k = 0; k < count; ++k) {
        DrawGlyphInCell(cursor.row, cursor.column + static_cast<int>(k),
                        static_cast<std::uint8_t>(text[i + k]));
      }
    }
    if (count == room) {
      NextRow();
    } else {
      cursor.column += static_cast<int>(count);
    }
    i = end;
  }
  if (lineEnd) NextRow();
  Changed();
}

void PrintNumber(float x, bool lineEnd) {
  NumberChars form = FormatNumber(x);  // room for the blank after it
  form.chars[form.size++] = ' ';
  PrintText(form.View(), lineEnd);
}

int ReadScreenChar(int row, int column) {
  if (row < 1 || row > TextRows || column < 1 || column > TextColumns) {
    RaiseError(ErrorCode::IllegalFunctionCall, console_site::ReadScreenChar);
    return Blank;
  }
  return Screen.cells[CellIndex(row, column)];
}

int CursorRow() {
  return Screen.cursor.row;
}
int CursorColumn() {
  return Screen.cursor.column;
}
bool CursorVisible() {
  return Screen.cursor.visible;
}

// ---- Graphics ----

void DrawLine(int x1, int y1, int x2, int y2, int colour) {
  if (colour < 0 || colour > 3) {
    RaiseError(ErrorCode::IllegalFunctionCall, console_site::DrawLine);
    return;
  }
  x1 = Clamp(x1, 0, ScreenWidth - 1);
  x2 = Clamp(x2, 0, ScreenWidth - 1);
  y1 = Clamp(y1, 0, ScreenHeight - 1);
  y2 = Clamp(y2, 0, ScreenHeight - 1);
  const bool lit = (colour & 1) != 0;
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int stepX = Sign(x2 - x1);
  const int stepY = Sign(y2 - y1);
  // The y axis is the long one when both distances are equal.
  const bool yLong = dy >= dx;
  const int longDistance = yLong ? dy : dx;
  const int shortDistance = yLong ? dx : dy;
  int term = longDistance / 2;
  int x = x1;
  int y = y1;
  bool changed = false;
  // The shadow of a changed cell is read again once the line has left it: the line's
  // cells come one after another, and none is entered twice.
  int changedCell = -1;
  // One step along the long axis, and one along the short axis.
  const int longX = yLong ? 0 : stepX;
  const int longY = yLong ? stepY : 0;
  const int shortX = yLong ? stepX : 0;
  const int shortY = yLong ? 0 : stepY;
  for (int i = 0; i <= longDistance; ++i) {
    if (PutPixel(x, y, lit)) {
      changed = true;
      const int cell = (y >> 3) * TextColumns + (x >> 3);  // x and y are never negative
      if (cell != changedCell && changedCell >= 0) RereadCellIndex(changedCell);
      changedCell = cell;
    }
    term += shortDistance;
    if (term >= longDistance) {
      term -= longDistance;
      x += shortX;
      y += shortY;
    }
    x += longX;
    y += longY;
  }
  if (changedCell >= 0) RereadCellIndex(changedCell);
  Pen = Pixel{x2, y2};
  if (changed) Changed();
  CheckPoint();
}

void DrawLineRelative(int dx, int dy, int colour) {
  DrawLine(Pen.x, Pen.y, OffsetFrom(Pen.x, dx), OffsetFrom(Pen.y, dy), colour);
}

Pixel LastPixel() {
  return Pen;
}

bool PixelAt(int x, int y) {
  return OnScreen(x, y) && GetPixel(x, y);
}

ImageBlock GetImage(int x1, int y1, int x2, int y2) {
  if (!OnScreen(x1, y1) || !OnScreen(x2, y2)) {
    RaiseError(ErrorCode::IllegalFunctionCall, console_site::GetImage);
    return ImageBlock{0, 0, 0, 0};
  }
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int width = std::abs(x2 - x1) + 1;
  const int height = std::abs(y2 - y1) + 1;
  const int rowBytes = (width + 7) / 8;
  ImageBlock block;
  block.reserve(4 + static_cast<std::size_t>(rowBytes * height));
  WriteWord(block, width);
  WriteWord(block, height);
  for (int r = 0; r < height; ++r) {
    for (int b = 0; b < rowBytes; ++b) {
      std::uint8_t byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int c = 8 * b + bit;
        if (c < width && GetPixel(left + c, top + r))
          byte |= static_cast<std::uint8_t>(0x80 >> bit);
      }
      block.push_back(byte);
    }
  }
  return block;
}

void PutImage(int x, int y, const ImageBlock& block, PutAction action) {
  PutImage(x, y, block, action, -1);
}

void PutImage(int x, int y, const ImageBlock& block, PutAction action, int code) {
  const bool hasHeader = block.size() >= 4;
  const int width = hasHeader ? ReadWord(block, 0) : 0;
  const int height = hasHeader ? ReadWord(block, 2) : 0;
  const int rowBytes = (width + 7) / 8;
  const bool complete = hasHeader && block.size() >= 4 + static_cast<std::size_t>(rowBytes) *
                                                             static_cast<std::size_t>(height);
  const bool fits = x >= 0 && y >= 0 && x <= ScreenWidth - width && y <= ScreenHeight - height;
  if (!complete || !fits) {
    RaiseError(ErrorCode::IllegalFunctionCall, console_site::PutImage);
    return;
  }
  const std::uint8_t invert = action == PutAction::CopyInverted ? 1 : 0;
  bool changed = false;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const std::uint8_t byte = block[4 + static_cast<std::size_t>(r * rowBytes + c / 8)];
      const bool lit = (((byte >> (7 - c % 8)) & 1) ^ invert) != 0;
      changed = PutPixel(x + c, y + r, lit) || changed;
    }
  }
  const bool oneCell = width == 8 && height == 8 && x % 8 == 0 && y % 8 == 0;
  if (code >= 0 && code <= 255 && oneCell && Graphics()) {
    Marks[CellIndex(y / 8 + 1, x / 8 + 1)] =
        CellMark{static_cast<std::uint8_t>(code), CellPixels(y / 8 + 1, x / 8 + 1)};
    MarksClear = false;
    changed = true;
  }
  if (!changed) return;
  if (Graphics()) {
    for (int row = y / 8 + 1; row <= (y + height - 1) / 8 + 1; ++row)
      for (int column = x / 8 + 1; column <= (x + width - 1) / 8 + 1; ++column)
        RereadCell(row, column);
  }
  Changed();
}

std::uint8_t ReadImageByte(int offset) {
  if (offset < 0 || offset >= ScreenImageSize) return 0;
  return Screen.display[static_cast<std::size_t>(offset)];
}

const ScreenImage& DisplayMemory() {
  return Screen.display;
}

void SetDisplayMemory(const ScreenImage& image) {
  Screen.display = image;
  DisplayClear = false;
  RereadAllCells();
  Changed();
}

void ShowPicture(const ScreenImage& image) {
  Screen.display = image;
  DisplayClear = false;
  if (Graphics()) RecogniseAllCells();
  Changed();
}

// ---- Font ----

const std::array<std::uint8_t, 8>& Glyph(int code) {
  return FontTable[static_cast<std::size_t>(code) & 0xFF];
}

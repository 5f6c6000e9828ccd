// Label mode: typing text onto the plot in the program's own 8 x 8 character set, with a
// block cursor moved by cells or single pixels and erasing back to the clean plot.
#include "base/base.h"
#include "parts/output/output.h"

int LabelX = 0;
int LabelY = 0;

namespace {

// F6 is the mode itself. The data line's F10 joins them over a drawn plot whose data line
// is shown, and the view menu's F5 leaves them over a loaded plot.
constexpr int LabelModeKeys = KeySet(F1, F2, F3, F4, F5, F7, F9);

constexpr int LabelXMax = ScreenWidth - 8;   // 632
constexpr int LabelYMax = ScreenHeight - 8;  // 192
constexpr int GlyphRecordSize = 20;
constexpr int GlyphSlots = 96;

// An 8 x 8 ImageBlock holding the given rows.
ImageBlock CellBlock(const std::array<std::uint8_t, 8>& rows) {
  ImageBlock block(4 + rows.size(), 0);
  block[0] = 8;  // width, then height, little-endian
  block[2] = 8;
  std::copy(rows.begin(), rows.end(), block.begin() + 4);
  return block;
}

void WrapX() {
  if (LabelX > LabelXMax) LabelX = 0;
  if (LabelX < 0) LabelX = LabelXMax;
}

void WrapY() {
  if (LabelY > LabelYMax) LabelY = 0;
  if (LabelY < 0) LabelY = LabelYMax;
}

// The cursor off, the move, the cursor on again.
template <class Move>
void MoveCursor(Move move) {
  ToggleLabelCursor();
  move();
  ToggleLabelCursor();
}

// An arrow moves the cursor by one step, wrapping to the far edge.
void ArrowKey(int dx, int dy) {
  const int step = ReadLabelStep();
  MoveCursor([&] {
    LabelX += dx * step;
    LabelY += dy * step;
    WrapX();
    WrapY();
  });
}

// Tab stops lie at 79, 159, ..., 559.
void TabRight() {
  int stop = 79;
  while (LabelX >= stop) stop += 80;
  MoveCursor([stop] {
    LabelX = stop;
    WrapX();
  });
}

void TabLeft() {
  int stop = 559;
  while (LabelX <= stop) stop -= 80;
  MoveCursor([stop] {
    LabelX = stop;
    WrapX();
  });
}

void EraseLeft() {
  ToggleLabelCursor();
  LabelX -= 8;
  WrapX();
  EraseLabelCell();
  ToggleLabelCursor();
}

void NextLine() {
  MoveCursor([] {
    LabelY += 8;
    WrapY();
    LabelX = 0;
  });
}

void TypeCharacter(int code) {
  PutGlyph(code);  // the glyph replaces the cell, the cursor with it
  LabelX += 8;
  if (LabelX > LabelXMax) LabelX = 0;
  ToggleLabelCursor();
}

void ExtendedLabelKey(int scanCode) {
  switch (scanCode) {
    case scan::Right:
      ArrowKey(1, 0);
      break;
    case scan::Left:
      ArrowKey(-1, 0);
      break;
    case scan::Up:
      ArrowKey(0, -1);
      break;
    case scan::Down:
      ArrowKey(0, 1);
      break;
    case scan::ShiftTab:
      TabLeft();
      break;
    case scan::Delete:
      EraseLeft();
      break;
    default:
      break;  // any other extended key means nothing here
  }
}

}  // namespace

int ReadLabelStep() {
  return ScrollLockOn() ? 8 : 1;
}

void ToggleLabelCursor() {
  const ImageBlock cell = GetImage(LabelX, LabelY, LabelX + 7, LabelY + 7);
  PutImage(LabelX, LabelY, cell, PutAction::CopyInverted);
}

void PutGlyph(int code) {
  const int slot = code - 32;
  if (slot < 0 || slot >= GlyphSlots) return;
  // The table is kept plane by plane: bytes 0-3 of every record, then bytes 4-7, ...
  ImageBlock record(GlyphRecordSize);
  for (int b = 0; b < GlyphRecordSize; ++b) {
    record[static_cast<std::size_t>(b)] =
        State.TextTable[static_cast<std::size_t>(4 * (slot + GlyphSlots * (b / 4)) + b % 4)];
  }
  // A record whose header asks for more rows than it holds gets blank rows, never bytes
  // from beyond it.
  const int width = record[0] | (record[1] << 8);
  const int height = record[2] | (record[3] << 8);
  const std::size_t needed = 4 + static_cast<std::size_t>((width + 7) / 8) * height;
  if (needed > record.size()) record.resize(needed, 0);
  PutImage(LabelX, LabelY, record, PutAction::Copy, code);
}

void EraseLabelCell() {
  const int k = LabelX % 8;
  std::array<std::uint8_t, 8> rows{};
  for (int r = 0; r < 8; ++r) {
    const int offset = ScreenImageOffset(LabelX, LabelY + r);
    const int b0 = State.CleanPlotImage[static_cast<std::size_t>(offset)];
    if (k == 0) {
      rows[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(b0);
      continue;
    }
    // The cell straddles two bytes of the same pixel row (LabelX never passes 632).
    const int b1 = State.CleanPlotImage[static_cast<std::size_t>(offset + 1)];
    rows[static_cast<std::size_t>(r)] =
        static_cast<std::uint8_t>(((b0 << k) & 0xFF) | (b1 >> (8 - k)));
  }
  PutImage(LabelX, LabelY, CellBlock(rows), PutAction::Copy);
}

void LabelKey(std::string_view key) {
  if (key.empty()) return;
  if (IsExtendedKey(key)) {
    ExtendedLabelKey(ScanCode(key));
    return;
  }
  if (key.size() != 1) return;
  const int code = FirstCode(key);
  if (code == 27) return;  // Escape
  if (code == 8) return EraseLeft();
  if (code == 13) return NextLine();
  if (code == 9) return TabRight();
  if (code < 32 || code > 126) return;
  TypeCharacter(code);
}

void LabelMode() {
  State.LiveKeyMask = LabelModeKeys;
  if (State.PlotLoaded == 1) {
    State.LiveKeyMask &= ~KeySet(F5);  // no view menu without data
  } else if (State.DataLineState == 1) {
    State.LiveKeyMask |= KeySet(F10);  // F10 is trapped only over a drawn plot
  }
  ShowKeyBar();

  // The key bar comes back even if F7 had hidden it.
  State.KeyRowShown = -1;
  State.LabelModeActive = 1;
  ToggleKeyRow();

  LabelX = 0;
  LabelY = 0;
  ToggleLabelCursor();

  PrintAt(1, 3, "Label mode active");
  std::string key = WaitKey();
  PrintAt(1, 3, std::string(34, ' '), true);
  for (;;) {
    LabelKey(key);
    key = WaitKey();
  }
}

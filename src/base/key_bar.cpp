// The key bar on row 25, the binding of the function keys, the refused key and F7.
#include "base/guard.h"

#include "base/base.h"
#include "base/program_state.h"
#include "parts/output/output.h"
#include "parts/render/render.h"
#include "parts/forms/forms.h"

namespace {

constexpr int KeyRow = 25;
constexpr int KeyRowBlanks = 79;
constexpr int PrintKey = 4;
constexpr int RefusedKey = 8;

struct KeyEntry {
  KeyHandler handler;
  std::string_view label;  // empty: never shown
  int column;
};

// F1..F10: the handler a live key runs, its label and the label's column.
const std::array<KeyEntry, 10> KeyTable = {{
    {PlotCommand, "1-Plot", 1},
    {SavePlot, "2-Save", 9},
    {LoadPlot, "3-Load", 17},
    {PrintScreen, "4-Print", 25},
    {ViewMenu, "5-View", 33},
    {LabelMode, "6-Label", 41},
    {ToggleKeyRow, "7-Kyoff", 49},
    {RefuseKey, "", 0},
    {MainMenu, "9-Menu", 65},
    {ToggleDataLine, "10-Data", 73},
}};

bool KeyLive(int n) {
  return (State.LiveKeyMask & (1 << (n - 1))) != 0;
}

void BlankKeyRow() {
  SetCursor(KeyRow, 1);
  PrintText(std::string(KeyRowBlanks, ' '));
}

}  // namespace

void RefuseKey() {
  SoundBell();
}

void ArmKeys() {
  for (int n = 1; n <= 10; ++n) {
    const bool live = n != RefusedKey && KeyLive(n);
    BindKeyTrap(n, live ? KeyTable[n - 1].handler : RefuseKey);
  }
  // F10 is switched on only once a plot is drawn, and off by the commands that leave it.
  for (int n = 1; n <= 9; ++n) KeyTrapOn(n);
}

void ShowKeyBar() {
  BlankKeyRow();
  for (int n = 1; n <= 10; ++n) {
    const KeyEntry& entry = KeyTable[n - 1];
    if (entry.label.empty() || !KeyLive(n)) continue;
    if (n == PrintKey && State.PrinterType == 'N') continue;
    SetCursor(KeyRow, entry.column);
    PrintText(entry.label);
  }
  ArmKeys();
}

void ToggleKeyRow() {
  const int row = CursorRow();
  const int column = CursorColumn();
  if (State.KeyRowShown >= 0) {
    BlankKeyRow();
    State.KeyRowShown = -State.KeyRowShown;
  } else {
    State.KeyRowShown = -State.KeyRowShown;
    ShowKeyBar();
  }
  SetCursor(row, column);
}

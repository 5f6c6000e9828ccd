// The key bar on row 25, the binding of the function keys from the key table the top sets,
// the refused key and F7.
#include "base/base.h"

namespace {

constexpr int KeyRow = 25;
constexpr int KeyRowBlanks = 79;
constexpr FunctionKey PrintKey = F4;
constexpr FunctionKey RefusedKey = F8;

KeyTable Keys{};

bool KeyLive(int n) {
  return (State.LiveKeyMask & KeySet(static_cast<FunctionKey>(n))) != 0;
}

void BlankKeyRow() {
  SetCursor(KeyRow, 1);
  PrintText(std::string(KeyRowBlanks, ' '));
}

}  // namespace

void SetKeyTable(const KeyTable& table) {
  Keys = table;
}

void RefuseKey() {
  SoundBell();
}

void ArmKeys() {
  for (int n = 1; n <= 10; ++n) {
    const KeyHandler handler = Keys[n - 1].handler;
    const bool live = n != RefusedKey && KeyLive(n) && handler != nullptr;
    BindKeyTrap(n, live ? handler : RefuseKey);
  }
  // F10 is switched on only once a plot is drawn, and off by the commands that leave it.
  for (int n = 1; n <= 9; ++n) KeyTrapOn(n);
}

void ShowKeyBar() {
  BlankKeyRow();
  for (int n = 1; n <= 10; ++n) {
    const KeyEntry& entry = Keys[n - 1];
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

// A host for the console and keyboard tests: it types its keys one at a time, each at the
// next key wait, and counts what the PC asked of it.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace platform_test {

class KeyHost : public Host {
 public:
  // Keys pressed at the next Pump, all at once (typed ahead).
  std::deque<std::string> ahead;
  // Keys pressed one per key wait; once they are used up the run ends.
  std::deque<std::string> typed;
  int pumps = 0;
  int waits = 0;
  int bells = 0;
  bool scrollLock = false;

  void Pump() override {
    ++pumps;
    while (!ahead.empty()) {
      PressKey(ahead.front());
      ahead.pop_front();
    }
  }
  void WaitEvent(int) override {
    ++waits;
    if (typed.empty()) throw ProgramEnd{EndStatus()};
    PressKey(typed.front());
    typed.pop_front();
  }
  bool ScrollLock() override { return scrollLock; }
  void Bell() override { ++bells; }

  // Each character of `text` as one typed key.
  void Type(std::string_view text) {
    for (char c : text) typed.emplace_back(1, c);
  }
};

// Puts the whole PC back to its state at start; the host, if given, is set.
inline void ResetPc(Host* host = nullptr) {
  ArmErrorHandler(nullptr);
  SetHost(host);
  SetEndStatus(0);
  ResetKeyboard();
  ResetConsole();
}

// Row `row` of the cells as text, code 0 shown as a blank.
inline std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= TextColumns; ++column) {
    const int code =
        Console().cells[static_cast<std::size_t>((row - 1) * TextColumns + column - 1)];
    text += code == 0 ? ' ' : static_cast<char>(code);
  }
  return text;
}

}  // namespace platform_test

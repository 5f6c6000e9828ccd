// The PC keyboard: the key queue, the function-key traps and their check points, and the
// one-line editor.
//
// A press of F1-F10 whose trap is on or held never joins the queue: it is remembered on
// its key (one press a key; a second press before it is handled is lost) together with
// the order it came in. At a check point the earliest remembered press of a key that is
// on runs its handler, the key held meanwhile; presses of held keys wait until their key
// is switched on again.
#include "platform/keyboard.h"

#include <array>
#include <deque>
#include <optional>
#include <vector>

#include "platform/console.h"
#include "platform/files_internal.h"
#include "platform/host.h"

namespace {

constexpr int TrapCount = 10;
// Type-ahead beyond this is dropped, so that no stream of keys can exhaust memory.
constexpr std::size_t MaxQueuedKeys = 4096;
// The longest reply the line editor takes.
constexpr std::size_t MaxLineLength = 255;

struct Trap {
  KeyHandler handler = nullptr;
  TrapState state = TrapState::Off;
  bool pressed = false;
  std::uint64_t pressOrder = 0;
  std::string text;
};

std::array<Trap, TrapCount + 1> Traps;  // 1..10
std::deque<std::string> Queue;
std::uint64_t PressCounter = 0;
int SuspendDepth = 0;
// How many traps have a press remembered: a check point with none (nearly every one) has
// no handler to look for.
int PressesWaiting = 0;

// Remembers or forgets a press on the trap, keeping PressesWaiting in step.
void SetPressed(Trap& trap, bool pressed) {
  if (trap.pressed != pressed) PressesWaiting += pressed ? 1 : -1;
  trap.pressed = pressed;
}

bool ValidTrap(int n) {
  return n >= 1 && n <= TrapCount;
}

void Enqueue(std::string key) {
  if (Queue.size() < MaxQueuedKeys) Queue.push_back(std::move(key));
}

// The key that is on and whose press came first, or 0.
int DueTrap() {
  int due = 0;
  for (int n = 1; n <= TrapCount; ++n) {
    const Trap& trap = Traps[static_cast<std::size_t>(n)];
    if (!trap.pressed || trap.state != TrapState::On) continue;
    if (due == 0 || trap.pressOrder < Traps[static_cast<std::size_t>(due)].pressOrder) due = n;
  }
  return due;
}

// Puts a key that is still held back on when its handler ends, by a return or a throw.
class HoldDuringHandler {
 public:
  explicit HoldDuringHandler(Trap& trap) : trap_(trap) { trap_.state = TrapState::Held; }
  ~HoldDuringHandler() {
    if (trap_.state == TrapState::Held) trap_.state = TrapState::On;
  }
  HoldDuringHandler(const HoldDuringHandler&) = delete;
  HoldDuringHandler& operator=(const HoldDuringHandler&) = delete;

 private:
  Trap& trap_;
};

void RunTrap(int n) {
  Trap& trap = Traps[static_cast<std::size_t>(n)];
  SetPressed(trap, false);
  HoldDuringHandler hold(trap);
  if (trap.handler != nullptr) trap.handler();
}

// ---- The line editor ----

struct CellPosition {
  int row;
  int column;
};

void EraseLast(std::string& text, std::vector<CellPosition>& positions) {
  const CellPosition at = positions.back();
  positions.pop_back();
  text.pop_back();
  SetCursor(at.row, at.column);
  PrintText(" ");
  SetCursor(at.row, at.column);
}

// Echoes typed characters until Enter; the cursor then goes to the next row.
std::string EditLine() {
  std::string text;
  std::vector<CellPosition> positions;  // where each typed character was echoed
  for (;;) {
    const std::string key = WaitKey();
    if (IsExtendedKey(key)) continue;
    const int code = FirstCode(key);
    if (code == 13) {
      PrintText("", true);
      return text;
    }
    if (code == 8) {
      if (!text.empty()) EraseLast(text, positions);
    } else if (code == 27) {
      while (!text.empty()) EraseLast(text, positions);
    } else if (code >= 32) {
      if (text.size() >= MaxLineLength) {
        SoundBell();
        continue;
      }
      positions.push_back(CellPosition{CursorRow(), CursorColumn()});
      text += key[0];
      PrintText(key.substr(0, 1));
    }
  }
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The reply as one text item: nothing when it must be typed again.
std::optional<std::string> ParseReply(std::string_view line) {
  const std::string_view reply = TrimBlanks(line);
  if (!reply.empty() && reply.front() == '"') {
    const std::string_view afterQuote = line.substr(line.find('"') + 1);
    const auto close = afterQuote.find('"');
    if (close == std::string_view::npos) return std::string(afterQuote);
    // Only blanks may follow the closing quote.
    if (!TrimBlanks(afterQuote.substr(close + 1)).empty()) return std::nullopt;
    return std::string(afterQuote.substr(0, close));
  }
  if (reply.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(reply);
}

// No lock of a drive is held while a person is waited for; what was listed may have
// changed meanwhile.
class KeyWaitScope {
 public:
  KeyWaitScope() { dos_files::BeforeKeyWait(); }
  ~KeyWaitScope() { dos_files::AfterKeyWait(); }
  KeyWaitScope(const KeyWaitScope&) = delete;
  KeyWaitScope& operator=(const KeyWaitScope&) = delete;
};

void WaitForHost(Host& host) {
  const KeyWaitScope waiting;
  host.WaitEvent();
}

void RunDueTraps() {
  while (SuspendDepth == 0 && PressesWaiting > 0) {
    const int due = DueTrap();
    if (due == 0) return;
    RunTrap(due);
  }
}

}  // namespace

// ---- The program's side ----

std::string PollKey() {
  CheckPoint();
  if (Queue.empty()) return {};
  std::string key = std::move(Queue.front());
  Queue.pop_front();
  return key;
}

std::string WaitKey() {
  for (;;) {
    std::string key = PollKey();
    if (!key.empty()) return key;
    Host* host = CurrentHost();
    // Without a host no key can ever come: the run is over.
    if (host == nullptr) throw ProgramEnd{EndStatus()};
    WaitForHost(*host);
  }
}

bool ScrollLockOn() {
  Host* host = CurrentHost();
  return host != nullptr && host->ScrollLock();
}

void BindKeyTrap(int n, KeyHandler handler) {
  if (ValidTrap(n)) Traps[static_cast<std::size_t>(n)].handler = handler;
}

void KeyTrapOn(int n) {
  if (!ValidTrap(n)) return;
  Traps[static_cast<std::size_t>(n)].state = TrapState::On;
  // A press remembered while the key was held acts at once.
  RunDueTraps();
}

void KeyTrapOff(int n) {
  if (!ValidTrap(n)) return;
  Trap& trap = Traps[static_cast<std::size_t>(n)];
  trap.state = TrapState::Off;
  SetPressed(trap, false);
}

TrapState KeyTrapState(int n) {
  return ValidTrap(n) ? Traps[static_cast<std::size_t>(n)].state : TrapState::Off;
}

void SetKeyText(int n, std::string_view text) {
  if (ValidTrap(n)) Traps[static_cast<std::size_t>(n)].text = std::string(text);
}

// A check point lets the host deliver what has arrived (and count the check point), then
// runs the handlers that are due.
void CheckPoint() {
  if (Host* host = CurrentHost()) host->Pump();
  RunDueTraps();
}

SuspendTraps::SuspendTraps() {
  ++SuspendDepth;
}
SuspendTraps::~SuspendTraps() {
  --SuspendDepth;
}

std::string ReadKeyboardLine(std::string_view prompt) {
  for (;;) {
    PrintText(prompt);
    PrintText("? ");
    const bool wasVisible = CursorVisible();
    SetCursor(CursorRow(), CursorColumn(), true);
    std::string line;
    {
      SuspendTraps editing;
      line = EditLine();
    }
    SetCursor(CursorRow(), CursorColumn(), wasVisible);
    if (std::optional<std::string> reply = ParseReply(line)) {
      // Function keys pressed while editing act now.
      CheckPoint();
      return *reply;
    }
    PrintText("?Redo from start", true);
  }
}

// ---- The host's side ----

void PressKey(std::string_view key) {
  if (key.empty()) return;
  const int scanCode = ScanCode(key);
  if (scanCode >= scan::F1 && scanCode <= scan::F10) {
    Trap& trap = Traps[static_cast<std::size_t>(scanCode - scan::F1 + 1)];
    if (trap.state != TrapState::Off) {
      if (!trap.pressed) {
        SetPressed(trap, true);
        trap.pressOrder = ++PressCounter;
      }
      return;
    }
    if (!trap.text.empty()) {
      for (char c : trap.text) Enqueue(std::string(1, c));
      return;
    }
  }
  Enqueue(std::string(key));
}

void ResetKeyboard() {
  Queue.clear();
  for (Trap& trap : Traps) trap = Trap{};
  PressesWaiting = 0;
  PressCounter = 0;
}

std::size_t KeysWaiting() {
  return Queue.size();
}

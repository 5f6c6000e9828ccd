// The PC keyboard: the key queue and the function-key traps with their check points.
//
// A press of F1-F10 whose trap is on or held never joins the queue: it is remembered on
// its key (one press a key; a second press before it is handled is lost) together with
// the order it came in. At a check point the earliest remembered press of a key that is
// on runs its handler, the key held meanwhile; presses of held keys wait until their key
// is switched on again.
#include "platform/keyboard.h"

#include <array>
#include <deque>

#include "platform/host.h"

namespace {

constexpr int TrapCount = 10;
// Type-ahead beyond this is dropped, so that no stream of keys can exhaust memory.
constexpr std::size_t MaxQueuedKeys = 4096;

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

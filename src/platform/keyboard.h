// The PC keyboard: a key queue, Scroll Lock, the function-key traps with their check
// points. Waiting for a key is platform/key_wait.h, the one-line editor
// platform/line_editor.h.
//
// A key is text: empty (nothing waiting), one character (Enter 13, Backspace 8, Escape 27,
// printable codes), or two characters, code 0 and a scan code, for an extended key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scan {
inline constexpr int ShiftTab = 15;
inline constexpr int F1 = 59;  // F1..F10 are 59..68
inline constexpr int F10 = 68;
inline constexpr int Home = 71;
inline constexpr int Up = 72;
inline constexpr int PageUp = 73;
inline constexpr int Left = 75;
inline constexpr int Right = 77;
inline constexpr int End = 79;
inline constexpr int Down = 80;
inline constexpr int PageDown = 81;
inline constexpr int Insert = 82;
inline constexpr int Delete = 83;
}  // namespace scan

inline std::string ExtendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
inline bool IsExtendedKey(std::string_view key) { return key.size() == 2 && key[0] == '\0'; }
inline int ScanCode(std::string_view key) {
  return IsExtendedKey(key) ? static_cast<unsigned char>(key[1]) : -1;
}
// The code of the key's first character (0 for extended keys, -1 for no key).
inline int FirstCode(std::string_view key) {
  return key.empty() ? -1 : static_cast<unsigned char>(key[0]);
}

// ---- The program's side ----
std::string PollKey();  // never waits; a check point (WaitKey, platform/key_wait.h, waits)
bool ScrollLockOn();

using KeyHandler = void (*)();
enum class TrapState { Off, On, Held };
void BindKeyTrap(int n, KeyHandler handler);  // n = 1..10
void KeyTrapOn(int n);  // a held key becomes on; a remembered press then runs
void KeyTrapOff(int n);
TrapState KeyTrapState(int n);
void SetKeyText(int n, std::string_view text);

// Runs the handlers of trapped presses that are due, in press order. The platform calls
// it in PollKey, after every line or record read and after every line drawn.
void CheckPoint();

// While one of these lives, no handler runs; presses are remembered and act afterwards.
class SuspendTraps {
 public:
  SuspendTraps();
  ~SuspendTraps();
  SuspendTraps(const SuspendTraps&) = delete;
  SuspendTraps& operator=(const SuspendTraps&) = delete;
};

// ---- The host's side ----
// A key press arrives: a trapped function key is taken out at once, any other key (or an
// untrapped function key, as its extended code or its key text) joins the queue.
void PressKey(std::string_view key);
void ResetKeyboard();  // empty queue, all traps off and unbound, no texts
std::size_t KeysWaiting();

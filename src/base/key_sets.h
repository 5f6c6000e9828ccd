// The function keys by name, and sets of them as LiveKeyMask holds them (bit n-1 for Fn),
// written as the keys they hold: KeySet(F1, F3, F7) is the main menu's 69. The sets that
// more than one screen sets are named here; a screen's own set is named where it is set.
#pragma once

#include <concepts>

// F1..F10, the numbers the key traps take (BindKeyTrap, KeyTrapOn ...).
enum FunctionKey : int { F1 = 1, F2, F3, F4, F5, F6, F7, F8, F9, F10 };

template <std::same_as<FunctionKey>... Keys>
constexpr int KeySet(Keys... keys) {
  return (0 | ... | (1 << (keys - 1)));
}

// Every key only rings the bell: while printing, while the clean copy of a plot is taken
// and while a saved plot is read.
inline constexpr int NoKeys = KeySet();
// Only F9, back to the main menu: the plot command's choosers, reading and drawing, and the
// load command's list of saved plots.
inline constexpr int MenuKeyOnly = KeySet(F9);
// The configuration and view forms: F7 and F9, and F10, which reaches the form as its
// accept key.
inline constexpr int FormKeys = KeySet(F7, F9, F10);

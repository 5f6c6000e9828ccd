// F1-F10 for terminals and desktops that keep those keys to themselves (a menu bar on
// F10, help on F1): Alt with a digit, or Ctrl-F followed by a digit, 1-9 for F1-F9 and 0
// for F10.
#pragma once

#include <string>
#include <string_view>

// The PC key of F1-F9 for the digits 1-9 and of F10 for 0; empty for any other key.
std::string DigitFunctionKey(std::string_view key);

// Ctrl-F followed by a digit is that function key; Ctrl-F twice types Ctrl-F (code 6)
// itself, and Ctrl-F then Ctrl-Z types Ctrl-Z (code 26), which the terminal host keeps for
// suspending the program; Ctrl-F followed by any other key rings the bell, and that key is
// dropped.
class FunctionKeyPrefix {
 public:
  struct Outcome {
    std::string key;    // the PC key to type; empty when nothing is typed
    bool bell = false;  // a key after Ctrl-F that is no digit
  };
  Outcome Take(const std::string& key);
  // Ctrl-F came, and waits for the next key.
  bool Pending() const { return pending_; }
  // A press that is no PC key (the host's own keys): true when it ended a Ctrl-F, and so
  // rings the bell and goes no further.
  bool Drop();

 private:
  bool pending_ = false;  // Ctrl-F came, and waits for the next key
};

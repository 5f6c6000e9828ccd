/*
 * Holds back a Ctrl-F until the next key settles its meaning; Take and Drop share one flag, and
 * either ends the wait.
 */
#include "hosts/function_key_prefix.h"

#include "platform/keyboard.h"

namespace {

constexpr char CtrlF = 6;
constexpr char CtrlZ = 26;

}  // namespace

std::string DigitFunctionKey(std::string_view key) {
  if (key.size() != 1 || key[0] < '0' || key[0] > '9') return {};
  const int n = key[0] == '0' ? 10 : key[0] - '0';
  // The digit 0 counts as 10 and so gives F1 + 9.
  return ExtendedKey(scan::F1 + n - 1);
}

FunctionKeyPrefix::Outcome FunctionKeyPrefix::Take(const std::string& key) {
  if (!pending_) {
    if (key.size() == 1 && key[0] == CtrlF) {
      pending_ = true;
      return {};
    }
    return {key};
  }
  // Cleared before the key is judged, so a wrong key ends the wait too.
  pending_ = false;
  if (key.size() == 1 && (key[0] == CtrlF || key[0] == CtrlZ)) return {key};
  std::string function = DigitFunctionKey(key);
  if (function.empty()) return {{}, true};
  return {std::move(function)};
}

bool FunctionKeyPrefix::Drop() {
  const bool ended = pending_;
  pending_ = false;
  return ended;
}

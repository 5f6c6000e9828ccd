/*
 * Feeds key sequences one key at a time through a FunctionKeyPrefix, compares the keys and bells
 * that come out with a table, and follows the pending state through Take and Drop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/function_key_prefix.h"
#include "platform/keyboard.h"

namespace {

// The Ctrl-F rule every person's host shares: what a run of keys types, a bell as "bell".
std::vector<std::string> Typed(const std::vector<std::string>& keys) {
  FunctionKeyPrefix prefix;
  std::vector<std::string> typed;
  for (const std::string& key : keys) {
    const FunctionKeyPrefix::Outcome outcome = prefix.Take(key);
    // A key that Take holds back gives no bell and an empty key, so it adds nothing to the list.
    if (outcome.bell) typed.emplace_back("bell");
    if (!outcome.key.empty()) typed.push_back(outcome.key);
  }
  return typed;
}

TEST(FunctionKeyPrefixTest, CtrlFThenAKey) {
  const std::string ctrlF = "\x06";
  const std::string ctrlZ = "\x1a";
  using Keys = std::vector<std::string>;
  // After the prefix, 1 gives code 59 and 0 gives 68. A second Ctrl-F comes out as itself and uses
  // up the prefix, so the following 1 stays a 1.
  const struct {
    const char* what;
    Keys keys;
    Keys typed;
  } cases[] = {
      {"digits", {ctrlF, "1", ctrlF, "0"}, {ExtendedKey(59), ExtendedKey(68)}},
      {"Ctrl-F twice", {ctrlF, ctrlF, "1"}, {ctrlF, "1"}},
      {"Ctrl-F Ctrl-Z", {ctrlF, ctrlZ}, {ctrlZ}},
      {"Ctrl-Z alone", {ctrlZ}, {ctrlZ}},
      {"another key", {ctrlF, "x", "y"}, {"bell", "y"}},
      {"an extended key", {ctrlF, ExtendedKey(72)}, {"bell"}},
      {"plain keys", {"a", "1"}, {"a", "1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Typed(c.keys), c.typed) << c.what;
}

TEST(FunctionKeyPrefixTest, PendingUntilTheNextKey) {
  FunctionKeyPrefix prefix;
  EXPECT_FALSE(prefix.Pending());
  prefix.Take("\x06");
  EXPECT_TRUE(prefix.Pending());
  // Drop returns whether there was a prefix to discard.
  EXPECT_TRUE(prefix.Drop());
  EXPECT_FALSE(prefix.Pending());
  EXPECT_FALSE(prefix.Drop());
}

}  // namespace

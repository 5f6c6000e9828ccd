// libFuzzer harness of the key-script parser alone (key_script_program_fuzz.cpp runs what
// parses through the whole program, on the same corpus): whatever the bytes, parsing ends
// in items or in one error whose line and column lie inside the script, never a crash or a
// hang. A script that parses is laid out again from its items and must parse to the same
// keys.
//
// Build (from the repository):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/key_script_parser_fuzz.cpp src/hosts/key_script.cpp src/platform/cp437.cpp \
//     -o key_script_parser_fuzz
//   ./key_script_parser_fuzz -max_total_time=60 fuzz/corpus/key_script
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/key_script.h"

namespace {

// The keys of the items, {ahead} and {busy} opened up, in order.
void CollectKeys(const std::vector<keyscript::Item>& items, std::vector<std::string>& keys) {
  for (const keyscript::Item& item : items) {
    if (item.kind == keyscript::ItemKind::Key) keys.push_back(item.key);
    CollectKeys(item.items, keys);
  }
}

// A script of the keys alone, each written as a numbered key.
std::string Respelled(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) {
    const auto code = [&key](std::size_t i) {
      return std::to_string(static_cast<unsigned char>(key[i]));
    };
    out += key.size() == 2 ? "<#0," + code(1) + ">" : "<#" + code(0) + ">";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const keyscript::ParseResult result = keyscript::ParseKeyScript(text);
  if (result.error) {
    long lines = 1;
    for (char c : text) lines += c == '\n';
    if (result.error->line < 1 || result.error->line > lines || result.error->column < 1 ||
        result.error->column > static_cast<long>(size) + 1 || result.error->message.empty() ||
        result.script.Size() != 0) {
      std::abort();
    }
    return 0;
  }
  std::vector<std::string> keys;
  CollectKeys(result.Items(), keys);
  for (const std::string& key : keys) {
    if (key.empty() || key.size() > 2 || (key.size() == 2 && key[0] != '\0')) std::abort();
  }
  const keyscript::ParseResult again = keyscript::ParseKeyScript(Respelled(keys));
  std::vector<std::string> keysAgain;
  if (again.error) std::abort();
  CollectKeys(again.Items(), keysAgain);
  if (keysAgain != keys) std::abort();
  return 0;
}

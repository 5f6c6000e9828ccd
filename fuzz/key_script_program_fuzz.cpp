// Key scripts through the whole program: the parser on any text (its own harness,
// key_script_parser_fuzz.cpp, checks more of what it answers), and what parses run by the
// headless host on the example drive, directives and all (drive and printer faults,
// Scroll Lock, type-ahead, keys during long work). Dumps and copies, which only reach the
// host's own files, are left out of the run.
#include <algorithm>

#include "fuzz_support.h"
#include "hosts/headless_host.h"
#include "hosts/key_script.h"

namespace {

using keyscript::Item;
using keyscript::ItemKind;

std::vector<Item> WithoutHostFiles(const std::vector<Item>& items) {
  std::vector<Item> kept;
  for (const Item& item : items) {
    if (item.kind == ItemKind::Dump || item.kind == ItemKind::Copy) continue;
    Item copy = item;
    copy.items = WithoutHostFiles(item.items);
    kept.push_back(std::move(copy));
  }
  return kept;
}

// The headless host, bounded as every harness host is, and ending the run where the script
// ends without writing its final dumps.
class BoundedHeadlessHost : public HeadlessHost {
 public:
  BoundedHeadlessHost(const std::vector<Item>& items, long keyItems)
      : HeadlessHost(keyscript::Script(items), "/nonexistent", "/nonexistent"),
        keysLeft_(keyItems) {}
  void Pump() override {
    if (++sinceWait_ > fuzz::MaxCheckPoints) fuzz::Fault("no key wait within the bound");
    HeadlessHost::Pump();
  }
  void WaitEvent() override {
    sinceWait_ = 0;
    if (KeysWaiting() > 0) return;
    if (keysLeft_ == 0) throw ProgramEnd{EndStatus()};
    --keysLeft_;
    HeadlessHost::WaitEvent();
  }

 private:
  long keysLeft_;
  long sinceWait_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  const std::string text = Bytes(data, size);
  const keyscript::ParseResult parsed = keyscript::ParseKeyScript(text);
  if (parsed.error) {
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (parsed.error->line < 1 || parsed.error->line > lines || parsed.error->column < 1 ||
        parsed.error->message.empty()) {
      Fault("a script error without a place in the script");
    }
    return 0;
  }
  const std::vector<Item> all = parsed.Items();
  for (const Item& item : all) {
    if (item.kind == ItemKind::Key && item.key.empty()) Fault("an empty key");
  }
  std::vector<Item> items = WithoutHostFiles(all);
  const long keyItems = std::count_if(items.begin(), items.end(), [](const Item& item) {
    return item.kind == ItemKind::Key || item.kind == ItemKind::Ahead;
  });

  MemoryBacking& backing = ExampleDriveBacking();
  BoundedHeadlessHost host(items, keyItems);
  RunProgram(host);
  CheckDrive(backing, ExampleDrive());
  return 0;
}

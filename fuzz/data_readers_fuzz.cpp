// libFuzzer harness of the data readers: a report listing through the field chooser and the
// listing reader, or a database (header, index and data files) through the database
// reader, all taken from the fuzzer's bytes, with a few typed keys. Whatever the files
// hold, a run must end in the series, a message and the main menu, or the end of the keys:
// never a crash, a hang or a file left open (no function key is pressed, so no handler
// abandons a read with its files open).
//
// The first byte chooses the source (even: listing, odd: database) and the typed text;
// for a database the next four bytes give the lengths of the header and index files, the
// rest is the data file.
//
// Build and run it with the others: scripts/fuzz.sh (docs/developers.md).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "top/top.h"
#include "base/flow.h"
#include "base/program_state.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"
#include "platform/pc.h"
#include "support/memory_backing.h"
#include "data_inputs.h"

namespace {

constexpr const char* Folder = "/fuzz/a";

// Types its keys one at a time at the key waits; when they are used up the run ends.
class KeysHost : public Host {
 public:
  std::deque<std::string> keys;
  void Pump() override {}
  void WaitEvent() override {
    if (keys.empty()) throw ProgramEnd{0};
    PressKey(keys.front());
    keys.pop_front();
  }
  bool ScrollLock() override { return false; }
  void Bell() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static MemoryBacking backing;
  static KeysHost host;
  fuzz::StartOnDrive(backing, host, Folder, false);
  State.PrinterType = 'N';
  State.KeyRowShown = 1;
  PlotRunReset();

  // The typed text: none, or one letter, then Enter, and a key for a message.
  const std::uint8_t choice = data[0];
  host.keys.clear();
  if ((choice >> 1) % 3 != 0)
    host.keys.emplace_back(1, static_cast<char>('a' + (choice >> 3) % 26));
  host.keys.emplace_back("\r");
  host.keys.emplace_back("x");

  if (!fuzz::PutDataFiles(backing, Folder, data, size)) return 0;
  const bool database = State.DataFileKind == DataFileKind::Database;

  try {
    if (database) {
      ReadDatabaseSeries();
    } else {
      ChooseReportField();
      ReadReport();
    }
  } catch (const GoToMainMenu&) {
  } catch (const GoToMenuWait&) {
  } catch (const ProgramEnd&) {
  }
  if (State.PointCount < 0 || State.PointCount > 1000) __builtin_trap();
  // No key handler ran, so every way out has closed its files.
  if (fuzz::ChannelOpen(1) || fuzz::ChannelOpen(2)) __builtin_trap();
  SetHost(nullptr);
  ArmErrorHandler(nullptr);
  ResetFiles();
  return 0;
}

// libFuzzer harness of orbiplot export: a report listing or a database taken from the
// fuzzer's bytes (the inputs of the data_readers harness, read the same way) exported
// without keys, every field, as CSV or JSON, as texts or as numbers, through the writer
// the command uses. Whatever the files hold, a run must end in its records, its files
// closed, or in a message that gives it up: never a crash, a hang, a leak, a key wait,
// or a record of another number of fields than the names given.
//
// The first byte chooses the source (even: listing, odd: database), the format (bit 1)
// and numbers (bit 2); for a database the next four bytes give the lengths of the header
// and index files, the rest is the data file.
//
// Build and run it with the others: scripts/fuzz.sh (docs/developers.md).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/export_writer.h"
#include "base/base.h"
#include "base/flow.h"
#include "base/program_state.h"
#include "platform/pc.h"
#include "data_inputs.h"
#include "top/export.h"
#include "support/memory_backing.h"

namespace {

constexpr const char* Folder = "/fuzz/a";

// A key wait is a fault here: every message that waits gives the run up first.
class NoKeysHost : public Host {
 public:
  void Pump() override {}
  void WaitEvent() override { __builtin_trap(); }
  bool ScrollLock() override { return false; }
  void Bell() override {}
};

struct GivenUp {};
void GiveUp(std::string_view, std::string_view) {
  throw GivenUp{};
}

// Hands everything on to the writer, checking the order of the calls and the number of
// values of each record.
class CheckedSink : public RecordSink {
 public:
  explicit CheckedSink(RecordWriter& writer) : writer_(writer) {}
  void Fields(const std::vector<std::string>& names, const std::vector<int>& numbers) override {
    if (fields_ >= 0 || names.empty() || names.size() != numbers.size()) __builtin_trap();
    fields_ = static_cast<long>(names.size());
    writer_.Fields(names, numbers);
  }
  void Record(const std::vector<std::string_view>& values) override {
    if (ended_ || static_cast<long>(values.size()) != fields_) __builtin_trap();
    writer_.Record(values);
  }
  void End() override {
    if (ended_ || fields_ < 0) __builtin_trap();
    ended_ = true;
    writer_.End();
  }

 private:
  RecordWriter& writer_;
  long fields_ = -1;
  bool ended_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static MemoryBacking backing;
  static NoKeysHost host;
  fuzz::StartOnDrive(backing, host, Folder, true);
  const std::uint8_t choice = data[0];
  if (!fuzz::PutDataFiles(backing, Folder, data, size)) return 0;
  SetGiveUpHandler(GiveUp);

  std::size_t written = 0;
  RecordWriter writer((choice & 2) != 0 ? ExportFormat::Json : ExportFormat::Csv, (choice & 4) != 0,
                      [&](std::string_view bytes) { written += bytes.size(); });
  CheckedSink sink(writer);
  bool gaveUp = false;
  try {
    ExportRecords({}, sink);
  } catch (const GivenUp&) {
    gaveUp = true;
  }
  // An export that ends has written its header at least and closed its files; one given
  // up leaves them to the batch run, which closes every channel.
  if (!gaveUp &&
      (written == 0 || !writer.Ended() || fuzz::ChannelOpen(1) || fuzz::ChannelOpen(2))) {
    __builtin_trap();
  }
  SetGiveUpHandler(nullptr);
  SetHost(nullptr);
  ArmErrorHandler(nullptr);
  ResetFiles();
  return 0;
}

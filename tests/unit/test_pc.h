// What every unit test of the PC and the program shares: a host that runs a list of steps
// at the program's key waits (keys pressed, files changed ...) and keeps the screen as it
// stood at each, takes keys typed ahead at its pumps and counts what the PC asked of it;
// resets of the PC and of the program state; the screen's rows as text; a temporary host
// folder; a few key names.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/program_state.h"
#include "top/top.h"
#include "platform/pc.h"
#include "support/memory_backing.h"

namespace test_pc {

// ---- The screen as text ----

// Row `row` (from 1) of the screen as 80 characters (code 0 as a blank).
inline std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= TextColumns; ++column) {
    const int code =
        Console().cells[static_cast<std::size_t>((row - 1) * TextColumns + column - 1)];
    text += code == 0 ? ' ' : static_cast<char>(code);
  }
  return text;
}

inline std::string TrimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The row without its trailing blanks.
inline std::string RowTrimmed(int row) {
  return TrimmedRight(RowText(row));
}

// Each text placed at its column of an otherwise blank row of 80.
inline std::string RowWith(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row(TextColumns, ' ');
  for (const auto& [column, text] : pieces) row.replace(column - 1, text.size(), text);
  return row;
}

// The screen as it stood at one moment: its rows, the cursor and the bells so far.
struct Snapshot {
  std::vector<std::string> rows;  // rows 1..25 at index 0..24, 80 characters each
  CursorState cursor;
  std::uint64_t bells = 0;
  const std::string& Row(int row) const { return rows[static_cast<std::size_t>(row - 1)]; }
  std::string Trimmed(int row) const { return TrimmedRight(Row(row)); }
};

inline Snapshot TakeSnapshot() {
  Snapshot snapshot;
  for (int row = 1; row <= TextRows; ++row) snapshot.rows.push_back(RowText(row));
  snapshot.cursor = Console().cursor;
  snapshot.bells = Console().bells;
  return snapshot;
}

// ---- The host ----

class TestHost : public Host {
 public:
  using Step = std::function<void()>;

  // The keys typed ahead go into the queue all at once; then onPump, if set, runs with the
  // number of pumps so far (from 1).
  void Pump() override {
    ++pumps;
    while (!ahead.empty()) {
      PressKey(ahead.front());
      ahead.pop_front();
    }
    if (onPump) onPump(pumps);
  }
  // Keeps the screen as it stands, then runs the next step. Once the steps are used up the
  // run ends, as a key script's end does.
  void WaitEvent() override {
    waits.push_back(TakeSnapshot());
    if (next_ >= steps_.size()) throw ProgramEnd{EndStatus()};
    Step step = steps_[next_++];
    step();
  }
  bool ScrollLock() override { return scrollLock; }
  void Bell() override { ++bells; }

  void Then(Step step) { steps_.push_back(std::move(step)); }
  // Each key pressed at its own key wait.
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) Then([key] { PressKey(key); });
  }
  // Each character of `text` one key, pressed at its own key wait ("\r" is Enter).
  void Type(std::string_view text) {
    for (char c : text) Keys({std::string(1, c)});
  }
  std::size_t StepsLeft() const { return steps_.size() - next_; }

  std::deque<std::string> ahead;  // pressed at the next pump
  std::function<void(int)> onPump;
  bool scrollLock = false;
  int pumps = 0;
  int bells = 0;                // bells the PC sounded through the host
  std::vector<Snapshot> waits;  // the screen at each key wait

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

// ---- Resets ----

// The whole PC as at start: no error handler, `host` in place (or none), end status 0, the
// key queue and traps, the screen, the drives on the host's own folders, the printer.
inline void ResetPc(Host* host = nullptr) {
  ArmErrorHandler(nullptr);
  SetHost(host);
  ResetMachine();
}

// The program state as start-up first sets it: the key table in place, every field reset,
// the start values set.
inline void ResetProgram() {
  SetKeyTable(CommandKeys());
  ResetProgramState();
  SetStartValues();
}

// A fresh PC and program state with the test host in place; the PC reset again afterwards.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPc(&host);
    ResetProgram();
  }
  void TearDown() override { ResetPc(); }

  TestHost host;
};

// Drive `letter` on `folder` of `backing`, a disk held in memory that serves every drive
// from now on.
inline void MapMemoryDrive(MemoryBacking& backing, char letter, const std::string& folder,
                           bool writeProtected = false) {
  backing.AddFolder(folder);
  SetFileBacking(&backing);
  MapDrive(letter, folder, writeProtected);
}

// ---- Errors ----

inline constexpr ErrorCode NoError = static_cast<ErrorCode>(0);

// The code `operation` raised with no handler armed, checked to come from `site`; NoError
// when it raised none.
template <class F>
ErrorCode Raised(OperationSite site, F operation) {
  try {
    operation();
  } catch (const UnhandledError& e) {
    EXPECT_EQ(e.site, site);
    return e.code;
  }
  return NoError;
}

// ---- Keys ----

inline const std::string Esc = "\x1b";
inline const std::string Enter = "\r";
inline std::string Ext(int scanCode) {
  return ExtendedKey(scanCode);
}
inline std::string F(int n) {
  return ExtendedKey(scan::F1 + n - 1);
}

// ---- Host files ----

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names a folder holds.
inline std::set<std::string> FolderNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A folder of its own under the system's temporary folder, removed with everything in it
// at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbi-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteHostFile(path_ / name, bytes);
  }
  std::string Read(const std::string& name) const { return ReadHostFile(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace test_pc

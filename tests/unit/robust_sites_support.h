// The whole program run in this process on a drive held in memory, for the walks of every
// error at every site: a journey of keys that passes every guarded operation, a host that
// records the screen at each key wait, and the platform's hook that makes one chosen
// operation fail once.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "top/top.h"
#include "base/flow.h"
#include "base/program_state.h"
#include "base/sites.h"
#include "platform/pc.h"
#include "support/memory_backing.h"
#include "support/operation_faults.h"

namespace robust {

inline const std::string ProgramFolder = "/program";
inline const std::string DriveFolder = "/drive-a";

inline std::string ReadRepositoryFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << path;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One enumerator line of sites.h, "  Name = 123,": its name and number, or nothing.
inline std::optional<std::pair<std::string, int>> SiteLine(std::string_view line) {
  const auto skipBlanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  const auto take = [&](auto accepted) {
    std::size_t n = 0;
    while (n < line.size() && accepted(line[n])) ++n;
    const std::string_view taken = line.substr(0, n);
    line.remove_prefix(n);
    return taken;
  };
  skipBlanks();
  if (line.empty() || line.front() < 'A' || line.front() > 'Z') return std::nullopt;
  const std::string name(take([](char c) { return std::isalnum(static_cast<unsigned char>(c)); }));
  skipBlanks();
  if (line.empty() || line.front() != '=') return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  const std::string_view digits = take([](char c) { return c >= '0' && c <= '9'; });
  skipBlanks();
  if (digits.empty() || line.empty() || line.front() != ',') return std::nullopt;
  return std::pair{name, std::stoi(std::string(digits))};
}

// Every enumerator of Site with its number, as base/sites.h spells them.
inline std::map<std::string, int> SitesOfTheProgram() {
  const std::string text =
      ReadRepositoryFile(std::string(ORBI_SOURCE_DIR) + "/src/base/sites.h");
  std::map<std::string, int> sites;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (const auto site = SiteLine(std::string_view(text).substr(start, end - start))) {
      sites[site->first] = site->second;
    }
    start = end + 1;
  }
  return sites;
}

// What one key wait showed.
struct Screen {
  std::vector<std::string> rows;  // 25 rows of 80 characters
  ScreenMode mode = ScreenMode::Text;
  std::size_t display = 0;  // a hash of the display memory in graphics mode
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;
  std::uint64_t bells = 0;

  // What a person sees: a hidden cursor's place is not part of it (a message that was
  // answered leaves it behind the row it put back, as the blanks it replaces would).
  bool SameAs(const Screen& other) const {
    if (rows != other.rows || mode != other.mode || display != other.display ||
        cursorVisible != other.cursorVisible) {
      return false;
    }
    return !cursorVisible || (cursorRow == other.cursorRow && cursorColumn == other.cursorColumn);
  }
  const std::string& Row(int row) const { return rows[static_cast<std::size_t>(row - 1)]; }
  std::string Text() const {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
  }
};

inline Screen TakeScreen() {
  Screen screen;
  for (int row = 0; row < TextRows; ++row) {
    std::string text;
    for (int column = 0; column < TextColumns; ++column) {
      const int c = Console().cells[static_cast<std::size_t>(row * TextColumns + column)];
      text += c == 0 ? ' ' : static_cast<char>(c);
    }
    screen.rows.push_back(text);
  }
  screen.mode = Console().mode;
  if (screen.mode == ScreenMode::Graphics) {
    const ScreenImage& image = Console().display;
    screen.display = std::hash<std::string>{}(
        std::string(reinterpret_cast<const char*>(image.data()), image.size()));
  }
  screen.cursorRow = Console().cursor.row;
  screen.cursorColumn = Console().cursor.column;
  screen.cursorVisible = Console().cursor.visible;
  screen.bells = Console().bells;
  return screen;
}

// In a journey: not a key, but "press a key while the next printout runs", which stops it
// after its first strip.
inline const std::string StopNextPrint = std::string("\0\0stop", 6);

inline std::string F(int n) {
  return ExtendedKey(scan::F1 + n - 1);
}
inline const std::string Enter = "\r";
inline const std::string Esc = "\x1b";

// The longest stretch of check points between two key waits that a journey may take.
inline constexpr long MaxCheckPoints = 1'000'000;

// Everything a run leaves to be looked at.
struct Outcome {
  std::vector<Screen> waits;                 // the screen at each key wait
  std::vector<int> sites;                    // the site of each guarded operation, in order
  std::map<std::string, std::string> drive;  // the files of drive A at the end
  int status = -1;                           // the exit status; -1 while it did not end
  long longestStretch = 0;                   // check points between two key waits, at most
  bool injected = false;                     // the chosen failure was raised
  std::size_t waitsBeforeInjection = 0;
};

// Types the journey's keys at the key waits. At the first wait after the chosen failure was
// raised it types the answer key instead (when there is one), then goes on with the
// journey, or ends the run after `waitsAfterAnswer` more waits.
class JourneyHost : public Host {
 public:
  JourneyHost(std::vector<std::string> keys, Outcome& outcome)
      : keys_(std::move(keys)), out_(outcome) {}

  std::optional<std::string> answer;
  long waitsAfterAnswer = -1;  // -1: the whole journey
  long failAt = 0;             // the injected operation's number (0: none)

  void Pump() override {
    if (++sinceWait_ > MaxCheckPoints) {
      ADD_FAILURE() << "no key wait within " << MaxCheckPoints << " check points";
      throw ProgramEnd{99};
    }
    out_.longestStretch = std::max(out_.longestStretch, sinceWait_);
  }

  void WaitEvent() override {
    sinceWait_ = 0;
    out_.waits.push_back(TakeScreen());
    const bool injectedNow = failAt != 0 && GuardedOperationCount() >= failAt;
    if (injectedNow && !out_.injected) {
      out_.injected = true;
      out_.waitsBeforeInjection = out_.waits.size() - 1;
      if (answer) {
        answered_ = true;
        PressKey(*answer);
        return;
      }
    }
    if (answered_ && waitsAfterAnswer >= 0 && waitsAfterAnswer-- == 0)
      throw ProgramEnd{EndStatus()};
    while (next_ < keys_.size() && keys_[next_] == StopNextPrint) {
      stopPrint = true;
      ++next_;
    }
    if (next_ >= keys_.size()) throw ProgramEnd{EndStatus()};
    PressKey(keys_[next_++]);
  }
  bool ScrollLock() override { return false; }
  void Bell() override {}

  static inline bool stopPrint = false;

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  long sinceWait_ = 0;
  bool answered_ = false;
  Outcome& out_;
};

inline Outcome* Observing = nullptr;
inline long FailingOperation = 0;

inline void ObserveSite(OperationSite site) {
  if (Observing != nullptr) Observing->sites.push_back(site.number);
  // A key typed while the strips go out stops the printout after the strip (not at the
  // operation made to fail: the key would answer its message).
  if (site == OperationSite{Site::PrinterStripEnd} && JourneyHost::stopPrint &&
      GuardedOperationCount() != FailingOperation) {
    JourneyHost::stopPrint = false;
    PressKey(" ");
  }
}

// The drive the journeys run on: the example listing and database, and a default
// configuration that the configuration form accepts as it stands.
inline std::map<std::string, std::string> StartingDrive() {
  std::map<std::string, std::string> files;
  for (const char* name :
       {"WEEKLY.LST", "MONTHLY.LST", "REGIONS.LST", "ORDERS.HDR", "ORDERS.INX", "ORDERS.DTA"}) {
    files[name] = ReadRepositoryFile(std::string(ORBI_SOURCE_DIR) + "/examples/" + name);
  }
  files["pmconfig.orb"] = "3 ,22,10,75,N,Y,Y\r\n\x1a";
  return files;
}

// Runs the program from its start with the keys, the n-th guarded operation failing once
// with `code` (n = 0: none).
inline Outcome RunJourney(const std::vector<std::string>& keys, long failAt, ErrorCode code,
                          const std::function<void(JourneyHost&)>& setUp = {}) {
  static MemoryBacking backing;
  backing = MemoryBacking{};
  backing.AddFolder(ProgramFolder);
  backing.AddFolder(DriveFolder);
  backing.SetFile(ProgramFolder, "ortext.bin",
                  ReadRepositoryFile(std::string(ORBI_BINARY_DIR) + "/ortext.bin"));
  for (const auto& [name, bytes] : StartingDrive()) backing.SetFile(DriveFolder, name, bytes);

  ResetMachine();
  ResetProgramState();
  SetFileBacking(&backing);
  MapDrive('A', DriveFolder, false);
  SetProgramFolder(ProgramFolder);
  SetPrinterSpool("");
  JourneyHost::stopPrint = false;
  FailingOperation = failAt;

  Outcome outcome;
  JourneyHost host(keys, outcome);
  host.failAt = failAt;
  if (setUp) setUp(host);
  Observing = &outcome;
  ObserveGuardedOperations(ObserveSite);
  FailOperationAt(failAt, code);
  SetHost(&host);
  try {
    StartProgram();
  } catch (const ProgramEnd& end) {
    outcome.status = end.status;
  }
  SetHost(nullptr);
  ObserveGuardedOperations(nullptr);
  FailOperationAt(0, code);
  Observing = nullptr;
  ArmErrorHandler(nullptr);
  ResetFiles();
  SetFileBacking(nullptr);

  std::vector<std::string> names;
  (void)backing.ListFiles(DriveFolder, names);
  for (const std::string& name : names) outcome.drive[name] = backing.FileBytes(DriveFolder, name);
  return outcome;
}

}  // namespace robust

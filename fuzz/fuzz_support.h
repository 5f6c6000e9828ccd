// What every harness shares: the whole program run in this process on drives held in
// memory, the platform's own DOS layer in front of them, keys typed at the key waits, and
// the checks that hold after every run whatever the input was.
//
// A run starts the program from the top (title screen, drive and printer questions) and
// ends when its keys are used up at a key wait, or when the program ends by itself. It
// must never crash or leak (the sanitizers say so), never go on for more than
// MaxCheckPoints check points without reaching a key wait, never end on the fatal-error
// screen with an error that only a fault of the program can cause, never change a file it
// only reads, and never leave a file on the drive that it does not write.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "top/top.h"
#include "base/flow.h"
#include "base/program_state.h"
#include "platform/pc.h"
#include "support/memory_backing.h"
#include "support/operation_faults.h"

namespace fuzz {

inline const std::string ProgramFolder = "/program";
inline const std::string DriveFolder = "/drive-a";

// Stops the fuzzer with a message: a fault of the program, shown with its input.
[[noreturn]] inline void Fault(const std::string& what) {
  std::fprintf(stderr, "robustness fault: %s\n", what.c_str());
  std::abort();
}

// A file of this repository or of the fuzz build (read once, at start).
inline std::string RepositoryFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fault("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline const std::string& TextTableFile() {
  static const std::string bytes = RepositoryFile(std::string(ORBI_BINARY_DIR) + "/ortext.bin");
  return bytes;
}

inline const std::string& ExampleFile(const std::string& name) {
  static std::map<std::string, std::string> files;
  auto it = files.find(name);
  if (it == files.end()) {
    it = files.emplace(name, RepositoryFile(std::string(ORBI_SOURCE_DIR) + "/examples/" + name))
             .first;
  }
  return it->second;
}

// The longest stretch of check points between two key waits that an input may cause. A
// check point comes with every line or record read and every line drawn, so an input of a
// few thousand lines, read whole and plotted, stays far below it; only a loop that never
// waits for a key reaches it.
inline constexpr long MaxCheckPoints = 2'000'000;

// Prints the screen at each key wait and at the end (ORBI_FUZZ_SHOW=1 when a harness
// replays a file), so that one can see how far an input takes the program.
inline void ShowScreen() {
  std::fprintf(stderr, "mode %s, bells %llu\n",
               Console().mode == ScreenMode::Text ? "text" : "graphics",
               static_cast<unsigned long long>(Console().bells));
  for (int row = 0; row < TextRows; ++row) {
    std::string text;
    for (int column = 0; column < TextColumns; ++column) {
      const int c = Console().cells[static_cast<std::size_t>(row * TextColumns + column)];
      text += c >= 32 && c < 127 ? static_cast<char>(c) : ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::fprintf(stderr, "%2d|%s\n", row + 1, text.c_str());
  }
}

// In a key list: not a key, but Scroll Lock switched over before the next key.
inline const std::string ScrollLockToggle = ExtendedKey(0);

// Types its keys one at a time, each when the program waits for a key; a run ends when they
// are used up. Counts the check points between key waits.
class KeyHost : public Host {
 public:
  void Pump() override {
    if (++sinceWait_ > MaxCheckPoints) Fault("no key wait within the bound of check points");
    if (sinceWait_ > longest_) longest_ = sinceWait_;
  }
  void WaitEvent() override {
    sinceWait_ = 0;
    if (std::getenv("ORBI_FUZZ_SHOW") != nullptr) ShowScreen();
    for (;;) {
      if (next_ >= keys_.size()) throw ProgramEnd{EndStatus()};
      const std::string& key = keys_[next_++];
      if (key != ScrollLockToggle) {
        PressKey(key);
        return;
      }
      scrollLock_ = !scrollLock_;
    }
  }
  bool ScrollLock() override { return scrollLock_; }
  void Bell() override {}

  void Start(std::vector<std::string> keys) {
    keys_ = std::move(keys);
    next_ = 0;
    sinceWait_ = 0;
    scrollLock_ = false;
  }
  void SetScrollLock(bool on) { scrollLock_ = on; }
  long Longest() const { return longest_; }

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  long sinceWait_ = 0;
  long longest_ = 0;
  bool scrollLock_ = false;
};

// Keys by name, for the harnesses' key plans.
inline std::string F(int n) {
  return ExtendedKey(scan::F1 + n - 1);
}
inline const std::string Enter = "\r";
inline const std::string Esc = "\x1b";

// Answers the two start-up questions: drive A and the given printer type.
inline std::vector<std::string> StartKeys(char printer = 'n') {
  return {"a", Enter, std::string(1, printer), Enter};
}

// A fresh PC on the given backing: drive A and the program folder in it, the printer's
// bytes dropped, the keyboard and screen as at power-on.
inline void ResetPc(MemoryBacking& backing) {
  ResetMachine();
  ResetProgramState();
  FailOperationAt(0, ErrorCode::DeviceIOError);
  SetFileBacking(&backing);
  MapDrive('A', DriveFolder, false);
  SetProgramFolder(ProgramFolder);
  SetPrinterSpool("");
}

// A backing with an empty drive A and a program folder holding the built ortext.bin.
inline void FreshBacking(MemoryBacking& backing) {
  backing = MemoryBacking{};
  backing.AddFolder(ProgramFolder);
  backing.AddFolder(DriveFolder);
  backing.SetFile(ProgramFolder, "ortext.bin", TextTableFile());
}

// A default configuration that the configuration form accepts as it stands (edges, no
// grid, axes, frame; the view question then as the form has it).
inline const std::string DefaultConfig = "3 ,22,10,75,N,Y,Y\r\n\x1a";

inline void AddDefaultConfig(MemoryBacking& backing) {
  backing.SetFile(DriveFolder, "pmconfig.orb", DefaultConfig);
}

// The code on the fatal-error screen, or 0 when it is not showing.
inline int FatalErrorShown() {
  std::string row;
  for (int column = 20; column < 28; ++column) {
    row += static_cast<char>(Console().cells[static_cast<std::size_t>(TextColumns + column - 1)]);
  }
  if (Console().mode != ScreenMode::Text || row != "error = ") return 0;
  int code = 0;
  for (int column = 29; column <= 32; ++column) {
    const int c = Console().cells[static_cast<std::size_t>(TextColumns + column - 1)];
    if (c < '0' || c > '9') break;
    code = 10 * code + (c - '0');
  }
  return code;
}

// Errors that only the program's own mistakes raise (an argument out of range, an
// overflow, a bad channel or record number, a name it built wrongly): never an answer to
// what a file holds or what a user types.
inline bool IsProgramFault(int code) {
  static const std::set<int> faults = {5, 6, 7, 9, 52, 55, 63, 64, 67, 74};
  return faults.count(code) != 0;
}

// Runs the program from its start to its end under this host.
inline void RunProgram(Host& host) {
  SetHost(&host);
  try {
    StartProgram();
  } catch (const ProgramEnd&) {
  }
  SetHost(nullptr);
  ArmErrorHandler(nullptr);
  if (std::getenv("ORBI_FUZZ_SHOW") != nullptr) ShowScreen();
  if (const int code = FatalErrorShown(); IsProgramFault(code)) {
    Fault("the fatal-error screen with error " + std::to_string(code));
  }
}

inline void RunProgram(KeyHost& host, std::vector<std::string> keys) {
  host.Start(std::move(keys));
  RunProgram(static_cast<Host&>(host));
}

// The example data drive of the repository, as its files are.
inline const std::map<std::string, std::string>& ExampleDrive() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> read;
    const std::filesystem::path folder = std::filesystem::path(ORBI_SOURCE_DIR) / "examples";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      read[name] = ExampleFile(name);
    }
    return read;
  }();
  return files;
}

// Names the program may create on its data drive (in capitals), and its scratch files,
// which a run that ends in the middle of a write may leave.
inline bool IsProgramWrittenName(const std::string& name) {
  if (IsScratchName(name)) return true;
  std::string upper;
  for (char c : name) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  auto endsWith = [&](const char* ext) {
    const std::string e(ext);
    return upper.size() > e.size() && upper.compare(upper.size() - e.size(), e.size(), e) == 0;
  };
  return endsWith(".ORB") || endsWith(".VUE") || endsWith(".PLT") || upper == "SCREEN.BAS" ||
         upper == "SCRN.TMP";
}

// The files given to the run are as they were, and nothing else is on the drive but files
// the program writes.
inline void CheckDrive(MemoryBacking& backing, const std::map<std::string, std::string>& given) {
  for (const auto& [name, bytes] : given) {
    if (!backing.HasFile(DriveFolder, name) || backing.FileBytes(DriveFolder, name) != bytes) {
      Fault("the data file " + name + " was changed");
    }
  }
  std::vector<std::string> names;
  (void)backing.ListFiles(DriveFolder, names);
  for (const std::string& name : names) {
    if (given.count(name) == 0 && !IsProgramWrittenName(name)) {
      Fault("a file the program does not write was left on the drive: " + name);
    }
  }
}

// The drive of the example files and the default configuration, fresh, with the PC reset
// onto it.
inline MemoryBacking& ExampleDriveBacking() {
  static MemoryBacking backing;
  FreshBacking(backing);
  for (const auto& [name, bytes] : ExampleDrive()) backing.SetFile(DriveFolder, name, bytes);
  AddDefaultConfig(backing);
  ResetPc(backing);
  return backing;
}

// Types the keys into the program on that drive, one at each key wait, and checks the
// drive afterwards.
inline void RunOnExampleDrive(std::vector<std::string> keys) {
  MemoryBacking& backing = ExampleDriveBacking();
  static KeyHost host;
  RunProgram(host, std::move(keys));
  CheckDrive(backing, ExampleDrive());
}

// The fuzzer's bytes as text.
inline std::string Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Cuts `count` pieces off the front of the input, each as long as the 16-bit length before
// it says (or what is left); the rest is the last piece.
inline std::vector<std::string> SplitPieces(std::string input, int count) {
  std::vector<std::string> pieces;
  for (int i = 0; i + 1 < count; ++i) {
    std::size_t length = 0;
    if (input.size() >= 2) {
      length = static_cast<unsigned char>(input[0]) |
               (static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8);
      input.erase(0, 2);
    } else {
      input.clear();
    }
    length = std::min(length, input.size());
    pieces.push_back(input.substr(0, length));
    input.erase(0, length);
  }
  pieces.push_back(std::move(input));
  return pieces;
}

}  // namespace fuzz

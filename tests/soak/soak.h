// The random-key soak: the headless host driven by a seeded stream of keys (function keys,
// form keys, typed characters, now and then a whole plot command) with drive and printer
// faults switched on and off, on a copy of the example drive held in memory. Escape at the
// main menu ends the program; the soak then starts it again on the same drive.
//
// After every run of the program it checks: no key wait more than MaxCheckPoints check
// points after the last, no fatal-error screen for an error only a fault of the program can
// raise, the example files unchanged byte for byte, no file on the drive but those the
// program writes (scratch files only where a disk fault may have interrupted their write),
// and every file the program wrote readable by the program again. Crashes and leaks are
// the sanitizers' to report. A failure names the seed, so that the run can be repeated.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "top/top.h"
#include "base/flow.h"
#include "base/program_state.h"
#include "base/sites.h"
#include "parts/forms/forms.h"
#include "hosts/headless_host.h"
#include "hosts/key_script.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "support/memory_backing.h"

namespace soak {

inline const std::string ProgramFolder = "/program";
inline const std::string DriveFolder = "/drive-a";
inline constexpr long MaxCheckPoints = 2'000'000;
inline constexpr long KeysPerRun = 4000;  // at most, before the soak starts the program anew

struct Result {
  bool ok = true;
  std::string failure;      // what went wrong, with the seed
  long keys = 0;            // keys typed in all
  long runs = 0;            // times the program was started
  long fullDiskRuns = 0;    // runs on a disk that fills up
  long plots = 0;           // key waits seen on the graphics screen
  long longestStretch = 0;  // check points between two key waits, at most
};

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

inline bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The headless host with the soak's bound on check points; it ends the run where its keys
// end, without the dumps a script's end writes.
class SoakHost : public HeadlessHost {
 public:
  SoakHost(const std::vector<keyscript::Item>& items, long keyItems, Result& result)
      : HeadlessHost(keyscript::Script(items), "/nonexistent", "/nonexistent"),
        keysLeft_(keyItems),
        result_(result) {}
  void Pump() override {
    if (++sinceWait_ > MaxCheckPoints) throw Stuck{};
    HeadlessHost::Pump();
  }
  void WaitEvent() override {
    result_.longestStretch = std::max(result_.longestStretch, sinceWait_);
    sinceWait_ = 0;
    if (Console().mode == ScreenMode::Graphics) ++result_.plots;
    if (trace) Trace();
    if (KeysWaiting() > 0) return;
    if (keysLeft_ == 0) throw ProgramEnd{EndStatus()};
    --keysLeft_;
    ++result_.keys;
    HeadlessHost::WaitEvent();
  }
  struct Stuck {};
  bool trace = false;  // prints the screen at every key wait (ORBI_SOAK_TRACE=run)

 private:
  static void Trace() {
    std::string text = Console().mode == ScreenMode::Text ? "text" : "graphics";
    for (int row = 1; row <= TextRows; ++row) {
      std::string line;
      for (int column = 1; column <= TextColumns; ++column) {
        const int c =
            Console().cells[static_cast<std::size_t>((row - 1) * TextColumns + column - 1)];
        line += c >= 32 && c < 127 ? static_cast<char>(c) : ' ';
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!line.empty()) text += "\n  " + std::to_string(row) + "|" + line;
    }
    std::fprintf(stderr, "---- %s\n", text.c_str());
  }

  long keysLeft_;
  long sinceWait_ = 0;
  Result& result_;
};

// The seeded stream of keys and directives.
class KeyStream {
 public:
  explicit KeyStream(std::uint64_t seed) : random_(seed) {}

  // One run's items; `keyItems` counts those that the host types at a key wait.
  std::vector<keyscript::Item> Run(long keys, long& keyItems, bool& diskFaults) {
    std::vector<keyscript::Item> items;
    keyItems = 0;
    // The start-up answers, mostly right; a printer that prints now and then.
    Key(items, keyItems, "a");
    Key(items, keyItems, "\r");
    Key(items, keyItems, Pick({"n", "e", "i"}));
    Key(items, keyItems, "\r");
    while (keyItems < keys) {
      const int roll = Roll(1000);
      if (roll < 12) {
        keyscript::Item item;
        item.kind = keyscript::ItemKind::Drive;
        item.drive = 'A';
        const int what = Roll(10);
        item.driveAction = what < 4   ? keyscript::DriveAction::NotReady
                           : what < 8 ? keyscript::DriveAction::Ready
                           : what < 9 ? keyscript::DriveAction::Protect
                                      : keyscript::DriveAction::Unprotect;
        if (what < 4 || what == 8) diskFaults = true;
        items.push_back(item);
      } else if (roll < 20) {
        keyscript::Item item;
        item.kind = keyscript::ItemKind::Printer;
        const int what = Roll(6);
        item.printer = what < 3   ? PrinterFault::None
                       : what < 4 ? PrinterFault::OutOfPaper
                       : what < 5 ? PrinterFault::DeviceFault
                                  : PrinterFault::TimeOut;
        items.push_back(item);
      } else if (roll < 25) {
        keyscript::Item item;
        item.kind = keyscript::ItemKind::ScrollLock;
        item.on = Roll(2) == 0;
        items.push_back(item);
      } else if (roll < 30) {
        // A key during the next long piece of work: a function key, mostly F9.
        keyscript::Item item;
        item.kind = keyscript::ItemKind::Busy;
        item.count = Roll(400);
        keyscript::Item key;
        key.key = Roll(2) == 0 ? FunctionKey(9) : FunctionKey(1 + Roll(10));
        item.items.push_back(key);
        items.push_back(item);
      } else if (roll < 33) {
        keyscript::Item item;
        item.kind = keyscript::ItemKind::Ahead;
        for (int i = 0, n = 1 + Roll(4); i < n; ++i) {
          keyscript::Item key;
          key.key = AnyKey();
          item.items.push_back(key);
        }
        items.push_back(item);
        ++keyItems;
      } else if (roll < 70) {
        // A whole plot command, with a file and a field that may be right.
        for (const std::string& key :
             {FunctionKey(1), Pick({"m", "r", "w", "b", "o", "x", "\r"}), std::string("\r"),
              Pick({"a", "u", "r", "c", "s", "m", "b", "x", "\r"}), std::string("\r"),
              FunctionKey(10), FunctionKey(10)}) {
          Key(items, keyItems, key);
        }
      } else if (roll < 85) {
        // A save under a short name, now and then one that cannot be a name.
        Key(items, keyItems, FunctionKey(2));
        for (int i = 0, n = Roll(9); i < n; ++i) {
          Key(items, keyItems,
              Roll(8) == 0 ? AnyKey() : std::string(1, static_cast<char>('a' + Roll(4))));
        }
        Key(items, keyItems, "\r");
      } else if (roll < 95) {
        // A load of a saved plot by the start of its name.
        for (const std::string& key :
             {FunctionKey(3), std::string(1, static_cast<char>('a' + Roll(4))),
              std::string("\r")}) {
          Key(items, keyItems, key);
        }
      } else if (roll < 105) {
        // The view menu with a number in a field or two.
        Key(items, keyItems, FunctionKey(5));
        for (int i = 0, n = Roll(8); i < n; ++i) {
          Key(items, keyItems,
              Roll(3) == 0 ? std::string("\r") : std::string(1, static_cast<char>('0' + Roll(10))));
        }
        Key(items, keyItems, FunctionKey(10));
      } else {
        Key(items, keyItems, AnyKey());
      }
    }
    return items;
  }

  int Roll(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

 private:
  static std::string FunctionKey(int n) { return ExtendedKey(scan::F1 + n - 1); }

  std::string Pick(std::initializer_list<const char*> keys) {
    auto it = keys.begin();
    std::advance(it, Roll(static_cast<int>(keys.size())));
    return *it;
  }

  std::string AnyKey() {
    const int roll = Roll(1000);
    if (roll < 180) return FunctionKey(1 + Roll(10));
    if (roll < 300) return "\r";
    if (roll < 315) return "\x1b";  // Escape: at the main menu the program ends
    if (roll < 415) return std::string(1, static_cast<char>('0' + Roll(10)));
    if (roll < 500) return Pick({"Y", "N", "y", "n", "-", "+", ".", " "});
    if (roll < 700) return std::string(1, static_cast<char>('a' + Roll(26)));
    if (roll < 850) {
      static const int editing[] = {scan::ShiftTab, scan::Home,   scan::Up,    scan::PageUp,
                                    scan::Left,     scan::Right,  scan::End,   scan::Down,
                                    scan::PageDown, scan::Insert, scan::Delete};
      return ExtendedKey(editing[Roll(static_cast<int>(std::size(editing)))]);
    }
    if (roll < 880) return Pick({"\b", "\t"});
    if (roll < 940) return std::string(1, static_cast<char>(32 + Roll(95)));
    if (roll < 960) return std::string(1, static_cast<char>(1 + Roll(31)));
    if (roll < 980) return std::string(1, static_cast<char>(128 + Roll(128)));
    return ExtendedKey(Roll(256));  // any extended key, F11 and Alt keys included
  }

  static void Key(std::vector<keyscript::Item>& items, long& keyItems, const std::string& key) {
    keyscript::Item item;
    item.key = key;
    items.push_back(item);
    ++keyItems;
  }

  std::mt19937_64 random_;
};

// A file's first bytes, readable.
inline std::string Escaped(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < 80; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c < 127 && c != '\\') {
      text += static_cast<char>(c);
    } else {
      static const char digits[] = "0123456789abcdef";
      text += "\\x";
      text += digits[c >> 4];
      text += digits[c & 15];
    }
  }
  return text;
}

// Reads every file the program wrote with the program's own readers; what failed, or empty.
// The DOS name (code page 437) that a host name (UTF-8) spells.
inline std::string DosSpelling(const std::string& hostName) {
  std::string codes;
  for (std::size_t at = 0; at < hostName.size();) {
    const long c = DecodeUtf8(hostName, at);
    const int code = c < 0 ? -1 : UnicodeToCp437(static_cast<char32_t>(c));
    codes += static_cast<char>(code < 0 ? '?' : code);
  }
  return codes;
}

inline std::string UnreadableWrittenFile(MemoryBacking& backing) {
  std::vector<std::string> names;
  (void)backing.ListFiles(DriveFolder, names);
  static std::string raised;
  ArmErrorHandler([](ErrorCode code, OperationSite site) {
    // A file that is not there falls back as in the program (the per-file configuration
    // file of the default one's check).
    if (code == ErrorCode::FileNotFound && site == OperationSite{Site::ConfigOpenFile}) {
      throw Fallback{site};
    }
    raised = "error " + std::to_string(static_cast<int>(code)) + " at site " +
             std::to_string(site.number);
    throw raised;
  });
  std::string failure;
  for (const std::string& name : names) {
    const std::string upper = Upper(DosSpelling(name));
    const std::string stem = upper.substr(0, upper.find('.'));
    ResetProgramState();
    SetStartValues();
    State.DataDrive = 'A';
    State.DataFileBase = (stem + "        ").substr(0, 8);
    try {
      if (EndsWith(upper, ".ORB")) {
        // The per-file file, or with a base that has none the default one.
        if (upper == "PMCONFIG.ORB") State.DataFileBase = "~NOFILE~";
        std::vector<FormField> fields = ConfigFormFields();
        LoadConfig(fields);
        for (int i = 0; i < 4; ++i) {
          const std::string& t = fields[static_cast<std::size_t>(i)].text;
          if (t.find_first_not_of("0123456789 ") != std::string::npos) {
            failure = name + " holds an edge that is no whole number";
          }
        }
        for (int i = 4; i < 7; ++i) {
          const std::string& t = fields[static_cast<std::size_t>(i)].text;
          // The form writes a switch as its one cell: Y, N, or a blank when none was typed.
          if (t != "Y" && t != "N" && t != " ") {
            failure = name + " holds an answer that is no Y, N or blank";
          }
        }
      } else if (EndsWith(upper, ".VUE")) {
        std::vector<FormField> fields = ViewFormFields();
        LoadViewFile(fields);
      } else if (EndsWith(upper, ".PLT") || upper == "SCREEN.BAS") {
        const std::string bytes = backing.FileBytes(DriveFolder, name);
        if (bytes.size() != 16392 || static_cast<unsigned char>(bytes[0]) != 253 ||
            bytes.back() != 26) {
          failure = name + " is not a whole screen image file";
        }
        ScreenImage image{};
        LoadImage("A:" + upper, image.data(), image.size(), 0, OperationSite{1});
      }
    } catch (const std::string& error) {
      failure = name + " cannot be read again: " + error;
    } catch (const Fallback&) {
      failure = name + " cannot be read again: a fallback";
    } catch (const GoToMainMenu&) {
      failure = name + " cannot be read again: the main menu";
    }
    CloseAll();
    if (!failure.empty()) {
      failure += " (it holds \"" + Escaped(backing.FileBytes(DriveFolder, name)) + "\")";
      break;
    }
  }
  ArmErrorHandler(nullptr);
  return failure;
}

inline std::string RowText(int row) {
  std::string line;
  for (int column = 1; column <= TextColumns; ++column) {
    line += static_cast<char>(
        Console().cells[static_cast<std::size_t>((row - 1) * TextColumns + column - 1)]);
  }
  return line;
}

// The code shown on the fatal-error screen, 0 when it is not showing.
inline int FatalErrorShown() {
  const auto cell = [](int row, int column) {
    return static_cast<char>(
        Console().cells[static_cast<std::size_t>((row - 1) * TextColumns + column - 1)]);
  };
  std::string start;
  for (int column = 20; column < 28; ++column) start += cell(2, column);
  if (Console().mode != ScreenMode::Text || start != "error = ") return 0;
  int code = 0;
  for (int column = 29; cell(2, column) >= '0' && cell(2, column) <= '9'; ++column) {
    code = 10 * code + (cell(2, column) - '0');
  }
  return code;
}

// Runs the soak for `keys` keys from `seed`.
inline Result Run(std::uint64_t seed, long keys) {
  Result result;
  const std::filesystem::path examples = std::filesystem::path(ORBI_SOURCE_DIR) / "examples";
  std::map<std::string, std::string> data;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.is_regular_file())
      data[entry.path().filename().string()] = ReadHostFile(entry.path());
  }
  MemoryBacking backing;
  backing.AddFolder(ProgramFolder);
  backing.AddFolder(DriveFolder);
  backing.SetFile(ProgramFolder, "ortext.bin",
                  ReadHostFile(std::filesystem::path(ORBI_BINARY_DIR) / "ortext.bin"));
  for (const auto& [name, bytes] : data) backing.SetFile(DriveFolder, name, bytes);
  // A default configuration the form accepts, so that plot commands get as far as a plot.
  backing.SetFile(DriveFolder, "pmconfig.orb", "3 ,22,10,75,N,Y,Y\r\n\x1a");

  KeyStream stream(seed);
  std::map<std::string, std::string> leftovers;  // scratch files a fault left behind
  auto fail = [&](const std::string& what) {
    result.ok = false;
    result.failure = "soak seed " + std::to_string(seed) + ", run " + std::to_string(result.runs) +
                     ", after " + std::to_string(result.keys) + " keys: " + what;
  };

  while (result.ok && result.keys < keys) {
    ++result.runs;
    bool diskFaults = false;
    long keyItems = 0;
    // Every run's stream is as long, so that a seed's first keys never depend on how many
    // keys the soak types in all; the host stops where the soak's keys end.
    std::vector<keyscript::Item> items = stream.Run(KeysPerRun, keyItems, diskFaults);
    keyItems = std::min(keyItems, keys - result.keys);
    // Now and then a disk that fills up during the run.
    const bool full = stream.Roll(20) == 0;
    backing.SetSpaceLimit(full ? 120000 + static_cast<std::uint64_t>(stream.Roll(40000))
                               : UINT64_MAX);

    ResetMachine();
    ResetProgramState();
    SetFileBacking(&backing);
    MapDrive('A', DriveFolder, false);
    SetProgramFolder(ProgramFolder);
    SetPrinterSpool("");
    SoakHost host(items, keyItems, result);
    if (const char* run = std::getenv("ORBI_SOAK_TRACE"); run != nullptr) {
      host.trace = std::atol(run) == result.runs;
    }
    SetHost(&host);
    try {
      StartProgram();
    } catch (const ProgramEnd&) {
    } catch (const SoakHost::Stuck&) {
      fail("no key wait within " + std::to_string(MaxCheckPoints) + " check points");
    }
    SetHost(nullptr);
    ArmErrorHandler(nullptr);
    // No press left over from the run may act while the files are read back.
    ResetKeyboard();
    ResetFiles();
    MapDrive('A', DriveFolder, false);
    backing.SetSpaceLimit(UINT64_MAX);
    if (!result.ok) break;
    // A run whose keys ran out while the save asked for its name leaves its scratch file.
    const bool inSave = Console().mode == ScreenMode::Graphics &&
                        RowText(10).find("filename for saved plot") != std::string::npos;

    // A full disk too is answered (the copy kept in memory, a save asked to be retried).
    if (full) ++result.fullDiskRuns;
    if (FatalErrorShown() != 0) {
      const std::string line = RowText(2);
      fail("the fatal-error screen: " + line.substr(line.find_first_not_of(' ')));
      break;
    }
    for (const auto& [name, bytes] : data) {
      if (!backing.HasFile(DriveFolder, name) || backing.FileBytes(DriveFolder, name) != bytes) {
        fail("the data file " + name + " was changed");
      }
    }
    std::vector<std::string> names;
    (void)backing.ListFiles(DriveFolder, names);
    for (const std::string& name : names) {
      if (data.count(name) != 0) continue;
      const std::string upper = Upper(name);
      if (EndsWith(upper, ".ORB") || EndsWith(upper, ".VUE") || EndsWith(upper, ".PLT") ||
          upper == "SCREEN.BAS") {
        continue;
      }
      if (upper == "SCRN.TMP" || IsScratchName(name)) {
        // A scratch file stays only where a disk fault (or a full disk) cut its write short.
        const std::string bytes = backing.FileBytes(DriveFolder, name);
        const auto old = leftovers.find(name);
        if (diskFaults || full || (inSave && upper == "SCRN.TMP") ||
            (old != leftovers.end() && old->second == bytes)) {
          leftovers[name] = bytes;
          continue;
        }
        fail("the scratch file " + name + " was left behind without a disk fault");
        continue;
      }
      fail("a file the program does not write is on the drive: " + name);
    }
    if (!result.ok) break;
    if (const std::string unreadable = UnreadableWrittenFile(backing); !unreadable.empty()) {
      fail(unreadable);
    }
    ResetFiles();
  }
  SetFileBacking(nullptr);
  return result;
}

}  // namespace soak

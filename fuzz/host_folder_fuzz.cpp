// The host's own folders: the whole plot command, a saved plot, label mode, a printout and
// a load on a real temporary folder, with links planted under names the program reads and
// writes (to files outside the drive, or to nothing), sub-folders under others, and the
// folder changed by the harness at a chosen check point (a new listing renamed over the one
// being read, the listing removed, a file of another letter case put beside one, a
// sub-folder put in place of the copy file, the folder taken away). The harness's host
// counts the check points, so every input replays exactly.
//
// The input: byte 0 the planted entries (a bit each, see Plants), byte 1 the change, bytes
// 2 and 3 the check point it is made at, byte 4 the field typed (nothing, or one letter);
// the rest is the listing FUZZ.LST, up to 1 MB.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <system_error>

#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace fuzz;

constexpr std::size_t Header = 5;
constexpr std::size_t MaxListing = 1 << 20;

// A folder of this process for the inputs, emptied for each, removed at the end.
const fs::path& Base() {
  static const fs::path base = [] {
    const fs::path path = fs::temp_directory_path() / ("orbi-fuzz-" + std::to_string(getpid()));
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Base(), ignored);
    });
    return path;
  }();
  return base;
}

struct Folders {
  fs::path drive;
  fs::path outside;
};

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What is planted in the drive before the run, one bit of the first byte each.
struct Plant {
  const char* name;
  enum Kind { LinkOut, Dangling, Folder } kind;
};
constexpr Plant Plants[] = {
    {"SCREEN.BAS", Plant::LinkOut}, {"SCRN.TMP", Plant::Folder},   {"FUZZ.ORB", Plant::Dangling},
    {"PIC.PLT", Plant::LinkOut},    {"pmconfig.orb", Plant::LinkOut}, {"FUZZ.VUE", Plant::Folder},
    {"PIC.PLT", Plant::Dangling},
};

void PlantEntries(const Folders& at, unsigned bits) {
  for (std::size_t i = 0; i < std::size(Plants); ++i) {
    if ((bits & (1u << i)) == 0) continue;
    const Plant& plant = Plants[i];
    const fs::path where = at.drive / plant.name;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(where, ec))) continue;
    switch (plant.kind) {
      case Plant::LinkOut: {
        const fs::path target = at.outside / plant.name;
        Write(target, std::string(plant.name) == "pmconfig.orb" ? DefaultConfig : "outside");
        fs::create_symlink(target, where, ec);
        break;
      }
      case Plant::Dangling:
        fs::create_symlink(at.outside / ("missing-" + std::string(plant.name)), where, ec);
        break;
      case Plant::Folder:
        fs::create_directory(where, ec);
        Write(where / "KEEP", "kept");
        break;
    }
  }
}

// The change the harness makes at its check point.
void Change(const Folders& at, int kind) {
  std::error_code ec;
  switch (kind) {
    case 1:  // a new listing renamed over the one being read
      Write(at.drive / "NEW.TMP", ExampleFile("WEEKLY.LST"));
      fs::rename(at.drive / "NEW.TMP", at.drive / "FUZZ.LST", ec);
      break;
    case 2:
      fs::remove(at.drive / "FUZZ.LST", ec);
      break;
    case 3:  // another spelling of a name the program looks for
      Write(at.drive / "fuzz.orb", "5 ,20,5 ,70,N,Y,Y\r\n\x1a");
      break;
    case 4:  // a sub-folder in place of the copy file
      fs::remove(at.drive / "SCREEN.BAS", ec);
      fs::create_directory(at.drive / "SCREEN.BAS", ec);
      break;
    case 5:  // the folder taken away: the drive is not ready from here on
      fs::rename(at.drive, at.drive.string() + "-gone", ec);
      break;
    default:
      break;
  }
}

// Types the keys and makes the change at its check point.
class ChangingHost : public KeyHost {
 public:
  void Pump() override {
    KeyHost::Pump();
    if (++checkPoints_ != at_ || change_ == nullptr) return;
    change_();
    changed_ = true;
  }
  void Plan(long at, std::function<void()> change) {
    at_ = at;
    checkPoints_ = 0;
    change_ = std::move(change);
    changed_ = false;
  }
  bool Changed() const { return changed_; }

 private:
  long at_ = 0;
  long checkPoints_ = 0;
  std::function<void()> change_;
  bool changed_ = false;
};

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string what;
    if (entry.is_symlink(ec)) {
      what = "link to " + fs::read_symlink(entry.path(), ec).string();
    } else if (entry.is_directory(ec)) {
      what = "folder";
    } else {
      what = RepositoryFile(entry.path().string());
    }
    files[entry.path().filename().string()] = what;
  }
  return files;
}

// Nothing outside the drive changed or appeared; in the drive, only names the program
// writes are new, and what was planted is as planted unless the program wrote over it.
void CheckFolders(const Folders& at, const std::map<std::string, std::string>& outside,
                  const std::map<std::string, std::string>& drive, bool changed) {
  if (FilesIn(at.outside) != outside) Fault("a file outside the drive was changed or made");
  for (const auto& [name, what] : FilesIn(at.drive)) {
    if (IsProgramWrittenName(name)) continue;
    const auto before = drive.find(name);
    if (before == drive.end()) Fault("a file the program does not write is in the drive: " + name);
    // The listing is the harness's to change, and otherwise only read.
    if ((name != "FUZZ.LST" || !changed) && before->second != what) {
      Fault("a file the program only reads changed: " + name);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < Header || size > Header + MaxListing) return 0;
  static ChangingHost host;
  std::error_code ec;
  fs::remove_all(Base(), ec);
  const Folders at{Base() / "drive", Base() / "outside"};
  fs::create_directories(at.drive);
  fs::create_directories(at.outside);
  Write(at.drive / "FUZZ.LST", Bytes(data + Header, size - Header));
  PlantEntries(at, data[0]);
  // A default configuration the form accepts, unless a link to one was planted.
  if (!fs::exists(fs::symlink_status(at.drive / "pmconfig.orb", ec))) {
    Write(at.drive / "pmconfig.orb", DefaultConfig);
  }
  const auto outside = FilesIn(at.outside);
  const auto drive = FilesIn(at.drive);

  ResetMachine();
  ResetProgramState();
  FailOperationAt(0, ErrorCode::DeviceIOError);
  MapDrive('A', at.drive.string(), (data[0] & 0x80) != 0);
  SetProgramFolder(ORBI_BINARY_DIR);
  SetPrinterSpool("");
  const long checkPoint = data[2] | (static_cast<long>(data[3]) << 8);
  host.Plan(checkPoint, [&at, kind = data[1] % 6] { Change(at, kind); });

  std::vector<std::string> keys = StartKeys('e');
  keys.insert(keys.end(), {F(1), Enter});
  if (const int letter = data[4] % 27; letter != 0) keys.emplace_back(1, 'a' + letter - 1);
  // Any message's key, the configuration form and the view form as they stand, a save,
  // label mode, a printout, a load.
  keys.insert(keys.end(), {Enter, "x", F(10), F(10), F(2), "P", "I", "C", Enter, "x", F(6), "A",
                           "\b", F(4), F(3), Enter, "x", F(9), Esc});
  RunProgram(host, keys);
  // What the run changed is looked at where the folder is now.
  if (!fs::exists(at.drive)) fs::rename(at.drive.string() + "-gone", at.drive, ec);
  CheckFolders(at, outside, drive, host.Changed());
  ResetFiles();
  return 0;
}

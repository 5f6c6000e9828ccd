// Screen image files, whatever they hold: ortext.bin read at start and used by label mode,
// a saved plot loaded with F3, the copy file SCREEN.BAS read back after each plot, and the
// scratch file scrn.tmp read back after a save. The last two are written by the program
// itself, so the drive is made to hold the fuzzer's bytes in their place, as a failing or
// shared disk might.
//
// The first byte picks the file (0 ortext.bin, 1 a saved plot, 2 SCREEN.BAS, 3 scrn.tmp);
// the rest is what it holds. Every run goes on to label mode, a print and the main menu.
#include <cctype>

#include "fuzz_support.h"

namespace {

// Stores the given bytes in place of whatever the program puts under one name (every file
// it writes is renamed into place from its scratch file).
class TamperingBacking : public MemoryBacking {
 public:
  std::string target;  // in capitals; empty: none
  std::string bytes;
  HostError Rename(const std::string& folder, const std::string& from,
                   const std::string& to) override {
    const HostError e = MemoryBacking::Rename(folder, from, to);
    std::string upper;
    for (char c : to) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (e == HostError::None && upper == target) SetFile(folder, to, bytes);
    return e;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static TamperingBacking backing;
  static fuzz::KeyHost host;
  using namespace fuzz;
  FreshBacking(backing);
  backing.target.clear();
  const std::string bytes = Bytes(data + 1, size - 1);
  std::map<std::string, std::string> given = {{"WEEKLY.LST", ExampleFile("WEEKLY.LST")}};
  const std::vector<std::string> plot = {F(1), Enter, "r", Enter, F(10)};
  std::vector<std::string> keys = StartKeys('e');
  switch (data[0] % 4) {
    case 0:
      backing.SetFile(ProgramFolder, "ortext.bin", bytes);
      keys.insert(keys.end(), plot.begin(), plot.end());
      break;
    case 1:
      given["FUZZ.PLT"] = bytes;
      keys.push_back(F(3));
      keys.push_back(Enter);
      break;
    case 2:
      backing.target = "SCREEN.BAS";
      backing.bytes = bytes;
      keys.insert(keys.end(), plot.begin(), plot.end());
      break;
    default:
      backing.target = "SCRN.TMP";
      backing.bytes = bytes;
      keys.insert(keys.end(), plot.begin(), plot.end());
      keys.insert(keys.end(), {F(2), "P", "I", "C", Enter, "x", F(3), Enter});
      break;
  }
  for (const auto& [name, file] : given) backing.SetFile(DriveFolder, name, file);
  AddDefaultConfig(backing);
  ResetPc(backing);
  keys.insert(keys.end(), {"x", F(6), "A", "B", "\b", F(4), "x", F(9), Esc});
  RunProgram(host, keys);
  CheckDrive(backing, given);
  return 0;
}

// Configuration and view files read by the forms: the per-file configuration file, the
// default configuration file and the view file of the example listing WEEKLY.LST, loaded
// into the configuration and view forms, accepted or written back, and plotted.
//
// The first byte picks what the keys do with the forms: accept them as loaded; write both
// configuration files and the view file, then plot again from what was written; or write
// only the view file from the view menu and plot again. Then come WEEKLY.ORB and
// pmconfig.orb, each after its 16-bit little-endian length, and the rest is WEEKLY.vue.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static MemoryBacking backing;
  static fuzz::KeyHost host;
  using namespace fuzz;
  FreshBacking(backing);
  const std::map<std::string, std::string> given = {{"WEEKLY.LST", ExampleFile("WEEKLY.LST")}};
  backing.SetFile(DriveFolder, "WEEKLY.LST", given.at("WEEKLY.LST"));
  const std::vector<std::string> pieces = SplitPieces(Bytes(data + 1, size - 1), 3);
  backing.SetFile(DriveFolder, "WEEKLY.ORB", pieces[0]);
  backing.SetFile(DriveFolder, "pmconfig.orb", pieces[1]);
  backing.SetFile(DriveFolder, "WEEKLY.vue", pieces[2]);
  ResetPc(backing);

  std::vector<std::string> keys = StartKeys();
  const std::vector<std::string> plot = {F(1), Enter, "r", Enter};
  keys.insert(keys.end(), plot.begin(), plot.end());
  const std::vector<std::string> accept = {F(10), "x", F(10), "x", F(10), "x", F(10)};
  std::vector<std::string> forms;
  switch (data[0] % 3) {
    case 0:
      forms = {F(10), "x", F(10), "x", F(10), F(5), F(10), "x", F(10)};
      break;
    case 1:
      // Both configuration files and the view question, then the view form saved.
      forms = {Enter, Enter, Enter, Enter, Enter, Enter, Enter, "Y",   Enter, "Y",   Enter, "Y",
               F(10), "x",   F(10), Enter, Enter, Enter, Enter, Enter, "Y",   F(10), "x",   F(10)};
      break;
    default:
      forms = {F(10), "x",   F(10), "x", F(10), F(5), Enter, Enter,
               Enter, Enter, Enter, "Y", F(10), "x",  F(10)};
      break;
  }
  keys.insert(keys.end(), forms.begin(), forms.end());
  keys.push_back(F(9));
  keys.insert(keys.end(), plot.begin(), plot.end());
  keys.insert(keys.end(), accept.begin(), accept.end());
  keys.push_back(F(9));
  keys.push_back(Esc);
  RunProgram(host, keys);
  CheckDrive(backing, given);
  return 0;
}

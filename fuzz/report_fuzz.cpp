// A report listing read by the whole plot command: the file chooser, the field chooser on
// its headings, the listing reader, the configuration form and the drawing, then the view
// form, the data line and the main menu.
//
// The first byte picks the field typed at the field chooser (nothing, or one letter); the
// rest is the listing, FUZZ.LST on drive A.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static MemoryBacking backing;
  static fuzz::KeyHost host;
  using namespace fuzz;
  FreshBacking(backing);
  const std::map<std::string, std::string> given = {{"FUZZ.LST", Bytes(data + 1, size - 1)}};
  for (const auto& [name, bytes] : given) backing.SetFile(DriveFolder, name, bytes);
  AddDefaultConfig(backing);
  ResetPc(backing);

  std::vector<std::string> keys = StartKeys();
  keys.push_back(F(1));
  keys.push_back(Enter);  // the one listing
  if (const int letter = data[0] % 27; letter != 0) keys.emplace_back(1, 'a' + letter - 1);
  keys.push_back(Enter);
  keys.push_back("x");    // any message's key
  keys.push_back(F(10));  // the configuration form as it stands
  keys.push_back(F(10));  // the data line off
  keys.push_back(F(5));
  keys.push_back(F(10));  // the view form as it stands: a re-plot
  keys.push_back(F(9));
  keys.push_back(Esc);
  RunProgram(host, keys);
  CheckDrive(backing, given);
  return 0;
}

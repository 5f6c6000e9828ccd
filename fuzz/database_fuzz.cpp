// A database read by the whole plot command: the file chooser, the database field chooser
// on the header, the reader of the index and the data records, the configuration form and
// the drawing, then the main menu.
//
// The first byte picks the field typed (nothing, or one letter); then come the header and
// the index, each after its 16-bit little-endian length, and the rest is the data file:
// FUZZ.HDR, FUZZ.INX and FUZZ.DTA on drive A.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static MemoryBacking backing;
  static fuzz::KeyHost host;
  using namespace fuzz;
  FreshBacking(backing);
  const std::vector<std::string> pieces = SplitPieces(Bytes(data + 1, size - 1), 3);
  const std::map<std::string, std::string> given = {
      {"FUZZ.HDR", pieces[0]}, {"FUZZ.INX", pieces[1]}, {"FUZZ.DTA", pieces[2]}};
  for (const auto& [name, bytes] : given) backing.SetFile(DriveFolder, name, bytes);
  AddDefaultConfig(backing);
  ResetPc(backing);

  std::vector<std::string> keys = StartKeys();
  keys.push_back(F(1));
  keys.push_back(Enter);  // the one database
  if (const int letter = data[0] % 27; letter != 0) keys.emplace_back(1, 'a' + letter - 1);
  keys.push_back(Enter);
  keys.push_back(F(10));  // any message's key, or the configuration form as it stands
  keys.push_back(F(10));  // the view form as it stands
  keys.push_back(F(10));
  keys.push_back("x");
  keys.push_back(F(9));
  keys.push_back(Esc);
  RunProgram(host, keys);
  CheckDrive(backing, given);
  return 0;
}

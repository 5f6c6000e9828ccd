// orbi_mkdb DESCRIPTION [FOLDER]: writes the database a description tells of (see mkdb.h)
// into FOLDER (default: the current folder) as BASE.HDR, BASE.DTA and BASE.INX.
#include <fstream>
#include <iostream>

#include "mkdb.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: orbi_mkdb DESCRIPTION [FOLDER]\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "orbi_mkdb: cannot read " << argv[1] << "\n";
    return 1;
  }
  try {
    mkdb::Write(mkdb::Parse(in), argc == 3 ? argv[2] : ".");
  } catch (const std::runtime_error& e) {
    std::cerr << "orbi_mkdb: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

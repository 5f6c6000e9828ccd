// Writing a form's one-line text file whole under a scratch name, then putting it in place.
#include "parts/forms/text_file.h"

namespace {
constexpr int WriteChannel = 1;
}

void WriteTextFileSafely(std::string_view name, std::string_view line, const TextFileSites& sites) {
  OpenOutput(WriteChannel, name, sites.open);
  WriteLine(WriteChannel, line, sites.write);
  Close(WriteChannel, sites.close);
  PutFileInPlace(WriteChannel, sites.replace);
}

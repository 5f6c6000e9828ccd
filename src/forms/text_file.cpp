/*
 * Replaces a one-line text file by way of a scratch file, so that `name` is touched only in the
 * last step.
 */
#include "program.h"

#include "forms/text_file.h"

namespace {
constexpr int WriteChannel = 1;
}

std::string ScratchFileName(std::string_view name) {
  const std::size_t colon = name.find(':');
  const std::size_t baseStart = colon == std::string_view::npos ? 0 : colon + 1;
  // The search starts after the colon: "B:PLOT.CFG" gives "B:PLOT.$$$", and so does "B:PLOT".
  const std::size_t dot = name.find('.', baseStart);
  const std::string_view stem = name.substr(0, dot == std::string_view::npos ? name.size() : dot);
  return std::string(stem) + ".$$$";
}

void WriteTextFileSafely(std::string_view name, std::string_view line, const TextFileSites& sites) {
  const std::string scratch = ScratchFileName(name);
  OpenOutput(WriteChannel, scratch, sites.open);
  WriteLine(WriteChannel, line, sites.write);
  Close(WriteChannel, sites.close);
  // Comes after the close, because only then is the scratch file complete.
  ReplaceFile(scratch, name, sites.replace);
}

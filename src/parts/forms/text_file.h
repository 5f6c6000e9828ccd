// Writing the one-line text files of the forms (configuration and view files) so that a
// failed write never leaves a damaged file behind.
#pragma once

#include <string>
#include <string_view>

#include "platform/errors.h"

struct TextFileSites {
  OperationSite open;
  OperationSite write;
  OperationSite close;
  OperationSite replace;
};

// Writes `line` (then CR LF, and the end mark when the file is closed) as a new file and
// puts the finished file in place of `name` in one rename.
void WriteTextFileSafely(std::string_view name, std::string_view line, const TextFileSites& sites);

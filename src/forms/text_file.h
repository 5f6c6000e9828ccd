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

// The scratch name a file is written under before it replaces `name`: the same drive and
// base name with the extension "$$$".
std::string ScratchFileName(std::string_view name);

// Writes `line` (then CR LF, and the end mark when the file is closed) under the scratch
// name and moves the finished file over `name`.
void WriteTextFileSafely(std::string_view name, std::string_view line, const TextFileSites& sites);

// The one-line text files of the forms (configuration and view files): their names, the
// items of their line, and their writing, so that a failed write never leaves a damaged
// file behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

// DataFileBase without the blanks that fill it to 8 characters: the stem of the data
// file's own configuration and view files.
std::string DataFileStem();
// Items 1..count-1 are the texts before each of the first count-1 commas, the last item
// all that follows; missing items are empty.
std::vector<std::string> SplitItems(std::string_view line, int count);

struct TextFileSites {
  OperationSite open;
  OperationSite write;
  OperationSite close;
  OperationSite replace;
};

// Writes `line` (then CR LF, and the end mark when the file is closed) as a new file and
// puts the finished file in place of `name` in one rename.
void WriteTextFileSafely(std::string_view name, std::string_view line, const TextFileSites& sites);

// A form's one-line text file: its name's stem, the items of its line, and its writing
// whole under a scratch name, then put in place.
#include "parts/forms/text_file.h"

#include "base/base.h"

std::string DataFileStem() {
  std::string stem = State.DataFileBase;
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  return stem;
}

std::vector<std::string> SplitItems(std::string_view line, int count) {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i < count; ++i) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) {
      items.emplace_back(line);
      line = {};
      continue;
    }
    items.emplace_back(line.substr(0, comma));
    line.remove_prefix(comma + 1);
  }
  items.emplace_back(line);
  return items;
}

void WriteTextFileSafely(std::string_view name, std::string_view line, const TextFileSites& sites) {
  OpenOutput(FileChannel, name, sites.open);
  WriteLine(FileChannel, line, sites.write);
  Close(FileChannel, sites.close);
  PutFileInPlace(FileChannel, sites.replace);
}

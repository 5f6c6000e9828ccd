// The argument lists of the picture and printout commands: a few positional names and
// options that take their value as the next argument or after '=' ("--scale=2").
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct CommandArgs {
  std::vector<std::string> names;             // the positional arguments, in order
  std::map<std::string, std::string> values;  // options with a value (the last one wins)
  std::set<std::string> flags;                // options without one
  std::string error;                          // empty when the arguments are good
};

// `withValue` and `flags` list the known options ("--scale"); "--" ends the options.
CommandArgs SplitCommandArgs(const std::vector<std::string>& args,
                             const std::set<std::string>& withValue,
                             const std::set<std::string>& flags);

// Reads a file into `bytes`; false with the reason in `error`. A file longer than `limit`
// bytes is refused, or with `keepStart` read only as far as `limit`.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error,
                   std::size_t limit, bool keepStart = false);

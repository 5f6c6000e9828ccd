/*
 * Turns an argument list into names, valued options and flags, and loads a file into memory under
 * a size limit. Both functions report trouble as text instead of throwing it: the first in the
 * result's error field, the second through its error parameter with a false return.
 */
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "convert/command_args.h"

CommandArgs SplitCommandArgs(const std::vector<std::string>& args,
                             const std::set<std::string>& withValue,
                             const std::set<std::string>& flags) {
  CommandArgs result;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    // A lone "-" is too short to be an option and counts as a name.
    if (optionsEnded || name.size() < 2 || name[0] != '-') {
      result.names.push_back(name);
      continue;
    }
    if (name == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> inlineValue;
    // Splits at the first '=', so "--scale=2" gives "--scale" and "2", and a later '=' stays in
    // the value.
    if (const std::size_t equals = name.find('='); equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    if (flags.count(name)) {
      if (inlineValue) {
        result.error = "option " + name + " takes no value";
        return result;
      }
      result.flags.insert(name);
    } else if (withValue.count(name)) {
      if (!inlineValue && i + 1 >= args.size()) {
        result.error = "option " + name + " needs a value";
        return result;
      }
      // The next argument is taken even when it starts with '-'; ++i keeps the loop from reading
      // it again.
      result.values[name] = inlineValue ? *inlineValue : args[++i];
    } else {
      result.error = "unknown option '" + name + "'";
      return result;
    }
  }
  return result;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error,
                   std::size_t limit, bool keepStart) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path + " is a folder";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  char buffer[65536];
  while (file) {
    file.read(buffer, sizeof buffer);
    const std::streamsize got = file.gcount();
    if (got <= 0) break;
    // Exactly limit bytes still pass. The stored size never exceeds limit, so the subtraction
    // below cannot wrap.
    if (bytes.size() + static_cast<std::size_t>(got) > limit) {
      if (keepStart) {
        bytes.insert(bytes.end(), buffer, buffer + (limit - bytes.size()));
        return true;
      }
      error = path + " is larger than " + std::to_string(limit) + " bytes";
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  // Reaching the end sets the eof and fail bits but not bad, so this catches real read errors.
  if (file.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

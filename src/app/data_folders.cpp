/*
 * Works out folder paths from the environment values and the executable's folder handed in,
 * creating nothing. A folder counts as holding the program's files when ortext.bin is a regular
 * file in it, the test shared by the installed and program folder choices.
 */
#include "app/data_folders.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool HoldsCharacterSet(const fs::path& folder) {
  std::error_code ec;
  // With an error code, a missing or unreadable folder gives false instead of an exception.
  return fs::is_regular_file(folder / "ortext.bin", ec);
}

}  // namespace

std::string UserDataFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome == '/') return std::string(xdgDataHome) + "/orbiplot";
  if (home && *home) return std::string(home) + "/.local/share/orbiplot";
  return "";
}

std::string DefaultPrinterPath(const char* xdgDataHome, const char* home) {
  const std::string folder = UserDataFolder(xdgDataHome, home);
  return (folder.empty() ? std::string("./orbiplot") : folder) + "/printer.prn";
}

std::string InstalledDataFolder(const std::string& executableFolder) {
  // The ".." parts are resolved as text, without following links.
  const fs::path beside = (fs::path(executableFolder) / ORBI_DATA_FROM_BIN).lexically_normal();
  if (HoldsCharacterSet(beside)) return beside.string();
  return ORBI_DATA_DIR;
}

std::string ChooseProgramFolder(const std::optional<std::string>& given,
                                const std::string& executableFolder,
                                const std::string& dataFolder) {
  if (given) return *given;
  if (HoldsCharacterSet(executableFolder)) return executableFolder;
  if (!dataFolder.empty() && HoldsCharacterSet(dataFolder)) return dataFolder;
  return executableFolder;
}

#include "app/example_drive.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/data_folders.h"
#include "app/options.h"

namespace fs = std::filesystem;

namespace {

// Makes the user's copy where there is none yet, and says where it made it.
bool EnsureExampleDriveCopy(const std::string& copy, const std::string& executableFolder,
                            std::string& error) {
  std::error_code ec;
  if (fs::is_directory(copy, ec)) return true;
  const std::string source = ExampleDriveSource(executableFolder);
  if (source.empty()) {
    error = "--examples: the example drive is not installed";
    return false;
  }
  if (!MakeExampleDriveCopy(source, copy, error)) {
    error = "--examples: " + error;
    return false;
  }
  // Said before the program takes the screen: where the files the user makes will be.
  std::cerr << "orbiplot: made your copy of the example drive, drive A, in " << copy << '\n';
  return true;
}

}  // namespace

std::string ExampleDriveSource(const std::string& executableFolder) {
  std::error_code ec;
  const fs::path installed = fs::path(InstalledDataFolder(executableFolder)) / "examples";
  const bool buildTree = fs::is_regular_file(fs::path(executableFolder) / "ortext.bin", ec);
  // Both conditions must hold: ortext.bin beside the executable alone is not enough when the
  // source tree's folder is gone, and the installed examples are then tried.
  if (buildTree && fs::is_directory(ORBI_SOURCE_EXAMPLES, ec)) return ORBI_SOURCE_EXAMPLES;
  if (fs::is_directory(installed, ec)) return installed.string();
  return "";
}

std::string ExampleDriveCopyPath(const char* xdgDataHome, const char* home) {
  const std::string folder = UserDataFolder(xdgDataHome, home);
  return folder.empty() ? "" : folder + "/drive";
}

bool MakeExampleDriveCopy(const std::string& source, const std::string& copy, std::string& error) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as present and is refused
  // below. is_directory follows links, so a link to a folder is accepted as the copy.
  if (fs::exists(fs::symlink_status(copy, ec))) {
    if (fs::is_directory(copy, ec)) return true;
    error = copy + " is there but is not a folder";
    return false;
  }
  // The files go into a fresh folder beside the copy, which then takes the copy's name in
  // one step: an interrupted first run leaves no half-made drive behind.
  const fs::path target(copy);
  // The same parent folder lets the rename be a single step within one file system, and the
  // process number keeps two simultaneous runs out of each other's folder.
  const fs::path building =
      target.parent_path() / (target.filename().string() + ".new-" + std::to_string(getpid()));
  // The message is built before the clean-up, because remove_all overwrites `ec`.
  auto fail = [&](const std::string& what) {
    error = what + ": " + ec.message();
    fs::remove_all(building, ec);
    return false;
  };
  fs::create_directories(building, ec);
  if (ec) return fail("cannot make " + building.string());
  // A failed increment sets `ec` and ends the loop, which the check after it reports. Subfolders
  // are skipped, so the copy is flat.
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    // The drive's own description is for people, not a file of the drive.
    if (!it->is_regular_file(ec) || it->path().filename() == "README.md") continue;
    const fs::path to = building / it->path().filename();
    // Overwriting matters when a killed run with the same process number left its folder behind.
    fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail("cannot copy " + it->path().string());
    // Installed files may be read-only; the user's copies are theirs to change.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec) return fail("cannot make " + to.string() + " writable");
  }
  if (ec) return fail("cannot read " + source);
  fs::rename(building, target, ec);
  if (ec) {
    // Another run may have made the copy meanwhile: that one is as good.
    std::error_code ignored;
    const bool there = fs::is_directory(target, ignored);
    // A separate error code keeps the rename's own reason in `ec` for the message below.
    fs::remove_all(building, ignored);
    if (there) return true;
    error = "cannot make " + copy + ": " + ec.message();
    return false;
  }
  return true;
}

bool ExpandExamplesOption(std::vector<std::string>& args, const std::string& executableFolder,
                          std::string& error) {
  // This parse only locates options; ParseCommandLine parses the rewritten list again.
  const ParsedArgs parsed = ParseArgs(Command::Main, args);
  if (parsed.faultOption && parsed.faultOption->name == "--examples") {
    error = parsed.error;
    return false;
  }
  std::vector<std::size_t> places;
  for (const GivenOption& given : parsed.given) {
    if (given.option->name == "--examples") places.push_back(given.at);
  }
  if (places.empty()) return true;
  const std::string copy = ExampleDriveCopyPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (copy.empty()) {
    error =
        "--examples needs a home folder (HOME or XDG_DATA_HOME) for the copy of the "
        "example drive";
    return false;
  }
  // When no copy is wanted the words are still replaced below, so the later parse meets --drive
  // and can answer --help or report the fault.
  const bool copyWanted =
      parsed.fault == ArgsFault::None && !parsed.Has("--help") && !parsed.Has("--version");
  if (copyWanted && !EnsureExampleDriveCopy(copy, executableFolder, error)) return false;
  std::vector<std::string> expanded;
  // Each place becomes two words: "--examples --host headless" turns into "--drive A=<copy> --host
  // headless", three words into four.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (std::find(places.begin(), places.end(), i) == places.end()) {
      expanded.push_back(args[i]);
    } else {
      expanded.push_back("--drive");
      expanded.push_back("A=" + copy);
    }
  }
  args = std::move(expanded);
  return true;
}

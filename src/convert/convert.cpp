/*
 * Runs the picture and printout commands and prepares the user's own copy of the example drive.
 * RunFileCommand picks a command by its first argument. ExpandExamplesOption works on the argument
 * list: it finds the copy's path, has MakeExampleDriveCopy fill it from ExampleDriveSource if it
 * is not there yet, and replaces --examples with an ordinary --drive option. Failures come back as
 * false with a message in error.
 */
#include "convert/convert.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "convert/printout.h"
#include "convert/screen_picture.h"
#include "hosts/command_line.h"

namespace fs = std::filesystem;

// An empty result means that the arguments name no file command, which leaves them for the caller
// to interpret. With argc 2 the command gets an empty list.
std::optional<int> RunFileCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "picture") return PictureCommand(args);
  if (command == "printout") return PrintoutCommand(args);
  return std::nullopt;
}

std::string FileCommandsUsageText() {
  return R"(
The example drive:
  --examples                maps drive A onto your own copy of the example drive,
                            $XDG_DATA_HOME/orbiplot/drive (else ~/.local/share/
                            orbiplot/drive), made from the installed examples the first
                            time; the installed files themselves are never written. A
                            --drive A=... given after it wins

Picture files:
  orbiplot picture IMAGE OUT.png [--scale N] [--aspect]
      a screen image file (a saved plot .PLT, SCREEN.BAS, scrn.tmp) as a PNG of the
      640 x 200 picture, 8-bit grey, lit 255 on 0; --scale N (1-16) makes each pixel
      N x N, --aspect gives the shape of the PC's 4:3 monitor (640 x 480 at scale 1,
      rows repeated 2.4 times). A file that is not a screen image file: exit 1
  orbiplot printout SPOOL OUT.pdf|OUT.png [--printer-type I|E]
      the printer spool file as the printed letter pages: one PDF, or OUT-1.png,
      OUT-2.png, ... (360 dots an inch, ink 0 on paper 255). I: IBM graphics printer,
      E: Epson; without --printer-type the spool's spacing commands tell (Epson, with
      a warning, where they do not). Bytes the printer would not understand are
      skipped with a warning on standard error; exit 1 when a file cannot be read or
      written
)";
}

std::string InstalledDataFolder(const std::string& executableFolder) {
  std::error_code ec;
  const fs::path beside = (fs::path(executableFolder) / ORBI_DATA_FROM_BIN).lexically_normal();
  if (fs::is_regular_file(beside / "ortext.bin", ec)) return beside.string();
  return ORBI_DATA_DIR;
}

// An ortext.bin right beside the executable marks a build tree, where the source examples are
// preferred. An empty result means no example folder was found.
std::string ExampleDriveSource(const std::string& executableFolder) {
  std::error_code ec;
  const fs::path installed = fs::path(InstalledDataFolder(executableFolder)) / "examples";
  const bool buildTree = fs::is_regular_file(fs::path(executableFolder) / "ortext.bin", ec);
  if (buildTree && fs::is_directory(ORBI_SOURCE_EXAMPLES, ec)) return ORBI_SOURCE_EXAMPLES;
  if (fs::is_directory(installed, ec)) return installed.string();
  return "";
}

std::string ExampleDriveCopyPath(const char* xdgDataHome, const char* home) {
  const std::string folder = UserDataFolder(xdgDataHome, home);
  return folder.empty() ? "" : folder + "/drive";
}

// An existing folder is accepted as it stands, so the user's changes in it survive later runs.
bool MakeExampleDriveCopy(const std::string& source, const std::string& copy, std::string& error) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and is reported
  // rather than replaced. The is_directory check does follow them, so a link to a folder is
  // accepted.
  if (fs::exists(fs::symlink_status(copy, ec))) {
    if (fs::is_directory(copy, ec)) return true;
    error = copy + " is there but is not a folder";
    return false;
  }
  // The files go into a fresh folder beside the copy, which then takes the copy's name in
  // one step: an interrupted first run leaves no half-made drive behind.
  const fs::path target(copy);
  // Sharing the parent folder keeps the rename within one file system, and the process id keeps
  // two simultaneous runs apart, as in "drive.new-1234".
  const fs::path building =
      target.parent_path() / (target.filename().string() + ".new-" + std::to_string(getpid()));
  // The message must be built before remove_all, which overwrites ec.
  auto fail = [&](const std::string& what) {
    error = what + ": " + ec.message();
    fs::remove_all(building, ec);
    return false;
  };
  fs::create_directories(building, ec);
  if (ec) return fail("cannot make " + building.string());
  // Takes the top level only; subfolders are skipped. increment(ec) reports a failure through ec,
  // where ++ would throw.
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    // The drive's own description is for people, not a file of the drive.
    if (!it->is_regular_file(ec) || it->path().filename() == "README.md") continue;
    const fs::path to = building / it->path().filename();
    fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail("cannot copy " + it->path().string());
    // Installed files may be read-only; the user's copies are theirs to change.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec) return fail("cannot make " + to.string() + " writable");
  }
  // Reached with ec set when the folder could not be opened or stepped through, as either ends the
  // loop early.
  if (ec) return fail("cannot read " + source);
  fs::rename(building, target, ec);
  if (ec) {
    // Another run may have made the copy meanwhile: that one is as good.
    std::error_code ignored;
    // The separate error code preserves the rename's reason in ec for the message below.
    const bool there = fs::is_directory(target, ignored);
    fs::remove_all(building, ignored);
    if (there) return true;
    error = "cannot make " + copy + ": " + ec.message();
    return false;
  }
  return true;
}

// On failure, or without --examples, args stays untouched, because the new list is built aside and
// moved in at the end.
bool ExpandExamplesOption(std::vector<std::string>& args, const std::string& executableFolder,
                          std::string& error) {
  bool wanted = false;
  bool onlyHelp = false;
  for (const std::string& arg : args) {
    if (arg.rfind("--examples=", 0) == 0) {
      error = "option --examples takes no value";
      return false;
    }
    wanted = wanted || arg == "--examples";
    // With a help or version option nothing is copied, though --examples is still expanded.
    onlyHelp = onlyHelp || arg == "--help" || arg == "-h" || arg == "--version";
  }
  if (!wanted) return true;
  const std::string copy = ExampleDriveCopyPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (copy.empty()) {
    error =
        "--examples needs a home folder (HOME or XDG_DATA_HOME) for the copy of the "
        "example drive";
    return false;
  }
  if (!onlyHelp) {
    std::error_code ec;
    if (!fs::is_directory(copy, ec)) {
      const std::string source = ExampleDriveSource(executableFolder);
      if (source.empty()) {
        error = "--examples: the example drive is not installed";
        return false;
      }
      if (!MakeExampleDriveCopy(source, copy, error)) {
        error = "--examples: " + error;
        return false;
      }
    }
  }
  std::vector<std::string> expanded;
  for (const std::string& arg : args) {
    // The pair takes the option's own place, so its order relative to other --drive options is
    // kept.
    if (arg == "--examples") {
      expanded.push_back("--drive");
      expanded.push_back("A=" + copy);
    } else {
      expanded.push_back(arg);
    }
  }
  args = std::move(expanded);
  return true;
}

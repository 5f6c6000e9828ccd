/*
 * Turns the command line into a checked RunSetup, then sets up the PC from it. PrepareRun comes
 * first: it parses the options, answers help and version, checks a named printer spool and, for
 * the headless host, loads the key script and makes the dump folder. BuildPc relies on the result
 * to map drives, program folder and spool. A refusal in PrepareRun or its helpers travels back as
 * an exit status, so nothing here ends the process itself.
 */
#include "app/run_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "app/data_folders.h"
#include "app/example_drive.h"
#include "app/help.h"
#include "app/read_file.h"
#include "platform/pc.h"

namespace fs = std::filesystem;

namespace {

std::string ExecutableFolder() {
  std::error_code ec;
  // On Linux this link leads to the running program's file. If it cannot be read, the current
  // folder stands in.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec).string();
  return exe.parent_path().string();
}

// Works on the text alone, so the path need not exist: from /home/a, "../b/./c" becomes
// "/home/b/c". A ".." is dropped without following symbolic links. On failure the path comes back
// as given.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// A key script is read whole before anything starts; one larger than this is refused.
constexpr std::size_t MaxScriptBytes = 16u << 20;

// Reads the key script; false with the reason in `error`.
bool ReadScript(const std::string& source, std::vector<std::uint8_t>& text, std::string& error) {
  const bool standardInput = source == "-";
  const FileRead read = standardInput ? ReadStandardInput(text, MaxScriptBytes)
                                      : ReadWholeFile(source, text, MaxScriptBytes);
  // This case has its own words, in megabytes; ReadRefusal would give the limit in bytes.
  if (read.fault == FileRead::Fault::TooLarge) {
    error = "keys: larger than 16 MB";
  } else if (read.fault != FileRead::Fault::None) {
    error = ReadRefusal(read,
                        standardInput ? "the key script from standard input"
                                      : "the key script " + source,
                        MaxScriptBytes);
  }
  // `error` doubles as the success flag, so it must be empty on entry.
  return error.empty();
}

// Why the printer spool named on the command line cannot be used, or empty. A pipe or a
// device is taken as it is: whether it has a reader shows when something is printed.
std::string SpoolRefusal(const std::string& path) {
  const std::string cannot = "cannot write the printer spool " + path + ": ";
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return "the printer spool " + path + " is a folder";
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "";
    // A trial opening, without O_CREAT or O_TRUNC, so the existing spool keeps its contents.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return cannot + std::strerror(errno);
    ::close(fd);
    return "";
  }
  // ENOENT alone means the spool may still be made. It also comes when the folder is missing,
  // which the next checks tell apart.
  if (errno != ENOENT) return cannot + std::strerror(errno);
  // Not there yet: the first print makes it, in a folder that must be there to take it.
  std::string folder = fs::path(path).parent_path().string();
  // A bare name such as "out.prn" has no parent part and lands in the current folder.
  if (folder.empty()) folder = ".";
  if (::stat(folder.c_str(), &info) != 0) return cannot + "there is no folder " + folder;
  if (!S_ISDIR(info.st_mode)) return cannot + folder + " is not a folder";
  // Making a file in a folder takes both write and search permission on it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return cannot + std::strerror(errno);
  return "";
}

// The headless host's key script, read and checked whole, and its dump folder.
int PrepareHeadless(RunSetup& setup) {
  // setup.options.keys must hold a value here.
  const std::string source = *setup.options.keys;
  std::vector<std::uint8_t> text;
  std::string error;
  if (!ReadScript(source, text, error)) return Refuse(error);
  keyscript::ParseResult script = keyscript::ParseKeyScript(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  if (script.error) {
    // The message takes the form source:line:column: reason, as in "demo.keys:3:7: ...".
    return Refuse((source == "-" ? std::string("<stdin>") : source) + ":" +
                  std::to_string(script.error->line) + ":" + std::to_string(script.error->column) +
                  ": " + script.error->message);
  }
  setup.script = std::move(script.script);
  std::error_code ec;
  // "keys/demo.txt" gives the folder "keys"; standard input or a bare file name gives the current
  // folder.
  const std::string folder = source == "-" ? "" : fs::path(source).parent_path().string();
  setup.scriptFolder = Absolute(folder.empty() ? "." : folder);
  setup.dumpFolder = Absolute(setup.options.dumpDir.value_or("."));
  fs::create_directories(setup.dumpFolder, ec);
  // The outcome is judged by whether the folder is there, not by the error code of the making, so
  // one that already existed passes too.
  if (!fs::is_directory(setup.dumpFolder, ec)) {
    return Refuse("cannot make the dump folder " + setup.dumpFolder);
  }
  return 0;
}

}  // namespace

// Returns the status instead of exiting, so callers can report and leave in one return statement.
int Refuse(const std::string& message) {
  std::cerr << "orbiplot: " << message << '\n';
  return UsageError;
}

std::optional<int> PrepareRun(int argc, char** argv, RunSetup& setup) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string examplesError;
  // Needed before parsing, because the examples option is expanded with this folder.
  setup.executableFolder = ExecutableFolder();
  if (!ExpandExamplesOption(args, setup.executableFolder, examplesError)) {
    return Refuse(examplesError);
  }
  CommandLineResult parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) return Refuse(parsed.error);
  setup.options = parsed.options;
  const std::string defaultPrinter =
      DefaultPrinterPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  // Help and version are answered before the spool and script checks, so they work even beside an
  // unusable spool. The default printer path is worked out earlier because the help text shows it.
  if (setup.options.help) {
    std::cout << UsageText(defaultPrinter);
    return 0;
  }
  if (setup.options.version) {
    std::cout << "orbiplot " << ORBI_VERSION << '\n';
    return 0;
  }
  if (setup.options.printer) {
    // Only a spool named by the user is checked; the default one gets its folder made in BuildPc.
    if (std::string refusal = SpoolRefusal(*setup.options.printer); !refusal.empty()) {
      return Refuse(refusal);
    }
  }
  if (setup.options.host == HostKind::Headless) {
    if (int status = PrepareHeadless(setup); status != 0) return status;
  }
  // Kept as a flag because the path alone no longer tells whether the user chose it.
  setup.defaultPrinter = !setup.options.printer;
  setup.printer = Absolute(setup.options.printer.value_or(defaultPrinter));
  return std::nullopt;
}

void BuildPc(const RunSetup& setup) {
  std::error_code ec;
  const std::string here = fs::current_path(ec).string();
  // Each letter from A to H is mapped. One without an option gets the current folder, writable.
  // The search runs through all the options, so with two for the same letter the later one holds.
  for (char letter = 'A'; letter <= 'H'; ++letter) {
    std::string folder = here;
    bool writeProtected = false;
    for (const DriveOption& drive : setup.options.drives) {
      if (drive.letter == letter) {
        folder = Absolute(drive.folder);
        writeProtected = drive.writeProtected;
      }
    }
    MapDrive(letter, folder, writeProtected);
  }
  const std::string& executable = setup.executableFolder;
  const std::optional<std::string> given =
      setup.options.programDir ? std::optional<std::string>(Absolute(*setup.options.programDir))
                               : std::nullopt;
  // The installed data folder is looked up only when no program folder was given; otherwise an
  // empty string goes in its place.
  SetProgramFolder(Absolute(
      ChooseProgramFolder(given, executable, given ? "" : InstalledDataFolder(executable))));
  // Must come before the first print, which can make the spool file but relies on its folder. A
  // failure is not reported at this point.
  if (setup.defaultPrinter) fs::create_directories(fs::path(setup.printer).parent_path(), ec);
  SetPrinterSpool(setup.printer);
}

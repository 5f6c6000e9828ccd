// orbiplot: reads the command line, builds the PC (drives, program folder, printer), picks
// the host that shows it, and runs the program until it ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "top/top.h"
#include "base/flow.h"
#include "convert/convert.h"
#include "hosts/command_line.h"
#include "hosts/headless_host.h"
#include "hosts/key_script.h"
#include "hosts/terminal_host.h"
#include "hosts/window_host.h"
#include "platform/pc.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUsageError = 2;

int Refuse(const std::string& message) {
  std::cerr << "orbiplot: " << message << '\n';
  return kUsageError;
}

std::string ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec).string();
  return exe.parent_path().string();
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// A key script is read whole before anything starts; one larger than this is refused.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

// Reads the key script, never holding more than kMaxScriptBytes and one byte of it (a
// stream such as /dev/zero or a pipe is cut off there and refused).
bool ReadScript(const std::string& source, std::string& text, std::string& error) {
  const bool standardInput = source == "-";
  const std::string named =
      standardInput ? "the key script from standard input" : "the key script " + source;
  std::error_code ec;
  if (!standardInput && fs::is_directory(source, ec)) {
    error = "the key script " + source + " is a folder";
    return false;
  }
  const int fd = standardInput ? STDIN_FILENO : ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + named + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && static_cast<std::uintmax_t>(info.st_size) <= kMaxScriptBytes) {
    text.reserve(static_cast<std::size_t>(info.st_size));
  }
  bool tooLarge = regular && static_cast<std::uintmax_t>(info.st_size) > kMaxScriptBytes;
  char buffer[1 << 16];
  while (!tooLarge) {
    const std::size_t room = kMaxScriptBytes + 1 - text.size();
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = "cannot read " + named + ": " + std::strerror(errno);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    tooLarge = text.size() > kMaxScriptBytes;
  }
  if (!standardInput) ::close(fd);
  if (tooLarge) error = "keys: larger than 16 MB";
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return cannot + std::strerror(errno);
    ::close(fd);
    return "";
  }
  if (errno != ENOENT) return cannot + std::strerror(errno);
  // Not there yet: the first print makes it, in a folder that must be there to take it.
  std::string folder = fs::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  if (::stat(folder.c_str(), &info) != 0) return cannot + "there is no folder " + folder;
  if (!S_ISDIR(info.st_mode)) return cannot + folder + " is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return cannot + std::strerror(errno);
  return "";
}

// Everything a run needs, read and checked before the PC starts.
struct Setup {
  std::string executableFolder;
  CommandLine options;
  keyscript::Script script;
  std::string scriptFolder;
  std::string dumpFolder;
  std::string printer;
  bool defaultPrinter = false;
};

// The headless host's key script, read and checked whole, and its dump folder.
int PrepareHeadless(Setup& setup) {
  const std::string source = *setup.options.keys;
  std::string text;
  std::string error;
  if (!ReadScript(source, text, error)) return Refuse(error);
  keyscript::ParseResult script = keyscript::ParseKeyScript(text);
  if (script.error) {
    return Refuse((source == "-" ? std::string("<stdin>") : source) + ":" +
                  std::to_string(script.error->line) + ":" + std::to_string(script.error->column) +
                  ": " + script.error->message);
  }
  setup.script = std::move(script.script);
  std::error_code ec;
  const std::string folder = source == "-" ? "" : fs::path(source).parent_path().string();
  setup.scriptFolder = Absolute(folder.empty() ? "." : folder);
  setup.dumpFolder = Absolute(setup.options.dumpDir.value_or("."));
  fs::create_directories(setup.dumpFolder, ec);
  if (!fs::is_directory(setup.dumpFolder, ec)) {
    return Refuse("cannot make the dump folder " + setup.dumpFolder);
  }
  return 0;
}

int Prepare(int argc, char** argv, Setup& setup, bool& done) {
  done = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string examplesError;
  setup.executableFolder = ExecutableFolder();
  if (!ExpandExamplesOption(args, setup.executableFolder, examplesError)) {
    return Refuse(examplesError);
  }
  CommandLineResult parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) return Refuse(parsed.error);
  setup.options = parsed.options;
  const char* home = std::getenv("HOME");
  const std::string defaultPrinter = DefaultPrinterPath(std::getenv("XDG_DATA_HOME"), home);
  if (setup.options.help) {
    std::cout << UsageText(defaultPrinter) << FileCommandsUsageText();
    done = true;
    return 0;
  }
  if (setup.options.version) {
    std::cout << "orbiplot " << ORBI_VERSION << '\n';
    done = true;
    return 0;
  }
  if (setup.options.printer) {
    if (std::string refusal = SpoolRefusal(*setup.options.printer); !refusal.empty()) {
      return Refuse(refusal);
    }
  }
  if (setup.options.host == HostKind::Headless) {
    if (int status = PrepareHeadless(setup); status != 0) return status;
  }
  setup.defaultPrinter = !setup.options.printer;
  setup.printer = Absolute(setup.options.printer.value_or(defaultPrinter));
  return 0;
}

void BuildPc(const Setup& setup) {
  std::error_code ec;
  const std::string here = fs::current_path(ec).string();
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
  SetProgramFolder(Absolute(
      ChooseProgramFolder(given, executable, given ? "" : InstalledDataFolder(executable))));
  if (setup.defaultPrinter) fs::create_directories(fs::path(setup.printer).parent_path(), ec);
  SetPrinterSpool(setup.printer);
}

// Runs the program to its end; the status it ends with.
int RunProgram() {
  try {
    StartProgram();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return 0;  // StartProgram does not return
}

}  // namespace

int main(int argc, char** argv) {
  // A broken pipe is an error of the write that met it, not the end of the run: on the
  // printer spool it is a printer fault; the terminal host ends the run when its line has
  // gone, as on SIGHUP.
  std::signal(SIGPIPE, SIG_IGN);
  if (std::optional<int> status = RunFileCommand(argc, argv)) return *status;
  Setup setup;
  bool done = false;
  if (int status = Prepare(argc, argv, setup, done); status != 0 || done) return status;
  BuildPc(setup);

  std::unique_ptr<HeadlessHost> headless;
  std::unique_ptr<Host> terminal;  // the terminal or the window: a person's host
  if (setup.options.host == HostKind::Headless) {
    headless = std::make_unique<HeadlessHost>(std::move(setup.script), setup.scriptFolder,
                                              setup.dumpFolder);
    SetHost(headless.get());
  } else {
    std::string error;
    if (setup.options.host == HostKind::Window) {
      terminal = WindowHost::Open(setup.options.integerScale, error);
    } else {
      terminal = TerminalHost::Open(setup.options.pixels.value_or(PixelsMode::Auto), error);
    }
    if (!terminal) return Refuse(error);
    SetHost(terminal.get());
  }

  int status = 0;
  try {
    status = RunProgram();
  } catch (...) {
    // Whatever escaped the program: give the terminal back before it is reported.
    SetHost(nullptr);
    terminal.reset();
    throw;
  }
  if (headless) headless->ProgramEnded();
  SetHost(nullptr);
  terminal.reset();
  // Files the program left open get their end marks; no handler answers a failure now.
  ArmErrorHandler(nullptr);
  try {
    CloseAll();
  } catch (const UnhandledError&) {
  }
  if (headless && headless->Failed() && status == 0) status = kUsageError;
  return status;
}

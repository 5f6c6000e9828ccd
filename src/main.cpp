// orbiplot: reads the command line, builds the PC (drives, program folder, printer), picks
// the host that shows it, and runs the program until it ends.
#include <csignal>
#include <memory>
#include <string>

#include "app/file_commands.h"
#include "app/run_setup.h"
#include "app/web_printout.h"
#include "top/top.h"
#include "hosts/headless_host.h"
#include "hosts/terminal_host.h"
#include "hosts/web_host.h"
#include "hosts/window_host.h"
#include "platform/pc.h"

namespace {

// The terminal, the window or the browser page, a person's host; nullptr with the reason
// when there is none.
std::unique_ptr<Host> OpenPersonsHost(const RunSetup& setup, std::string& error) {
  const CommandLine& options = setup.options;
  if (options.host == HostKind::Window) return WindowHost::Open(options.integerScale, error);
  if (options.host == HostKind::Web) {
    const ListenOption listen = options.listen.value_or(ListenOption{});
    return OpenWebHost({listen.address, listen.port, PrintoutMaker(setup.printer)}, error);
  }
  return TerminalHost::Open(options.pixels.value_or(PixelsMode::Auto), error);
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
  // A file grown to the size limit is a full disk to the write that met it, never the end
  // of the run.
  std::signal(SIGXFSZ, SIG_IGN);
  // The commands that write files end on a broken pipe as other programs in a pipeline do
  // (their scratch file removed first).
  if (std::optional<int> status = RunFileCommand(argc, argv)) return *status;
  // In a session a broken pipe is an error of the write that met it, not the end of the
  // run: on the printer spool it is a printer fault; the terminal host ends the run when its
  // line has gone, as on SIGHUP.
  std::signal(SIGPIPE, SIG_IGN);
  RunSetup setup;
  if (std::optional<int> status = PrepareRun(argc, argv, setup)) return *status;
  BuildPc(setup);

  std::unique_ptr<HeadlessHost> headless;
  std::unique_ptr<Host> terminal;  // the terminal, the window or the page: a person's host
  if (setup.options.host == HostKind::Headless) {
    headless = std::make_unique<HeadlessHost>(std::move(setup.script), setup.scriptFolder,
                                              setup.dumpFolder);
    SetHost(headless.get());
  } else {
    std::string error;
    terminal = OpenPersonsHost(setup, error);
    if (!terminal) return Refuse(error);
    SetHost(terminal.get());
    WatchFoldersForOwnChanges(true);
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
  if (headless && headless->Failed() && status == 0) status = UsageError;
  return status;
}

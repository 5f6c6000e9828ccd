// The terminal's input bytes: what the terminal host's curses makes of any byte stream
// (escape sequences, UTF-8, control codes), turned into the PC's keys by the host's own
// reader (its table, Alt with a digit, the Ctrl-F prefix), then typed into the program on
// the example drive after the two start-up answers.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "fuzz_support.h"
#include "hosts/terminal_keys.h"

namespace {

constexpr std::size_t MaxInput = 4096;  // well inside a pipe's buffer
int WriteEnd = -1;
int ReadEnd = -1;

// One curses screen for the whole run, reading a pipe and writing nowhere, as the terminal
// host's curses reads the pipe the host hands the terminal's bytes on through.
void OpenTerminal() {
  int ends[2];
  if (pipe(ends) != 0) fuzz::Fault("no pipe");
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  WriteEnd = ends[1];
  ReadEnd = ends[0];
  FILE* in = fdopen(ends[0], "r");
  FILE* out = std::fopen("/dev/null", "w");
  if (newterm("xterm-256color", out, in) == nullptr && newterm("xterm", out, in) == nullptr) {
    fuzz::Fault("no terminal description");
  }
  // As the terminal host sets it up: its curses too reads a pipe that the host has put
  // whole sequences into, and so waits for nothing after an Escape.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(0);
  nodelay(stdscr, TRUE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  if (size > MaxInput) return 0;
  if (WriteEnd < 0) OpenTerminal();
  if (size > 0 && write(WriteEnd, data, size) != static_cast<ssize_t>(size)) Fault("short write");

  std::vector<std::string> keys = StartKeys();
  bool quit = false;
  TerminalKeyReader reader(ReadCurses);
  while (const std::optional<TerminalKey> next = reader.Next()) {
    const TerminalKey& key = *next;
    switch (key.action) {
      case TerminalKeyAction::Key:
        if (key.key.empty() || key.key.size() > 2 || (key.key.size() == 2 && key.key[0] != 0)) {
          Fault("a terminal key that is no PC key");
        }
        if (!quit) keys.push_back(key.key);
        break;
      case TerminalKeyAction::ToggleScrollLock:
        if (!quit) keys.push_back(ScrollLockToggle);
        break;
      case TerminalKeyAction::Quit:
        quit = true;  // the run ends here; the rest is still taken out of the pipe
        break;
      case TerminalKeyAction::Resize:
      case TerminalKeyAction::Bell:
      case TerminalKeyAction::Suspend:  // the host's: it stops the process, types nothing
      case TerminalKeyAction::None:
        break;
    }
  }

  if (std::getenv("ORBI_FUZZ_SHOW") != nullptr) {
    for (const std::string& key : keys) {
      std::fprintf(stderr, "key");
      for (char c : key) std::fprintf(stderr, " %d", static_cast<unsigned char>(c));
      std::fprintf(stderr, "\n");
    }
  }
  // What curses left unread (it gives up on a byte that is no character, and the rest of
  // the input with it) is thrown away, so that no input reaches into the next.
  flushinp();
  for (char rest[4096]; read(ReadEnd, rest, sizeof rest) > 0;) {
  }
  RunOnExampleDrive(std::move(keys));
  return 0;
}

/*
 * Turns a signal that would end the process into an orderly end: on the first one the handler
 * notes its number and writes a byte to a pipe, and CheckEndSignal, called from ordinary code,
 * throws ProgramEnd. CatchEndSignals sets this up and ReleaseEndSignals puts the earlier actions
 * back. The state is shared by the whole process.
 */
#include "hosts/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "platform/host.h"

namespace {

// The actions the signals had before they were caught, by signal number.
std::array<struct sigaction, NSIG> Saved{};
// True while Saved holds the earlier action; catching again then cannot overwrite it with our own
// handler.
std::array<bool, NSIG> Caught{};

std::vector<int> MakeEndSignals() {
  std::vector<int> signals = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                              SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

constexpr int CrashSignalNumbers[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

bool Known(int signal) {
  return signal > 0 && signal < NSIG;
}

// The end signal received, and the pipe its handler (or another thread) writes to so that a
// wait wakes up, however close to the wait's start it comes.
volatile sig_atomic_t EndSignal = 0;
int WakePipe[2] = {-1, -1};
void (*LastResort)() = nullptr;

void OnEndSignal(int signal) {
  // A second signal does not wait for CheckEndSignal: it exits at once, without destructors or
  // exit handlers; SIGTERM (15) gives 143.
  if (EndSignal != 0) {
    if (LastResort != nullptr) LastResort();
    _exit(128 + signal);
  }
  EndSignal = signal;
  WakeHost();
}

void OpenWakePipe() {
  // Non-blocking, so a full pipe cannot hang the handler nor an empty one DrainWakeUps.
  if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) WakePipe[0] = WakePipe[1] = -1;
}

}  // namespace

std::span<const int> EndSignals() {
  static const std::vector<int> signals = MakeEndSignals();
  return signals;
}

std::span<const int> CrashSignals() {
  return CrashSignalNumbers;
}

void CatchSignals(std::span<const int> signals, void (*handler)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // End signals wait while a handler runs, so two cannot both find EndSignal at 0.
  for (int signal : EndSignals()) sigaddset(&action.sa_mask, signal);
  action.sa_handler = handler;
  for (int signal : signals) {
    if (!Known(signal) || Caught[static_cast<std::size_t>(signal)]) continue;
    if (sigaction(signal, &action, &Saved[static_cast<std::size_t>(signal)]) == 0) {
      Caught[static_cast<std::size_t>(signal)] = true;
    }
  }
}

void ReleaseSignals(std::span<const int> signals) {
  for (int signal : signals) ReleaseSignal(signal);
}

void ReleaseSignal(int signal) {
  if (!Known(signal) || !Caught[static_cast<std::size_t>(signal)]) return;
  sigaction(signal, &Saved[static_cast<std::size_t>(signal)], nullptr);
  Caught[static_cast<std::size_t>(signal)] = false;
}

void CatchEndSignals(void (*lastResort)()) {
  EndSignal = 0;
  LastResort = lastResort;
  if (WakePipe[0] < 0) OpenWakePipe();
  // Last, because a handler may run from here on and needs the pipe and LastResort.
  CatchSignals(EndSignals(), OnEndSignal);
}

void ReleaseEndSignals() {
  // Handlers go before the pipe, or one could write to a closed descriptor.
  ReleaseSignals(EndSignals());
  for (int& fd : WakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  LastResort = nullptr;
  EndSignal = 0;
}

void CheckEndSignal() {
  if (EndSignal == 0) return;
  const int signal = EndSignal;
  // EndSignal stays set, so a later check throws again.
  throw ProgramEnd{signal == SIGINT ? EndStatus() : 128 + signal};
}

void NoteEndSignal(int signal) {
  if (EndSignal == 0) EndSignal = signal;
}

int WakeFd() {
  return WakePipe[0];
}

void WriteWakeByte(int fd) {
  if (fd < 0) return;
  // The handler may interrupt code that has yet to read its own errno.
  const int saved = errno;
  const char byte = 1;
  const ssize_t ignored = write(fd, &byte, 1);  // a full pipe wakes the wait all the same
  (void)ignored;
  errno = saved;
}

void WakeHost() {
  WriteWakeByte(WakePipe[1]);
}

void DrainWakeUps() {
  if (WakePipe[0] < 0) return;
  char bytes[64];
  while (read(WakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

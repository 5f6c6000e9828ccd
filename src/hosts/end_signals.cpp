#include "hosts/end_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace {

// The actions the signals had before they were caught, by signal number.
std::array<struct sigaction, NSIG> Saved{};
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

void WriteWakeByte(int fd) {
  if (fd < 0) return;
  const int saved = errno;
  const char byte = 1;
  const ssize_t ignored = write(fd, &byte, 1);
  (void)ignored;
  errno = saved;
}

// The signals that end a run of a person's host, and the handlers that catch them: every
// signal whose default action ends the process, so that no ending leaves the terminal or
// the window behind as the program had it.
#pragma once

#include <span>

// The signals that end the run with the exit status 128 + the signal: SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
// SIGSTKFLT and SIGRTMIN ... SIGRTMAX. (SIGXFSZ is ignored: a file at the size limit is a
// full disk.)
std::span<const int> EndSignals();
// The signals of a crash, after which the process must die as it would have: SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS and SIGTRAP.
std::span<const int> CrashSignals();

// Installs `handler` for each of the signals, keeping the action each had, until
// ReleaseSignals puts them back. The handler runs with every other end signal blocked.
void CatchSignals(std::span<const int> signals, void (*handler)(int));
void ReleaseSignals(std::span<const int> signals);
// Puts back the action the signal had before it was caught (safe in a signal handler), so
// that raising it again does what it would have done.
void ReleaseSignal(int signal);

// Writes one byte to `fd` (when it is one) to wake a wait on its other end, leaving errno
// as it was: for a signal's handler.
void WriteWakeByte(int fd);

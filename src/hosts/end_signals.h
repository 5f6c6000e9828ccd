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

// ---- The end of a live host's run ----
// An end signal is noted and wakes the host's wait; the run ends at the host's next look
// (CheckEndSignal). A second one, when the program did not come round to ending, ends the
// process at once with 128 + the signal, after `lastResort` (when given), which must be
// safe in a signal handler. The wake-up pipe is opened here too: nothing is waiting on it
// before a host is.
void CatchEndSignals(void (*lastResort)() = nullptr);
// Puts the signals' actions back, closes the wake-up pipe and forgets a signal noted.
void ReleaseEndSignals();
// Throws ProgramEnd when an end signal came: SIGINT ends the run as Ctrl-C does, any other
// with 128 + the signal.
void CheckEndSignal();
// Notes the end of the run as if `signal` had come (the terminal's line gone: SIGHUP),
// unless one came already.
void NoteEndSignal(int signal);

// The read end of the wake-up pipe (-1 when there is none): readable once something woke
// the host. It never blocks a read.
int WakeFd();
// Wakes the host's wait: safe in a signal handler and from any thread.
void WakeHost();
// Writes one byte to `fd` (when it is one) to wake a wait on its other end, leaving errno
// as it was: for a signal's handler with a wake-up pipe of its own.
void WriteWakeByte(int fd);
// Reads what woke the host, so that the next wait sleeps again.
void DrainWakeUps();

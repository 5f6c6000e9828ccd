// Tasks run in worker processes forked from this one, a few at a time, so that many small
// runs (one data file each) share one start of the program and all of the processors.
//
// Each worker is told its tasks one after another over a socket of its own and answers each
// with the task's exit status and what it said on standard error (std::cerr), which it
// gathers instead of writing: this process says it, so that nothing the workers say is
// mixed up. A worker that ends during a task (a crash, a signal sent to it alone) costs that
// task only: it is reported, and another worker takes the tasks left. An ending signal sent
// to this process ends every worker still at work by the same signal (each removes its own
// scratch files as it ends) and waits for them all before this one ends; a worker whose
// parent is gone ends too.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// What one task came to.
struct TaskOutcome {
  int status = 0;
  std::string said;  // what it said on standard error
  // When its worker ended before the task did, the words of that end ("its run ended by
  // signal 11 (Segmentation fault)"), and the status is 1.
  std::string lost = {};
};

// Runs task(i) for every i from 0 to count - 1 in up to `workers` processes forked from this
// one, each taking the next task as it finishes one; `finished(i, outcome)` is called here,
// in the order the tasks finish. Nothing when every task has been run; the signal that
// ended the run otherwise, with every worker already ended and waited for: the caller then
// tidies what it shows and calls EndBySignal.
std::optional<int> RunInWorkers(
    std::size_t count, int workers, const std::function<int(std::size_t)>& task,
    const std::function<void(std::size_t, const TaskOutcome&)>& finished);

// Ends this process by the signal, as its default action does (the exit status 128 + the
// signal where that action would not end it).
[[noreturn]] void EndBySignal(int signal);

// How many processors this process may run on (sched_getaffinity), at least 1.
int UsableProcessors();

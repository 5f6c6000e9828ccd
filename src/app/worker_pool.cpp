#include "app/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#include "hosts/end_signals.h"

namespace {

// A task's number as the socket carries it, and the head of a task's answer.
using TaskNumber = std::uint32_t;
struct AnswerHead {
  TaskNumber task = 0;
  std::int32_t status = 0;
  std::uint32_t saidBytes = 0;
};

constexpr std::size_t ReadChunk = 1 << 16;

// ---- The ending signals of this process ----

volatile std::sig_atomic_t EndingSignal = 0;
int WakeWrite = -1;  // the self-pipe that wakes the wait for answers

void OnEndingSignal(int signal) {
  if (EndingSignal == 0) EndingSignal = signal;
  WriteWakeByte(WakeWrite);
}

// The signals caught while the workers run: each that would end the process and whose
// action is still the default one (a signal the caller ignores, as nohup does SIGHUP,
// stays ignored, in the workers too).
std::vector<int> CaughtSignals() {
  std::vector<int> signals(EndSignals().begin(), EndSignals().end());
  signals.push_back(SIGPIPE);
  std::vector<int> caught;
  for (const int signal : signals) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
      caught.push_back(signal);
    }
  }
  return caught;
}

sigset_t SetOf(const std::vector<int>& signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

// ---- Sockets ----

bool SendAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// False at the end of the stream or a failure.
bool ReceiveAll(int fd, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::recv(fd, bytes, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// ---- A worker's own side ----

// Takes tasks from the socket until it closes, answering each; then ends the process. An
// exception that escapes a task ends the worker as it ends a program, so that it never
// unwinds into the code of the process it was forked from.
[[noreturn]] void ServeTasks(int fd, const std::function<int(std::size_t)>& task) noexcept {
  std::stringbuf said;
  std::streambuf* const standardError = std::cerr.rdbuf(&said);
  TaskNumber number = 0;
  while (ReceiveAll(fd, &number, sizeof number)) {
    said.str("");
    const int status = task(number);
    const std::string text = said.str();
    const AnswerHead head{number, status, static_cast<std::uint32_t>(text.size())};
    if (!SendAll(fd, &head, sizeof head) || !SendAll(fd, text.data(), text.size())) break;
  }
  std::cerr.rdbuf(standardError);
  ::close(fd);
  std::exit(0);
}

// "its run ended by signal 11 (Segmentation fault)", or by an exit status without an answer.
std::string EndWords(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = ::strsignal(signal);
    return "its run ended by signal " + std::to_string(signal) +
           (name != nullptr ? " (" + std::string(name) + ")" : "");
  }
  return "its run ended without an answer (exit status " +
         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
}

int Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// ---- The workers, seen from here ----

struct Worker {
  pid_t pid = -1;        // -1 once it has ended and been waited for
  int fd = -1;           // the socket to it; -1 once it has no more tasks
  long task = -1;        // the task it runs, or -1
  std::string received;  // the answers' bytes not yet taken
};

class Pool {
 public:
  Pool(std::size_t count, const std::function<int(std::size_t)>& task,
       const std::function<void(std::size_t, const TaskOutcome&)>& finished)
      : count_(count), task_(task), finished_(finished) {}

  std::optional<int> Run(int workers);

 private:
  bool Start();
  void Give(Worker& worker);
  void Take(Worker& worker);
  void Finish(std::size_t task, const TaskOutcome& outcome);
  void FailTheRest(const std::string& words);
  std::size_t Serving() const;
  void Wait();
  void EndAll(int signal);

  std::size_t count_;
  const std::function<int(std::size_t)>& task_;
  const std::function<void(std::size_t, const TaskOutcome&)>& finished_;
  std::vector<Worker> workers_;
  std::vector<int> caught_;
  int deathSignal_ = SIGTERM;
  int wake_[2] = {-1, -1};
  std::size_t next_ = 0;  // the first task not yet given
  std::size_t done_ = 0;
  std::size_t starts_ = 0;
  std::string startFailure_;
};

// Forks one more worker and gives it a task; false (the reason kept) when the system will
// not.
bool Pool::Start() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    startFailure_ = std::strerror(errno);
    return false;
  }
  // No ending signal may reach the new process before it has its own actions back.
  const sigset_t blocked = SetOf(caught_);
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &blocked, &before);
  const pid_t parent = ::getpid();
  std::cout.flush();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pair[0]);
    for (const Worker& other : workers_) {
      if (other.fd >= 0) ::close(other.fd);
    }
    ::close(wake_[0]);
    ::close(wake_[1]);
    ReleaseSignals(caught_);
    ::prctl(PR_SET_PDEATHSIG, deathSignal_);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (::getppid() != parent) ::raise(deathSignal_);
    ServeTasks(pair[1], task_);
  }
  const int error = errno;
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(pair[1]);
  if (pid < 0) {
    ::close(pair[0]);
    startFailure_ = std::strerror(error);
    return false;
  }
  ++starts_;
  workers_.push_back(Worker{pid, pair[0], -1, {}});
  Give(workers_.back());
  return true;
}

// The next task to the idle worker, or the end of its tasks.
void Pool::Give(Worker& worker) {
  if (next_ < count_) {
    const TaskNumber number = static_cast<TaskNumber>(next_);
    // A worker gone meanwhile leaves the task to another: its end shows at its socket.
    if (!SendAll(worker.fd, &number, sizeof number)) return;
    worker.task = static_cast<long>(next_++);
    return;
  }
  ::close(worker.fd);
  worker.fd = -1;
}

void Pool::Finish(std::size_t task, const TaskOutcome& outcome) {
  ++done_;
  finished_(task, outcome);
}

// Reads what the worker has sent and hands on each whole answer; at the end of its socket,
// the worker has ended, and the task it had is lost.
void Pool::Take(Worker& worker) {
  char chunk[ReadChunk];
  const ssize_t n = ::recv(worker.fd, chunk, sizeof chunk, 0);
  if (n < 0 && errno == EINTR) return;
  if (n <= 0) {
    // A socket that fails is ended as one that has closed.
    if (n < 0) ::kill(worker.pid, SIGKILL);
    ::close(worker.fd);
    worker.fd = -1;
    const int status = Reap(worker.pid);
    worker.pid = -1;
    if (worker.task >= 0) {
      Finish(static_cast<std::size_t>(worker.task), TaskOutcome{1, "", EndWords(status)});
    }
    return;
  }
  worker.received.append(chunk, static_cast<std::size_t>(n));
  while (worker.received.size() >= sizeof(AnswerHead)) {
    AnswerHead head;
    std::memcpy(&head, worker.received.data(), sizeof head);
    if (worker.received.size() < sizeof head + head.saidBytes) break;
    const TaskOutcome outcome{head.status, worker.received.substr(sizeof head, head.saidBytes)};
    worker.received.erase(0, sizeof head + head.saidBytes);
    worker.task = -1;
    Finish(head.task, outcome);
    Give(worker);
    if (worker.fd < 0) return;
  }
}

void Pool::FailTheRest(const std::string& words) {
  for (; next_ < count_; ++next_) Finish(next_, TaskOutcome{1, "", words});
}

// The workers that still take tasks.
std::size_t Pool::Serving() const {
  std::size_t serving = 0;
  for (const Worker& worker : workers_) serving += worker.fd >= 0;
  return serving;
}

// Until the next answer, the end of a worker or a signal.
void Pool::Wait() {
  std::vector<pollfd> waits = {{wake_[0], POLLIN, 0}};
  std::vector<std::size_t> whose;
  for (std::size_t i = 0; i < workers_.size(); ++i) {
    if (workers_[i].fd < 0) continue;
    waits.push_back({workers_[i].fd, POLLIN, 0});
    whose.push_back(i);
  }
  if (::poll(waits.data(), waits.size(), -1) <= 0) return;  // a signal: the caller looks
  if (waits[0].revents != 0) {
    char bytes[64];
    while (::read(wake_[0], bytes, sizeof bytes) > 0) {
    }
  }
  for (std::size_t i = 1; i < waits.size() && EndingSignal == 0; ++i) {
    if (waits[i].revents != 0) Take(workers_[whose[i - 1]]);
  }
}

// Ends every worker that may still run a task by the signal, and waits for them all: those
// whose sockets are closed have answered every task and end by themselves.
void Pool::EndAll(int signal) {
  for (const Worker& worker : workers_) {
    if (signal != 0 && worker.pid > 0 && worker.fd >= 0) ::kill(worker.pid, signal);
  }
  for (Worker& worker : workers_) {
    if (worker.fd >= 0) ::close(worker.fd);
    if (worker.pid > 0) Reap(worker.pid);
    worker = Worker{};
  }
}

std::optional<int> Pool::Run(int workers) {
  caught_ = CaughtSignals();
  if (std::find(caught_.begin(), caught_.end(), SIGTERM) == caught_.end()) deathSignal_ = SIGKILL;
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    FailTheRest(std::string("no worker process could be started: ") + std::strerror(errno));
    return std::nullopt;
  }
  EndingSignal = 0;
  WakeWrite = wake_[1];
  CatchSignals(caught_, OnEndingSignal);
  const std::size_t wanted = static_cast<std::size_t>(std::max(workers, 1));
  while (done_ < count_ && EndingSignal == 0) {
    // As many workers as asked for while tasks are left to give. Each start beyond the
    // first ones follows a worker that ended with a task, so that workers that cannot run
    // are never started without end.
    while (next_ < count_ && Serving() < wanted && starts_ < wanted + count_ && Start()) {
    }
    if (Serving() == 0 && next_ < count_) {
      FailTheRest("no worker process could be started: " +
                  (startFailure_.empty() ? std::string("each one ended") : startFailure_));
      continue;
    }
    Wait();
  }
  EndAll(EndingSignal);
  // A signal that came once the tasks were done ends the run all the same.
  ReleaseSignals(caught_);
  WakeWrite = -1;
  ::close(wake_[0]);
  ::close(wake_[1]);
  if (EndingSignal != 0) return static_cast<int>(EndingSignal);
  return std::nullopt;
}

}  // namespace

std::optional<int> RunInWorkers(
    std::size_t count, int workers, const std::function<int(std::size_t)>& task,
    const std::function<void(std::size_t, const TaskOutcome&)>& finished) {
  Pool pool(count, task, finished);
  return pool.Run(workers);
}

void EndBySignal(int signal) {
  ReleaseSignal(signal);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  std::exit(128 + signal);
}

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(CPU_COUNT(&set), 1);
}

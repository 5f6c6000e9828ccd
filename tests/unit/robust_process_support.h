// What the robustness tests that run the program on real folders share: the built program
// run as a process on a drive with a key script (also as another user, or in a mount of its
// own), the program run in this process on a host folder, the text dumps' rows, and work done
// in a child process with the powers of a mount namespace of its own.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/operation_faults.h"
#include "test_pc.h"

extern char** environ;

namespace robust_process {

namespace fs = std::filesystem;
using namespace test_pc;

inline const std::string Program = std::string(ORBI_BINARY_DIR) + "/orbiplot";
inline const fs::path Examples = fs::path(ORBI_SOURCE_DIR) / "examples";
inline constexpr std::size_t ImageFileSize = 16392;

inline long Setting(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atol(value) : fallback;
}

// ---- The program itself, run as a process ----

// One run of orbiplot with the headless host on drive A, its key script, dumps, printer
// spool and output in a work folder of its own.
class ProgramRun {
 public:
  ProgramRun(const fs::path& work, const fs::path& drive, const std::string& keys,
      std::vector<std::string> extra = {})
      : work_(work) {
    fs::create_directories(work / "dumps");
    WriteHostFile(work / "keys", keys);
    args_ = {Program,   "--host",       "headless",         "--keys",
             Key(),     "--drive",      "A=" + drive.string(), "--dump-dir",
             Dumps(),   "--program-dir", ORBI_BINARY_DIR,     "--printer",
             Spool()};
    args_.insert(args_.end(), extra.begin(), extra.end());
  }

  // Starts the run; the process's standard output and error go to the work folder.
  void Start() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (work_ / "output").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (std::string& arg : args_) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, Program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  // Starts the run in a child process that first does `prepare` (another user, another
  // mount of the drive ...); a child that cannot, or that cannot then reach the program
  // (another user, where the build lies in a folder only its owner may enter), exits with 77.
  void StartPrepared(const std::function<bool()>& prepare) {
    std::vector<char*> argv;
    for (std::string& arg : args_) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string out = (work_ / "output").string();
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ != 0) return;
    if (!prepare() || access(Program.c_str(), X_OK) != 0) _exit(77);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(78);
    execv(Program.c_str(), argv.data());
    _exit(79);
  }
  // The exit status, or 128 and the signal that ended it.
  int Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int RunToEnd() {
    Start();
    return Wait();
  }
  void Kill() { kill(pid_, SIGKILL); }

  std::string Dump(const std::string& name) const { return ReadHostFile(work_ / "dumps" / (name + ".txt")); }
  std::string Output() const { return ReadHostFile(work_ / "output"); }
  std::string SpoolBytes() const { return ReadHostFile(Spool()); }

  // The programs's own arguments, as a script run under another user or mount needs them.
  std::vector<std::string>& Arguments() { return args_; }

 private:
  std::string Key() const { return (work_ / "keys").string(); }
  std::string Dumps() const { return (work_ / "dumps").string(); }
  std::string Spool() const { return (work_ / "printer.prn").string(); }

  fs::path work_;
  std::vector<std::string> args_;
  pid_t pid_ = -1;
};

// Starts the program with the arguments (after its name) in the work folder, every signal
// at its default action and no core file, standard input and output /dev/null and standard
// error the file `err`; with `ownGroup` in a process group of its own, whose number is then
// its process's. Its process.
inline pid_t SpawnProgram(const fs::path& work, const std::vector<std::string>& args,
                          const fs::path& err = "/dev/null", bool ownGroup = false) {
  std::vector<std::string> all = {Program};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t child = ::fork();
  if (child == 0) {
    if (ownGroup) ::setpgid(0, 0);
    for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int none = ::open("/dev/null", O_RDWR);
    const int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::chdir(work.c_str()) != 0 || none < 0 || errors < 0 || ::dup2(none, 0) < 0 ||
        ::dup2(none, 1) < 0 || ::dup2(errors, 2) < 0) {
      ::_exit(78);
    }
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(Program.c_str(), argv.data());
    ::_exit(79);
  }
  // Set here as well, so that the group is there before the caller signals it.
  if (ownGroup && child > 0) ::setpgid(child, child);
  return child;
}

// Whether the process has the file open.
inline bool HasOpen(pid_t process, const fs::path& file) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", ec)) {
    std::error_code gone;
    if (fs::read_symlink(fd.path(), gone) == file) return true;
  }
  return false;
}

// The row of a text dump (from 1), without its line end.
inline std::string DumpRow(const std::string& dump, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row && start != std::string::npos; ++r) {
    start = dump.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return {};
  return dump.substr(start, dump.find('\n', start) - start);
}

inline bool IsFatalScreen(const std::string& dump) {
  return DumpRow(dump, 2).find("error =") != std::string::npos;
}

// The program run in this process on drive A of the host's folders, a key at each key wait.
// With `stopAt`, the process stops itself at that guarded operation.
inline void RunHere(const fs::path& drive, const std::vector<std::string>& keys,
                    long stopAt = 0, FileBacking* backing = nullptr,
                    TestHost* keysHost = nullptr) {
  TestHost own;
  TestHost& host = keysHost != nullptr ? *keysHost : own;
  host.Keys(keys);
  ResetPc(&host);
  ResetProgram();
  SetFileBacking(backing);
  MapDrive('A', drive.string(), false);
  SetProgramFolder(ORBI_BINARY_DIR);
  SetPrinterSpool("");
  FailOperationAt(stopAt, ErrorCode::DeviceIOError, FailAction::Stop);
  try {
    StartProgram();
  } catch (const ProgramEnd&) {
  }
  ArmErrorHandler(nullptr);
  ResetPc();
}

// ---- Work in a child process ----

// Writes the text whole to the file (a /proc file of the process's own: one write).
inline bool WriteWhole(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && written;
}

// In a child process: a mount namespace of its own, its mounts private, in which it may
// mount (a tmpfs, a bind mount): as the superuser, or else in a user namespace of its own in
// which it is one. False where the machine allows neither.
inline bool EnterOwnMountNamespace() {
  if (::geteuid() != 0) {
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
        !WriteWhole("/proc/self/setgroups", "deny") ||
        !WriteWhole("/proc/self/uid_map", "0 " + uid + " 1") ||
        !WriteWhole("/proc/self/gid_map", "0 " + gid + " 1")) {
      return false;
    }
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// What a child process reported: whether it could do its work at all, and its report, empty
// when every check held.
struct ChildReport {
  bool ran = false;
  std::string failures;
};

// Runs `work` in a child process, which adds a line to `failures` for each check that does
// not hold and gives false when it could not prepare (the machine allows no mount, say).
inline ChildReport InChild(const std::function<bool(std::string& failures)>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string failures;
    const bool ran = work(failures);
    const std::string report = (ran ? "1" : "0") + failures;
    const ssize_t written = ::write(channel[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ChildReport outcome;
  if (report.empty() || !WIFEXITED(status)) {
    outcome.ran = true;
    outcome.failures = "the child process ended without its report";
    return outcome;
  }
  outcome.ran = report[0] == '1';
  outcome.failures = report.substr(1);
  return outcome;
}

}  // namespace robust_process

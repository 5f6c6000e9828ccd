// The one way a file a user names is written: OUT replaced only when the output is whole,
// never written through a link at it, a pipe, a device or the process's own descriptor
// written as it is, and no scratch file left however the run ends: a failed write, a file
// size limit, every signal that ends the process. Each case runs with a scratch file made
// without a name and with one made under a hidden name, as where the file system cannot.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "hosts/end_signals.h"
#include "hosts/output_file.h"
#include "test_pc.h"

namespace {

namespace fs = std::filesystem;
using test_pc::FolderNames;
using test_pc::TempFolder;

// How the scratch file is made.
enum class Scratch { Anonymous, Named };

class OutputFileTest : public ::testing::TestWithParam<Scratch> {
 protected:
  void SetUp() override { UseNamedScratchFiles(GetParam() == Scratch::Named); }
  void TearDown() override { UseNamedScratchFiles(false); }
  std::string Out() const { return (folder.Path() / "out.png").string(); }
  TempFolder folder;
};

// The status a forked child ended with: its exit status, or 128 + its signal.
int WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether the folder's file system makes files without a name.
bool MakesFilesWithoutAName(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST_P(OutputFileTest, ReplacesOutOnlyWhenCommitted) {
  folder.Write("out.png", "old");
  {
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(Out(), error)) << error;
    EXPECT_TRUE(out.Write("new "));
    EXPECT_TRUE(out.Write(std::string(200000, 'x')));
    EXPECT_EQ(folder.Read("out.png"), "old");  // the old file stands meanwhile
    // The scratch file has a name only where it must.
    const bool anonymous = GetParam() == Scratch::Anonymous && MakesFilesWithoutAName(folder.Path());
    EXPECT_EQ(FolderNames(folder.Path()).size(), anonymous ? 1u : 2u);
    ASSERT_TRUE(out.Commit(error)) << error;
  }
  EXPECT_EQ(folder.Read("out.png"), "new " + std::string(200000, 'x'));
  EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"out.png"});
}

TEST_P(OutputFileTest, AnOutputNeverCommittedLeavesNothing) {
  {
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(Out(), error)) << error;
    out.Write("half a picture");
  }
  EXPECT_TRUE(FolderNames(folder.Path()).empty());
  folder.Write("out.png", "old");
  {
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(Out(), error)) << error;
    out.Write("new");
  }
  EXPECT_EQ(folder.Read("out.png"), "old");
  EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"out.png"});
}

// Every signal that would end the process ends it as it would have, and takes the scratch
// file with it; the old OUT stands. A crash does the same where no sanitizer keeps the
// crash to itself.
TEST_P(OutputFileTest, ASignalThatEndsTheRunLeavesNothing) {
  std::vector<int> signals(EndSignals().begin(), EndSignals().end());
  signals.push_back(SIGPIPE);
  struct sigaction segv {};
  ::sigaction(SIGSEGV, nullptr, &segv);
  if (segv.sa_handler == SIG_DFL) signals.push_back(SIGSEGV);
  folder.Write("out.png", "old");
  for (const int signal : signals) {
    const pid_t child = ::fork();
    if (child == 0) {
      OutputFile out;
      std::string error;
      if (!out.Open(Out(), error)) ::_exit(3);
      out.Write(std::string(100000, 'x'));
      ::raise(signal);
      ::_exit(4);
    }
    EXPECT_EQ(WaitFor(child), 128 + signal) << "signal " << signal;
    EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"out.png"}) << "signal " << signal;
    EXPECT_EQ(folder.Read("out.png"), "old");
  }
}

// A signal the caller ignores stays ignored, as nohup leaves SIGHUP.
TEST_P(OutputFileTest, AnIgnoredSignalStaysIgnored) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGHUP, SIG_IGN);
    OutputFile out;
    std::string error;
    if (!out.Open(Out(), error)) ::_exit(3);
    ::raise(SIGHUP);
    ::_exit(out.Write("done") && out.Commit(error) ? 0 : 5);
  }
  EXPECT_EQ(WaitFor(child), 0);
  EXPECT_EQ(folder.Read("out.png"), "done");
}

// A child forked off while an output is under way, ended by a signal, leaves the parent's
// scratch file alone: the parent still puts its output in place.
TEST_P(OutputFileTest, AForkedChildsSignalLeavesTheParentsOutput) {
  OutputFile out;
  std::string error;
  ASSERT_TRUE(out.Open(Out(), error)) << error;
  out.Write(std::string(100000, 'p'));
  const pid_t child = ::fork();
  if (child == 0) {
    ::raise(SIGTERM);
    ::_exit(4);
  }
  EXPECT_EQ(WaitFor(child), 128 + SIGTERM);
  ASSERT_TRUE(out.Commit(error)) << error;
  EXPECT_EQ(folder.Read("out.png"), std::string(100000, 'p'));
}

// A file size limit is a full disk: the commit fails with the system's reason, and neither
// the old OUT nor the folder is changed.
TEST_P(OutputFileTest, AFileSizeLimitIsAFailedWrite) {
  folder.Write("out.png", "old");
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(3);
    OutputFile out;
    std::string error;
    if (!out.Open(Out(), error)) ::_exit(4);
    out.Write(std::string(200000, 'x'));
    if (out.Commit(error)) ::_exit(5);
    ::_exit(error == "File too large" ? 0 : 6);
  }
  EXPECT_EQ(WaitFor(child), 0);
  EXPECT_EQ(folder.Read("out.png"), "old");
  EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"out.png"});
}

TEST_P(OutputFileTest, TheNewFileHasTheUmasksMode) {
  const mode_t old = ::umask(027);
  std::string error;
  EXPECT_TRUE(WriteOutputFile(Out(), "x", error)) << error;
  ::umask(old);
  struct stat info {};
  ASSERT_EQ(::stat(Out().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_P(OutputFileTest, WhatCannotBeWritten) {
  fs::create_directory(folder.Path() / "sub");
  fs::create_directory_symlink(folder.Path() / "sub", folder.Path() / "to-sub");
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {(folder.Path() / "sub").string(), "it is a folder"},
      {(folder.Path() / "to-sub").string(), "it is a folder"},
      {(folder.Path() / "none" / "out.png").string(), "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteOutputFile(c.path, "x", error)) << c.path;
    EXPECT_EQ(error, c.says) << c.path;
  }
  EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"sub", "to-sub"}));
  EXPECT_TRUE(fs::is_empty(folder.Path() / "sub"));
}

// A link at OUT, to a file outside or to nothing, and a hard link, are replaced by the new
// file: the file the link leads to, and the other name of the hard link, keep their bytes.
TEST_P(OutputFileTest, ALinkAtOutIsReplacedNeverWrittenThrough) {
  TempFolder outside;
  outside.Write("precious", "precious");
  fs::create_symlink(outside.Path() / "precious", folder.Path() / "soft.png");
  fs::create_symlink(outside.Path() / "nothing", folder.Path() / "dangling.png");
  folder.Write("other-name", "shared");
  fs::create_hard_link(folder.Path() / "other-name", folder.Path() / "hard.png");
  for (const char* name : {"soft.png", "dangling.png", "hard.png"}) {
    std::string error;
    EXPECT_TRUE(WriteOutputFile((folder.Path() / name).string(), "new", error)) << error;
    EXPECT_FALSE(fs::is_symlink(folder.Path() / name)) << name;
    EXPECT_EQ(folder.Read(name), "new") << name;
  }
  EXPECT_EQ(outside.Read("precious"), "precious");
  EXPECT_EQ(FolderNames(outside.Path()), std::set<std::string>{"precious"});
  EXPECT_EQ(folder.Read("other-name"), "shared");
  EXPECT_EQ(fs::hard_link_count(folder.Path() / "other-name"), 1u);
}

TEST_P(OutputFileTest, APipeOrADeviceIsWrittenAsItIs) {
  std::string error;
  EXPECT_TRUE(WriteOutputFile("/dev/null", std::string(100000, 'x'), error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_FALSE(WriteOutputFile("/dev/full", "x", error));
  EXPECT_EQ(error, "No space left on device");
  const std::string fifo = (folder.Path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, folder.Path() / "to-fifo");
  for (const char* name : {"fifo", "to-fifo"}) {
    // A reader on the pipe: the writer's open does not wait.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(WriteOutputFile((folder.Path() / name).string(), "through the pipe", error))
        << error;
    char buffer[64] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 16);
    EXPECT_EQ(std::string(buffer), "through the pipe");
    ::close(reader);
  }
  EXPECT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"fifo", "to-fifo"}));
}

// The process's own standard output named through /proc is written as it is, also when it
// is a plain file: a link to it stays the link it is, and nothing is made beside it. The
// system's /dev/stdout is tried only once a link of the test's own folder to the same
// place has been written through, so that a fault could never replace it.
TEST_P(OutputFileTest, StandardOutputByItsNames) {
  fs::create_symlink("/proc/self/fd/1", folder.Path() / "stdout-link");
  const fs::path file = folder.Path() / "stdout.txt";
  const auto writeTo = [&](const std::string& name) {
    const pid_t child = ::fork();
    if (child == 0) {
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(3);
      std::string error;
      ::_exit(WriteOutputFile(name, "to standard output", error) ? 0 : 4);
    }
    EXPECT_EQ(WaitFor(child), 0) << name;
    return test_pc::ReadHostFile(file) == "to standard output";
  };
  for (const std::string name : {"/proc/self/fd/1", "/dev/fd/1"}) {
    EXPECT_TRUE(writeTo(name)) << name;
  }
  ASSERT_TRUE(writeTo((folder.Path() / "stdout-link").string()));
  ASSERT_TRUE(fs::is_symlink(folder.Path() / "stdout-link"));
  ASSERT_EQ(FolderNames(folder.Path()), (std::set<std::string>{"stdout-link", "stdout.txt"}));
  const std::set<std::string> dev = FolderNames("/dev");
  EXPECT_TRUE(writeTo("/dev/stdout"));
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  EXPECT_EQ(FolderNames("/dev"), dev);
}

INSTANTIATE_TEST_SUITE_P(Scratch, OutputFileTest,
                         testing::Values(Scratch::Anonymous, Scratch::Named),
                         [](const testing::TestParamInfo<Scratch>& info) {
                           return info.param == Scratch::Anonymous ? "WithoutAName" : "Named";
                         });

// A named scratch file that a killed run left beside OUT is removed by the next output into
// that folder once it is a day old; a younger one may belong to a run still going, and one
// planted after the folder was looked at stays until another process looks.
TEST(OutputFileScratch, AScratchFileADayOldIsRemovedOnceAProcess) {
  TempFolder folder;
  UseNamedScratchFiles(true);
  const auto dayAndMore = std::chrono::hours(25);
  const auto age = [&](const std::string& name, std::chrono::hours hours) {
    folder.Write(name, "left");
    fs::last_write_time(folder.Path() / name, fs::file_time_type::clock::now() - hours);
  };
  age(".orbiplot-scratch-old", dayAndMore);
  age(".orbiplot-scratch-young", std::chrono::hours(1));
  age("kept-old", dayAndMore);
  std::string error;
  ASSERT_TRUE(WriteOutputFile((folder.Path() / "a.csv").string(), "a", error)) << error;
  EXPECT_EQ(FolderNames(folder.Path()),
            (std::set<std::string>{".orbiplot-scratch-young", "a.csv", "kept-old"}));
  age(".orbiplot-scratch-later", dayAndMore);
  ASSERT_TRUE(WriteOutputFile((folder.Path() / "b.csv").string(), "b", error)) << error;
  EXPECT_EQ(FolderNames(folder.Path()).count(".orbiplot-scratch-later"), 1u);
  UseNamedScratchFiles(false);
}

}  // namespace

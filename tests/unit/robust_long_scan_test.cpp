// Long scans of a file stay responsive: every loop over a file's bytes passes check points,
// also where a read finds nothing but dropped bytes or one endless item, so that F9, Ctrl-C
// and SIGTERM act at once even in the middle of a sparse listing of many gigabytes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "support/memory_backing.h"
#include "test_pc.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace test_pc;

constexpr OperationSite Site{225};
const std::string Folder = "drive";

// Counts the check points through the host's pumps.
class CountingHost : public Host {
 public:
  void Pump() override { ++pumps; }
  void WaitEvent() override { throw ProgramEnd{0}; }
  bool ScrollLock() override { return false; }
  void Bell() override {}
  long pumps = 0;
};

// A read over megabytes without a line end, a comma or a kept byte passes a check point for
// every piece of the file it takes in, and still gives what the read gives.
TEST(LongScans, EveryReadOverALongStretchPassesCheckPoints) {
  constexpr std::size_t Stretch = 2 << 20;
  const struct {
    const char* what;
    std::string bytes;
    std::function<void()> read;
  } cases[] = {
      {"a line of dropped bytes", std::string(Stretch, '\0') + "AB\r\n",
       [] { EXPECT_EQ(ReadLine(1, Site), "AB"); }},
      {"a full line, then dropped bytes up to its line end",
       std::string(255, 'x') + std::string(Stretch, '\0') + "\r\nY",
       [] {
         EXPECT_EQ(ReadLine(1, Site), std::string(255, 'x'));
         EXPECT_EQ(ReadLine(1, Site), "Y");
       }},
      {"dropped bytes before an item", std::string(Stretch, '\0') + "NAME,1",
       [] { EXPECT_EQ(ReadItem(1, Site), "NAME"); }},
      {"an item of dropped bytes", "\"" + std::string(Stretch, '\0') + "Q\",",
       [] { EXPECT_EQ(ReadItem(1, Site), "Q"); }},
      {"a quoted item whose rest is endless", "\"A\"" + std::string(Stretch, 'z') + ",B",
       [] { EXPECT_EQ(ReadItem(1, Site), "A"); }},
      {"an endless number", std::string(Stretch, '7') + ",1",
       [] { EXPECT_EQ(ReadNumberItem(1, Site), TextToNumber(std::string(255, '7'))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountingHost host;
    ResetPc(&host);
    MemoryBacking disk;
    MapMemoryDrive(disk, 'A', Folder);
    disk.SetFile(Folder, "LONG.TXT", c.bytes);
    OpenInput(1, "A:LONG.TXT", Site);
    c.read();
    EXPECT_GE(host.pumps, static_cast<long>(Stretch >> 16)) << "check points in the read";
    ResetPc();
  }
}

// A listing of a heading and then gigabytes of zero bytes (a sparse file, no room taken):
// F9 pressed during the read ({busy}, a thousand check points into it, some 64 MB) goes to
// the main menu there, long before the read could reach the end of the file.
TEST(LongScans, F9ActsInTheMiddleOfASparseListingOfManyGigabytes) {
  TempFolder work;
  fs::create_directories(work.Path() / "drive");
  const fs::path listing = work.Path() / "drive" / "SPARSE.LST";
  WriteHostFile(listing, "SPARSE\r\n\r\nAMOUNT\r\n------\r\n");
  constexpr std::uintmax_t Size = std::uintmax_t{64} << 30;
  std::error_code ec;
  fs::resize_file(listing, Size, ec);
  if (ec) GTEST_SKIP() << "no sparse file of 64 GB here: " << ec.message();
  WriteHostFile(work.Path() / "keys",
                "a<Enter>n<Enter><F1><Enter>{busy 1000 <F9>}a<Enter>{dump menu}<Esc>");
  std::vector<std::string> args = {
      std::string(ORBI_BINARY_DIR) + "/orbiplot", "--host", "headless", "--keys",
      (work.Path() / "keys").string(), "--drive", "A=" + (work.Path() / "drive").string(),
      "--dump-dir", (work.Path() / "dumps").string(), "--program-dir", ORBI_BINARY_DIR,
      "--printer", (work.Path() / "printer.prn").string()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  // Reading the whole file would take minutes: the run must not come near that.
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() - begin < std::chrono::seconds(60)) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) usleep(10000);
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "F9 did not end the read";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string menu = ReadHostFile(work.Path() / "dumps" / "menu.txt");
  EXPECT_NE(menu.find("ORBIPLOT MENU"), std::string::npos) << menu;
}

}  // namespace

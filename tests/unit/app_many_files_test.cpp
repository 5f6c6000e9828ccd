// orbiplot plot and orbiplot export over many data files (--out-dir DIR) against their
// one-file forms: over the example drive and over generated folders, every output is the
// one-file command's, byte for byte, and standard error holds the one-file runs' words in
// the order of the files, with one worker and with eight. Also the names (two data files
// of one NAME are refused), the command lines refused, --files-from, the output folder, the
// progress line on a terminal, and signals sent to the run or to one of its workers
// mid-run: no scratch file and no half-written output is left, and no worker outlives the
// run.
#include <fcntl.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "../../tools/mkdb.h"
#include "app/file_commands.h"
#include "convert_test_support.h"
#include "hosts/output_file.h"
#include "robust_process_support.h"

namespace {

using namespace convert_test;

const fs::path Examples = fs::path(ORBI_SOURCE_DIR) / "examples";
const fs::path MakeListing = fs::path(ORBI_BINARY_DIR) / "orbi_mklisting";

using Files = std::map<std::string, std::string>;  // a folder's files by name, and their bytes

Files FilesIn(const fs::path& folder) {
  Files files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? ReadText(entry.path()) : "(not a plain file)";
  }
  return files;
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

std::vector<std::string> Line(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> line = {Orbiplot().string()};
  for (const auto& part : parts) line.insert(line.end(), part.begin(), part.end());
  return line;
}

// The names of the files.
std::vector<std::string> Names(const Files& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

// The moment a PDF says it was made, the one thing in which two runs' files may differ.
std::string WithoutCreationDate(std::string bytes) {
  const std::string mark = "/CreationDate (";
  const std::size_t at = bytes.find(mark);
  if (at == std::string::npos) return bytes;
  const std::size_t end = bytes.find(')', at);
  return bytes.replace(at + mark.size(), end - at - mark.size(), "");
}

// The same files, each named where they differ.
void ExpectSameFiles(const Files& got, const Files& expected) {
  ASSERT_EQ(Names(got), Names(expected));
  for (const auto& [name, bytes] : expected) {
    EXPECT_TRUE(WithoutCreationDate(got.at(name)) == WithoutCreationDate(bytes)) << name;
  }
}

// In a child process: the program with the arguments (its path first) in the folder.
[[noreturn]] void ExecIn(const fs::path& where, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  if (::chdir(where.c_str()) == 0) ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Everything read from the descriptor until its end (or, for a terminal's side, until the
// other side has closed it), which is then closed.
std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// ---- The same as the one-file command ----

struct SameCase {
  const char* name;
  std::vector<std::string> many;  // after "orbiplot", before --out-dir and the data files
  std::vector<std::string> one;   // the one-file command, {data} and {out} in their places
  std::string extension;
};

const SameCase SameCases[] = {
    {"plot", {"plot", "--field", "AMOUNT"}, {"plot", "{data}", "AMOUNT", "-o", "{out}"}, "png"},
    {"plot as pdf, options",
     {"plot", "--field", "year", "--format", "pdf", "--scale", "2", "--grid", "--no-frame"},
     {"plot", "{data}", "year", "-o", "{out}", "--scale", "2", "--grid", "--no-frame"},
     "pdf"},
    {"plot with layout and view",
     {"plot", "--layout", "5,20,10,70", "--axes", "--view", ",,,0,,", "--field", "UNITS"},
     {"plot", "{data}", "UNITS", "-o", "{out}", "--layout", "5,20,10,70", "--axes", "--view",
      ",,,0,,"},
     "png"},
    {"export", {"export"}, {"export", "{data}", "-o", "{out}"}, "csv"},
    {"export as json, numbers",
     {"export", "--format", "json", "--numbers"},
     {"export", "{data}", "-o", "{out}", "--format", "json", "--numbers"},
     "json"},
    {"export of fields",
     {"export", "--field", "MONTH", "--field", "amount", "--field", "MONTH"},
     {"export", "{data}", "MONTH", "amount", "MONTH", "-o", "{out}"},
     "csv"},
};

// Each data file run by the one-file command into out/, then all of them by the command of
// many files into out/ again, with one worker and with eight: the same files, the same
// words in the order of the files, the same exit status.
void ExpectSameAsOneFileRuns(const fs::path& work, const SameCase& c,
                             const std::vector<std::string>& data) {
  SCOPED_TRACE(c.name);
  fs::remove_all(work / "out");
  fs::create_directories(work / "out");
  std::string said;
  int status = 0;
  for (const std::string& file : data) {
    const std::string stem = fs::path(file).stem().string();
    std::vector<std::string> one = {Orbiplot().string()};
    for (const std::string& arg : c.one) {
      one.push_back(
          Replaced(Replaced(arg, "{data}", file), "{out}", "out/" + stem + "." + c.extension));
    }
    const RunResult run = RunOrbiplot(one, work);
    said += run.err;
    if (run.status != 0) status = 1;
  }
  const Files expected = FilesIn(work / "out");
  ASSERT_FALSE(expected.empty());
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    fs::remove_all(work / "out");
    const RunResult run =
        RunOrbiplot(Line({c.many, {"--out-dir", "out", "--jobs", jobs}, data}), work);
    EXPECT_EQ(run.status, status) << run.err;
    EXPECT_EQ(run.err, said);
    EXPECT_EQ(run.out, "");
    ExpectSameFiles(FilesIn(work / "out"), expected);
  }
}

class SameAsOneFile : public testing::TestWithParam<SameCase> {};

// The example drive: each listing and database, whose fields differ (a field a file lacks
// is its failure, said with its fields).
TEST_P(SameAsOneFile, OverTheExampleDrive) {
  TempFolder work;
  fs::create_directories(work / "data");
  std::vector<std::string> data;
  for (const char* name :
       {"MONTHLY.LST", "REGIONS.LST", "WEEKLY.LST", "BUDGET.DTA", "ORDERS.DTA"}) {
    data.push_back(std::string("data/") + name);
  }
  for (const auto& entry : fs::directory_iterator(Examples)) {
    fs::copy_file(entry.path(), work / "data" / entry.path().filename());
  }
  ExpectSameAsOneFileRuns(work.path(), GetParam(), data);
}

// A generated folder: listings of every length from one record to beyond a plot's 1000,
// some without their TOTAL line, databases, names in any letter case, and files that
// cannot be read as data (not a listing, empty, a folder, a header missing): every file
// one after another in one worker, so that nothing one run leaves is seen by the next.
TEST_P(SameAsOneFile, OverAGeneratedFolder) {
  TempFolder work;
  const fs::path gen = work / "gen";
  fs::create_directories(gen);
  std::vector<std::string> data;
  for (int i = 0; i < 24; ++i) {
    const std::string name = (i % 5 == 0 ? "sales" : "SALES") + std::to_string(i) + ".LST";
    const std::string records = std::to_string(1 + (i * 97) % 1300);
    const std::string total = i % 7 == 3 ? " --no-total" : "";
    ASSERT_EQ(std::system(("'" + MakeListing.string() + "' --records " + records + " --seed " +
                           std::to_string(i + 1) + total + " '" + (gen / name).string() + "'")
                              .c_str()),
              0);
    data.push_back("gen/" + name);
  }
  mkdb::Write(mkdb::ParseText("name SHOP\nfield MONTH 6\nfield AMOUNT 8 right\nfield UNITS 4\n"
                              "records 40 M{n} | {n}.5 | {n}\nsort AMOUNT\n"),
              gen.string());
  mkdb::Write(mkdb::ParseText("name BROKEN\nfield AMOUNT 4\nrecord 1\nrecord 2\nindex 1 0\n"),
              gen.string());
  WriteText(gen / "NOTLIST.LST", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  WriteText(gen / "EMPTY.LST", "");
  WriteText(gen / "NOHDR.DTA", "x");
  fs::create_directory(gen / "FOLDER.LST");
  for (const char* name : {"SHOP.DTA", "BROKEN.DTA", "NOTLIST.LST", "EMPTY.LST", "NOHDR.DTA",
                           "FOLDER.LST", "GONE.LST"}) {
    data.insert(data.begin() + static_cast<std::ptrdiff_t>(data.size() / 2),
                std::string("gen/") + name);
  }
  ExpectSameAsOneFileRuns(work.path(), GetParam(), data);
}

std::string CaseName(const testing::TestParamInfo<SameCase>& info) {
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c) {
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, SameAsOneFile, testing::ValuesIn(SameCases), CaseName);

// ---- Names, command lines, the list of files and the output folder ----

class ManyFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work / "data" / "old");
    for (const char* name :
         {"MONTHLY.LST", "REGIONS.LST", "ORDERS.DTA", "ORDERS.HDR", "ORDERS.INX"}) {
      fs::copy_file(Examples / name, work / "data" / name);
    }
    fs::copy_file(Examples / "MONTHLY.LST", work / "data" / "old" / "monthly.lst");
    fs::copy_file(Examples / "WEEKLY.LST", work / "data" / "ORDERS.LST");
    WriteText(work / "data" / "LONGNAME1.LST", "");
    WriteText(work / "data" / "NOTES.TXT", "");
  }
  RunResult Run(std::vector<std::string> args, const fs::path& input = "/dev/null") {
    return RunOrbiplot(Line({args}), work.path(), {}, input);
  }
  // What one file's one-file plot of AMOUNT writes.
  std::string OnePlot(const std::string& data) {
    fs::create_directories(work / "one");
    const RunResult run = Run({"plot", data, "AMOUNT", "-o", "one/plot.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadText(work / "one" / "plot.png");
  }
  TempFolder work;
};

// Two data files whose outputs would have one name in any letter case are refused before
// anything is done, both named.
TEST_F(ManyFilesTest, TwoDataFilesOfOneNameAreRefused) {
  const struct {
    std::vector<std::string> files;
    const char* says;
  } cases[] = {
      {{"data/MONTHLY.LST", "data/old/monthly.lst"},
       "data/MONTHLY.LST and data/old/monthly.lst would both be written as out/MONTHLY.png "
       "(out/monthly.png in other letters)"},
      {{"data/ORDERS.LST", "data/REGIONS.LST", "data/ORDERS.DTA"},
       "data/ORDERS.LST and data/ORDERS.DTA would both be written as out/ORDERS.png"},
      {{"data/REGIONS.LST", "./data/REGIONS.LST"},
       "data/REGIONS.LST and ./data/REGIONS.LST would both be written as out/REGIONS.png"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"plot", "--out-dir", "out", "--field", "AMOUNT"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const RunResult run = Run(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind(std::string("orbiplot plot: ") + c.says + "\nusage: ", 0), 0u)
        << run.err;
    EXPECT_FALSE(fs::exists(work / "out"));
  }
}

TEST_F(ManyFilesTest, ABadCommandLineIsExitStatus2) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"plot", "--out-dir", "out", "data/MONTHLY.LST"}, "needs --field FIELD"},
      {{"plot", "--out-dir", "out", "--field", "AMOUNT"}, "needs the data files"},
      {{"export", "--out-dir", "out"}, "needs the data files"},
      {{"plot", "--out-dir", "out", "--field", "AMOUNT", "-o", "x.png", "data/MONTHLY.LST"},
       "-o and --out-dir cannot both be given"},
      {{"export", "--out-dir", "out", "-o", "x.csv", "data/MONTHLY.LST"},
       "-o and --out-dir cannot both be given"},
      {{"plot", "data/MONTHLY.LST", "AMOUNT", "-o", "x.png", "--jobs", "2"},
       "--jobs needs --out-dir DIR"},
      {{"plot", "data/MONTHLY.LST", "AMOUNT", "-o", "x.png", "--format", "pdf"},
       "--format needs --out-dir DIR"},
      {{"plot", "--field", "AMOUNT", "data/MONTHLY.LST", "-o", "x.png"},
       "--field needs --out-dir DIR"},
      {{"export", "data/MONTHLY.LST", "--files-from", "list"}, "--files-from needs --out-dir DIR"},
      {{"plot", "--out-dir", "", "--field", "AMOUNT", "data/MONTHLY.LST"},
       "--out-dir names no folder"},
      {{"plot", "--out-dir", "out", "--field", "AMOUNT", "--format", "gif", "data/MONTHLY.LST"},
       "--format is png or pdf"},
      {{"export", "--out-dir", "out", "--format", "xml", "data/MONTHLY.LST"},
       "--format is csv or json"},
      {{"plot", "--out-dir", "out", "--field", "AMOUNT", "--layout", "1,2", "data/MONTHLY.LST"},
       "--layout takes four edges"},
      {{"export", "--out-dir", "out", "--jobs", "0", "data/MONTHLY.LST"},
       "--jobs takes a whole number from 1 to 256"},
      {{"export", "--out-dir", "out", "--jobs", "257", "data/MONTHLY.LST"},
       "--jobs takes a whole number from 1 to 256"},
      {{"export", "--out-dir", "out", "--jobs", "+2", "data/MONTHLY.LST"},
       "--jobs takes a whole number from 1 to 256"},
      {{"export", "--out-dir", "out", "data/MONTHLY.LST", "data/LONGNAME1.LST"},
       "data/LONGNAME1.LST: the data file's name is no DOS name"},
      {{"export", "--out-dir", "out", "data/NOTES.TXT", "data/MONTHLY.LST"},
       "data/NOTES.TXT: the data file is neither a report listing"},
      {{"export", "--out-dir", "out", "--files-from", "none.txt"},
       "cannot read the file list none.txt: No such file or directory"},
      {{"export", "--out-dir", "out", "--files-from", "data"}, "the file list data is a folder"},
      {{"export", "--out-dir", "out", "--files-from", ""}, "--files-from names no file"},
  };
  for (const auto& c : cases) {
    const RunResult run = Run(c.args);
    const std::string command = "orbiplot " + c.args[0];
    EXPECT_EQ(run.status, 2) << c.says << ": " << run.err;
    EXPECT_EQ(run.err.rfind(command + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // Both forms' usage lines follow.
    EXPECT_NE(run.err.find("\nusage: " + command + " DATAFILE "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\n       " + command + " --out-dir DIR "), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(work / "out")) << c.says;
    EXPECT_FALSE(fs::exists(work / "x.png") || fs::exists(work / "x.csv")) << c.says;
  }
}

// --files-from names a data file a line (CR LF too, empty lines nothing), after the
// positional ones; "-" reads the list from standard input.
TEST_F(ManyFilesTest, TheFilesFromAList) {
  WriteText(work / "list", "data/REGIONS.LST\r\n\r\ndata/ORDERS.DTA\n\ndata/GONE.LST");
  for (const char* source : {"list", "-"}) {
    SCOPED_TRACE(source);
    fs::remove_all(work / "out");
    const RunResult run =
        Run({"export", "--out-dir", "out", "--files-from", source, "data/MONTHLY.LST"},
            std::string(source) == "-" ? work / "list" : fs::path("/dev/null"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orbiplot: data/GONE.LST: cannot read: No such file or directory\n");
    const Files out = FilesIn(work / "out");
    EXPECT_EQ(out.size(), 3u);
    for (const char* name : {"MONTHLY", "REGIONS", "ORDERS"}) {
      ASSERT_TRUE(out.count(std::string(name) + ".csv")) << name;
      const RunResult one = Run({"export", std::string("data/") + name +
                                               (std::string(name) == "ORDERS" ? ".DTA" : ".LST")});
      EXPECT_EQ(out.at(std::string(name) + ".csv"), one.out) << name;
    }
  }
  // An empty list is nothing to do.
  WriteText(work / "empty", "\n\n");
  fs::remove_all(work / "out");
  const RunResult none = Run({"plot", "--out-dir", "out", "--field", "X", "--files-from", "empty"});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.err, "");
  EXPECT_TRUE(fs::is_directory(work / "out"));
  EXPECT_TRUE(FilesIn(work / "out").empty());
}

// The output folder is made with the folders it is in; an output there is replaced, one
// that cannot be written is that file's failure alone, and a folder that cannot be made
// stops the run before anything is done.
TEST_F(ManyFilesTest, TheOutputFolder) {
  const RunResult made =
      Run({"plot", "--out-dir", "new/deep", "--field", "AMOUNT", "data/MONTHLY.LST"});
  EXPECT_EQ(made.status, 0) << made.err;
  ExpectSameFiles(FilesIn(work / "new" / "deep"), {{"MONTHLY.png", OnePlot("data/MONTHLY.LST")}});

  fs::create_directories(work / "out" / "REGIONS.png");
  WriteText(work / "out" / "MONTHLY.png", "old");
  const RunResult one = Run(
      {"plot", "--out-dir", "out/", "--field", "AMOUNT", "data/REGIONS.LST", "data/MONTHLY.LST"});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.err, "orbiplot: out/REGIONS.png: cannot write: it is a folder\n");
  EXPECT_EQ(ReadText(work / "out" / "MONTHLY.png"), OnePlot("data/MONTHLY.LST"));

  WriteText(work / "file", "a file");
  const RunResult notFolder =
      Run({"plot", "--out-dir", "file", "--field", "AMOUNT", "data/MONTHLY.LST"});
  EXPECT_EQ(notFolder.status, 1);
  EXPECT_EQ(notFolder.err, "orbiplot: file: cannot write: it is not a folder\n");
  const RunResult under =
      Run({"plot", "--out-dir", "file/out", "--field", "AMOUNT", "data/MONTHLY.LST"});
  EXPECT_EQ(under.status, 1);
  EXPECT_EQ(under.err, "orbiplot: file/out: cannot write: Not a directory\n");
  EXPECT_EQ(ReadText(work / "file"), "a file");
}

// ---- The progress line ----

// On a terminal (a pseudo-terminal here) standard error shows the counts, drawn again in
// place, the messages between, and at the end the summary in the line's place.
TEST_F(ManyFilesTest, TheProgressLineOnATerminal) {
  int terminal = -1;
  const std::vector<std::string> args =
      Line({{"plot", "--out-dir", "out", "--field", "AMOUNT", "--jobs", "1", "data/MONTHLY.LST",
             "data/ORDERS.DTA", "data/REGIONS.LST"}});
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) ExecIn(work.path(), args);
  // Read until the program has ended and closed the terminal.
  const std::string shown = ReadToEnd(terminal);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  const std::string start = "orbiplot: 0 of 3 files done, 0 failed";
  EXPECT_EQ(shown.rfind(start, 0), 0u) << shown;
  const std::string blank = "\r" + std::string(start.size(), ' ') + "\r";
  const std::string message =
      "orbiplot: data/ORDERS.DTA: no field named \"AMOUNT\"\r\nthe fields "
      "are: CUSTOMER, MONTH, UNITS, SALES, SALESTAX\r\n";
  EXPECT_NE(shown.find(blank + message + "orbiplot: 2 of 3 files done, 1 failed"),
            std::string::npos)
      << shown;
  const std::string summary = "orbiplot: 3 of 3 files done, 1 failed; outputs in out\r\n";
  ASSERT_GE(shown.size(), summary.size());
  EXPECT_EQ(shown.substr(shown.size() - summary.size()), summary) << shown;
  EXPECT_EQ(shown.substr(shown.size() - summary.size() - 1, 1), "\r") << shown;
}

// On a pipe there is no progress line, nor a summary: only the messages (on a file
// neither, as the comparisons with the one-file runs show).
TEST_F(ManyFilesTest, NoProgressLineOnAPipe) {
  const std::vector<std::string> args =
      Line({{"plot", "--out-dir", "out", "--field", "AMOUNT", "data/MONTHLY.LST", "data/ORDERS.DTA",
             "data/REGIONS.LST"}});
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int none = ::open("/dev/null", O_RDWR);
    if (::dup2(none, 0) < 0 || ::dup2(none, 1) < 0 || ::dup2(channel[1], 2) < 0) ::_exit(126);
    ExecIn(work.path(), args);
  }
  ::close(channel[1]);
  const std::string said = ReadToEnd(channel[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(said,
            "orbiplot: data/ORDERS.DTA: no field named \"AMOUNT\"\n"
            "the fields are: CUSTOMER, MONTH, UNITS, SALES, SALESTAX\n");
}

// ---- Signals mid-run ----

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end while it is looked at: its file then reads as nothing.
    const int fd = ::open((entry.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const std::string stat = ReadToEnd(fd);
    // pid (name) state ppid ...: the name may hold blanks and parentheses.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
  }
  return children;
}

// The worker of `parent` that reads `file`, once there is one (-1 if none comes within a
// minute), and `ready` holds too.
pid_t WorkerReading(pid_t parent, const fs::path& file, const std::function<bool()>& ready) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (ready()) {
      for (const pid_t child : ChildrenOf(parent)) {
        if (robust_process::HasOpen(child, file)) return child;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

// The names a folder holds (its files are not read: one is 64 GB).
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool IsScratch(const std::string& name) {
  return name.rfind(".orbiplot-scratch-", 0) == 0;
}

// A data folder of three small listings and one of 64 GB (a heading, then nothing but zero
// bytes), whose export never ends by itself; and the exports of the small ones.
class SignalTest : public testing::Test {
 protected:
  void SetUp() override {
    data = fs::canonical(work.path()) / "data";
    fs::create_directories(data);
    for (const char* name : {"MONTHLY", "REGIONS", "WEEKLY"}) {
      fs::copy_file(Examples / (std::string(name) + ".LST"), data / (std::string(name) + ".LST"));
      const RunResult one =
          RunOrbiplot(Line({{"export", "data/" + std::string(name) + ".LST"}}), work.path());
      done[std::string(name) + ".csv"] = one.out;
    }
    sparse = data / "SPARSE.LST";
    WriteText(sparse, "SPARSE\r\n\r\nAMOUNT\r\n------\r\n");
    std::error_code ec;
    fs::resize_file(sparse, std::uintmax_t{64} << 30, ec);
    if (ec) GTEST_SKIP() << "no sparse file of 64 GB here: " << ec.message();
    fs::create_directories(work / "out");
    dataNames = NamesIn(data);
  }
  // The run's arguments: the long file first, so that one worker keeps it while the others
  // (if any) do the rest.
  std::vector<std::string> Args(const char* jobs) const {
    return Line({{"export", "--out-dir", "out", "--jobs", jobs, "data/SPARSE.LST",
                  "data/MONTHLY.LST", "data/REGIONS.LST", "data/WEEKLY.LST"}});
  }
  // Whether the small listings' outputs are all in place.
  bool SmallOnesDone() const {
    const Files out = FilesIn(work / "out");
    return std::all_of(done.begin(), done.end(),
                       [&](const auto& file) { return out.count(file.first) != 0; });
  }
  TempFolder work;
  fs::path data;
  fs::path sparse;
  Files done;
  std::set<std::string> dataNames;
};

// Whether the folder takes scratch files without a name, which nothing can leave behind.
bool FilesWithoutNames(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Waits for every process left to this one (those whose parents have ended), each of which
// must end by itself within a minute; those that do not are killed, with a failure.
void WaitForTheLeft(std::string& failures) {
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int status = 0;;) {
    const pid_t left = ::waitpid(-1, &status, WNOHANG);
    if (left < 0 && errno != EINTR) return;
    if (left != 0) continue;
    if (std::chrono::steady_clock::now() > giveUp) {
      failures += "a worker outlived the run\n";
      for (const pid_t child : ChildrenOf(::getpid())) ::kill(child, SIGKILL);
      giveUp = std::chrono::steady_clock::time_point::max();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A signal mid-run: to the run (once the small files' outputs are in place), which then
// ends by it, or to the worker of the long file alone (with one worker, so that another
// must do the rest), and the run ends with 1 having said why the long file failed. Either
// way the outputs done are whole, the long file's is not there, no scratch file is, and
// nothing was written into the data folder.
struct SignalCase {
  bool toWorker;  // the worker of the long file alone, else the run
  int signal;
  const char* jobs;
  const char* said;  // on standard error
};

// The exit status of the run, 128 + the signal that ended it.
int ExpectedStatus(const SignalCase& c) {
  return c.toWorker ? 1 : 128 + c.signal;
}

// The program as a process in a group of its own: signals to the run, and a worker killed.
// Once the run has ended, no process of it is left, not even one not yet waited for.
TEST_F(SignalTest, SignalsToTheProgram) {
  const SignalCase cases[] = {
      {false, SIGINT, "2", ""},
      {false, SIGTERM, "2", ""},
      {false, SIGHUP, "2", ""},
      {true, SIGKILL, "1", "orbiplot: data/SPARSE.LST: its run ended by signal 9 (Killed)\n"},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(std::string(c.toWorker ? "the worker" : "the run") + ", signal " +
                 std::to_string(c.signal));
    // A worker killed leaves its scratch file only where it has a name.
    if (c.signal == SIGKILL && !FilesWithoutNames(work / "out")) continue;
    fs::remove_all(work / "out");
    fs::create_directories(work / "out");
    std::vector<std::string> args = Args(c.jobs);
    args.erase(args.begin());  // the program's own name
    const pid_t run = robust_process::SpawnProgram(work.path(), args, work / "err", true);
    ASSERT_GT(run, 0);
    const pid_t worker = WorkerReading(run, sparse, [&] { return c.toWorker || SmallOnesDone(); });
    EXPECT_GT(worker, 0);
    ::kill(c.toWorker ? worker : run, c.signal);
    int status = 0;
    while (::waitpid(run, &status, 0) < 0 && errno == EINTR) {
    }
    const int got = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    EXPECT_EQ(got, ExpectedStatus(c));
    EXPECT_EQ(::kill(-run, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(ReadText(work / "err"), c.said);
    ExpectSameFiles(FilesIn(work / "out"), done);
    EXPECT_EQ(NamesIn(data), dataNames);
  }
}

// The run in a process of this test, so that its scratch files have names (as on a file
// system without files of no name), and under a keeper that waits for every worker: a
// signal sent to the run, the run killed (its workers end as their parent goes, each
// removing its scratch file), or a signal sent to the worker of the long file alone.
TEST_F(SignalTest, NamedScratchFilesInTheWorkers) {
  const SignalCase cases[] = {
      {false, SIGTERM, "2", ""},
      {false, SIGKILL, "2", ""},
      {true, SIGTERM, "1", "orbiplot: data/SPARSE.LST: its run ended by signal 15 (Terminated)\n"},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(std::string(c.toWorker ? "the worker" : "the run") + ", signal " +
                 std::to_string(c.signal));
    fs::remove_all(work / "out");
    fs::create_directories(work / "out");
    const std::vector<std::string> args = Args(c.jobs);
    const robust_process::ChildReport keeper = robust_process::InChild([&](std::string& failures) {
      // Every process of the run that outlives its parent is the keeper's to wait for.
      ::prctl(PR_SET_CHILD_SUBREAPER, 1);
      const pid_t run = ::fork();
      if (run == 0) {
        UseNamedScratchFiles(true);
        const int err = ::open((work / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::chdir(work.path().c_str()) != 0 || ::dup2(err, 2) < 0) ::_exit(126);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        ::_exit(RunFileCommand(static_cast<int>(argv.size()), argv.data()).value_or(127));
      }
      // Until the long file's output is under way (and, for the run, the others are done).
      const auto underWay = [&] {
        const Files out = FilesIn(work / "out");
        return std::any_of(out.begin(), out.end(),
                           [](const auto& file) { return IsScratch(file.first); }) &&
               (c.toWorker || SmallOnesDone());
      };
      const pid_t worker = WorkerReading(run, sparse, underWay);
      if (worker < 0) failures += "no worker read the long file with its scratch file there\n";
      ::kill(c.toWorker ? worker : run, c.signal);
      int status = 0;
      while (::waitpid(run, &status, 0) < 0 && errno == EINTR) {
      }
      const int got = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (got != ExpectedStatus(c)) failures += "the run ended with " + std::to_string(got) + "\n";
      // The workers a killed run leaves end as their parent goes.
      WaitForTheLeft(failures);
      return true;
    });
    EXPECT_TRUE(keeper.ran);
    EXPECT_EQ(keeper.failures, "");
    EXPECT_EQ(ReadText(work / "err"), c.said);
    ExpectSameFiles(FilesIn(work / "out"), done);
    EXPECT_EQ(NamesIn(data), dataNames);
  }
}

}  // namespace

// Runs scenario cases through the real `orbiplot --host headless` and compares what came
// out with each case's model/ folder.
//
//   scenario_runner [--orbiplot FILE] [--ortext FILE] [--timeout SECONDS] CASE|AREA ...
//
// A case folder holds `keys`, optionally `drive/`, `drive-b/` ... `drive-h/`, `args`,
// `program/`, and `model/`. A folder without `keys` is an area: each of its sub-folders
// that has one is run. ORBI_UPDATE_MODEL=1 writes what came out over the model files that
// are there and differ from it; ORBI_KEEP_SCENARIO=1 keeps the temporary folder of each run.
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Problems = std::vector<std::string>;

// ---- Files ----

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  return static_cast<bool>(file);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && std::string_view(value) == "1";
}

// ---- PNG pictures, read with libpng as grey bytes ----

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> grey;  // one byte a pixel
};

std::optional<Picture> ReadPng(const fs::path& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return std::nullopt;
  }
  image.format = PNG_FORMAT_GRAY;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.grey.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.grey.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

// ---- JSON models: the members a model states, in the order it states them ----

using Json = nlohmann::ordered_json;

std::optional<Json> ParseJson(const std::string& text) {
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string Show(const Json& value) {
  if (value.is_array()) return "[" + std::to_string(value.size()) + " elements]";
  if (value.is_object()) return "{...}";
  return value.dump();
}

void CompareJson(const Json& model, const Json& actual, const std::string& where,
                 Problems& problems);

void CompareMembers(const Json& model, const Json& actual, const std::string& where,
                    Problems& problems) {
  for (const auto& member : model.items()) {
    const std::string path = where.empty() ? member.key() : where + "." + member.key();
    const auto found = actual.find(member.key());
    if (found == actual.end()) {
      problems.push_back(path + ": missing");
    } else {
      CompareJson(member.value(), *found, path, problems);
    }
  }
}

void CompareElements(const Json& model, const Json& actual, const std::string& where,
                     Problems& problems) {
  for (std::size_t i = 0; i < model.size(); ++i) {
    CompareJson(model[i], actual[i], where + "[" + std::to_string(i) + "]", problems);
  }
}

// Every member the model states must be in the actual value, equal; objects are compared
// member by member, so a model may state only what matters to it.
void CompareJson(const Json& model, const Json& actual, const std::string& where,
                 Problems& problems) {
  const auto differ = [&] {
    problems.push_back(where + ": expected " + Show(model) + ", got " + Show(actual));
  };
  // Numbers are one kind, however they are written.
  if (std::string_view(model.type_name()) != actual.type_name()) return differ();
  if (model.is_object()) return CompareMembers(model, actual, where, problems);
  if (!model.is_array()) {
    if (model != actual) differ();
  } else if (model.size() != actual.size()) {
    differ();
  } else {
    CompareElements(model, actual, where, problems);
  }
}

// The model with each member it states set to what came out, so that an updated model
// still states only what matters to it.
Json Updated(const Json& model, const Json& actual) {
  if (!model.is_object() || !actual.is_object()) return actual;
  Json out = model;
  for (auto& member : out.items()) {
    const auto found = actual.find(member.key());
    if (found != actual.end()) member.value() = Updated(member.value(), *found);
  }
  return out;
}

// On one line, a blank after each comma and colon, as the dumps are written.
std::string Serialize(const Json& value) {
  if (!value.is_structured()) return value.dump();
  std::string out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (it != value.begin()) out += ", ";
    if (value.is_object()) out += Json(it.key()).dump() + ": ";
    out += Serialize(it.value());
  }
  return value.is_object() ? "{" + out + "}" : "[" + out + "]";
}

// ---- Comparing one model file with what the run left ----

struct ModelFile {
  fs::path relative;  // inside model/
  fs::path model;
  fs::path actual;
  std::string modelBytes;
  std::string actualBytes;
};

std::string Hex(unsigned char byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", byte);
  return buffer;
}

void CompareText(const ModelFile& file, Problems& problems) {
  const std::vector<std::string> expected = Lines(file.modelBytes);
  const std::vector<std::string> got = Lines(file.actualBytes);
  const std::size_t rows = std::max(expected.size(), got.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string e = i < expected.size() ? expected[i] : "(no row)";
    const std::string g = i < got.size() ? got[i] : "(no row)";
    if (e != g) {
      problems.push_back("row " + std::to_string(i + 1) + ":\n      expected |" + e +
                         "|\n      actual   |" + g + "|");
    }
  }
  if (problems.empty() && file.modelBytes != file.actualBytes) {
    problems.push_back("line ends differ");
  }
}

// The pixels where the pictures differ, the first ten of them named.
std::string DifferingPixels(const Picture& expected, const Picture& got) {
  long differing = 0;
  std::string first;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(expected.width) +
                            static_cast<std::size_t>(x);
      if (expected.grey[i] == got.grey[i]) continue;
      if (++differing <= 10) {
        first +=
            " (" + std::to_string(x) + "," + std::to_string(y) + ")" + (got.grey[i] ? "+" : "-");
      }
    }
  }
  if (differing == 0) return "";
  return std::to_string(differing) +
         " pixels differ (+ lit but should not be, - dark but should be lit):" + first +
         (differing > 10 ? " ..." : "");
}

void ComparePictures(const ModelFile& file, Problems& problems) {
  std::string error;
  const std::optional<Picture> expected = ReadPng(file.model, error);
  if (!expected) return problems.push_back("the model picture cannot be read: " + error);
  const std::optional<Picture> got = ReadPng(file.actual, error);
  if (!got) return problems.push_back("the picture cannot be read: " + error);
  if (expected->width != got->width || expected->height != got->height) {
    return problems.push_back(
        "size " + std::to_string(got->width) + " x " + std::to_string(got->height) + ", expected " +
        std::to_string(expected->width) + " x " + std::to_string(expected->height));
  }
  if (std::string pixels = DifferingPixels(*expected, *got); !pixels.empty()) {
    problems.push_back(std::move(pixels));
  }
}

void CompareBytes(const ModelFile& file, Problems& problems) {
  const std::string& model = file.modelBytes;
  const std::string& actual = file.actualBytes;
  if (model == actual) return;
  std::size_t at = 0;
  while (at < model.size() && at < actual.size() && model[at] == actual[at]) ++at;
  std::string message = std::to_string(actual.size()) + " bytes, expected " +
                        std::to_string(model.size()) + "; first difference at offset " +
                        std::to_string(at);
  if (at < model.size() && at < actual.size()) {
    message += " (" + Hex(static_cast<unsigned char>(actual[at])) + ", expected " +
               Hex(static_cast<unsigned char>(model[at])) + ")";
  }
  problems.push_back(message);
}

void CompareJsonFiles(const ModelFile& file, Problems& problems) {
  const std::optional<Json> expected = ParseJson(file.modelBytes);
  if (!expected) return problems.push_back("the model is not valid JSON");
  const std::optional<Json> got = ParseJson(file.actualBytes);
  if (!got) return problems.push_back("not valid JSON: " + file.actualBytes);
  CompareJson(*expected, *got, "", problems);
}

bool IsJsonDump(const fs::path& relative) {
  return !relative.has_parent_path() && relative.extension() == ".json";
}

// The dumps (model files at the top of model/) are compared as what they hold; every
// other file byte for byte.
void CompareModelFile(const ModelFile& file, Problems& problems) {
  using Comparison = void (*)(const ModelFile&, Problems&);
  static const std::pair<const char*, Comparison> DumpComparisons[] = {
      {".txt", CompareText}, {".png", ComparePictures}, {".json", CompareJsonFiles}};
  if (!file.relative.has_parent_path()) {
    for (const auto& [extension, compare] : DumpComparisons) {
      if (file.relative.extension() == extension) return compare(file, problems);
    }
  }
  CompareBytes(file, problems);
}

// What came out over the model file; a JSON dump keeps just the members its model states,
// unless the model is not JSON (an empty one, say): then it gets them all.
bool UpdateModelFile(const ModelFile& file) {
  if (IsJsonDump(file.relative)) {
    const std::optional<Json> model = ParseJson(file.modelBytes);
    const std::optional<Json> came = ParseJson(file.actualBytes);
    if (model && came) return WriteFile(file.model, Serialize(Updated(*model, *came)) + "\n");
  }
  return WriteFile(file.model, file.actualBytes);
}

// ---- Running one case ----

struct Tools {
  fs::path orbiplot;
  fs::path ortext;
  int timeoutSeconds = 120;
  bool update = false;  // ORBI_UPDATE_MODEL=1
  bool keep = false;    // ORBI_KEEP_SCENARIO=1
};

struct RunResult {
  bool timedOut = false;
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string stderrText;
};

// One case on its way: the case folder, its temporary copy and what went wrong so far.
struct CaseRun {
  fs::path folder;
  fs::path model;  // folder/model
  fs::path work;   // the temporary folder: case/ (the copy, the run's current directory), out/
  std::string label;
  Problems report;
  RunResult result;
  bool updated = false;  // a model file was written over

  void Fail(const std::string& message) { report.push_back(message); }
  void Wrote(const std::string& name, bool written) {
    if (!written) return Fail(name + ": cannot be written");
    updated = true;
  }
};

std::optional<fs::path> MakeWorkFolder() {
  std::string base = "/tmp/orbi-scenario-XXXXXX";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
    base = std::string(tmp) + "/orbi-scenario-XXXXXX";
  }
  std::vector<char> name(base.begin(), base.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return std::nullopt;
  return fs::path(name.data());
}

// The case copied (all but its model and note), with an empty drive A where it has none,
// and a program folder holding the built ortext.bin where it brings none of its own.
void Prepare(const Tools& tools, CaseRun& run) {
  const fs::path copy = run.work / "case";
  std::error_code ec;
  fs::create_directories(copy);
  for (const auto& entry : fs::directory_iterator(run.folder)) {
    const std::string name = entry.path().filename().string();
    if (name == "model" || name == "NOTE.md") continue;
    fs::copy(entry.path(), copy / name, fs::copy_options::recursive, ec);
    if (ec) run.Fail("cannot copy " + name + ": " + ec.message());
  }
  if (!fs::exists(copy / "drive")) fs::create_directories(copy / "drive");
  if (!fs::exists(copy / "program")) {
    fs::create_directories(copy / "program");
    fs::copy_file(tools.ortext, copy / "program" / "ortext.bin", ec);
    if (ec) run.Fail("cannot copy ortext.bin from " + tools.ortext.string() + ": " + ec.message());
  }
  // The built ortext.bin, for cases that supply it into the program folder later.
  if (!fs::exists(copy / "built")) {
    fs::create_directories(copy / "built");
    fs::copy_file(tools.ortext, copy / "built" / "ortext.bin", ec);
  }
  fs::create_directories(run.work / "out");
}

// Splits a line of `args` into the option and its value (at the first blank).
std::vector<std::string> ArgsOfLine(const std::string& line) {
  std::string text = line;
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  text = text.substr(start);
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return {text};
  const std::size_t value = text.find_first_not_of(' ', blank);
  return {text.substr(0, blank), text.substr(value)};
}

// The run's current directory is the case's copy, so paths are given relative to it and
// messages naming them read the same in every run.
std::vector<std::string> Arguments(const Tools& tools, const CaseRun& run) {
  std::vector<std::string> args = {tools.orbiplot.string(),
                                   "--host",
                                   "headless",
                                   "--keys",
                                   "keys",
                                   "--drive",
                                   "A=drive",
                                   "--program-dir",
                                   "program",
                                   "--printer",
                                   "printer.bin",
                                   "--dump-dir",
                                   (run.work / "out").string()};
  if (const std::optional<std::string> extra = ReadFile(run.folder / "args")) {
    for (const std::string& line : Lines(*extra)) {
      for (std::string& arg : ArgsOfLine(line)) args.push_back(std::move(arg));
    }
  }
  return args;
}

// In the child: the program, in the case's copy, with its input from nowhere and its
// output into files of the work folder.
[[noreturn]] void ExecProgram(const fs::path& work, const std::vector<std::string>& args) {
  if (chdir((work / "case").c_str()) != 0) _exit(127);
  setenv("XDG_DATA_HOME", (work / "data-home").c_str(), 1);
  if (!freopen("/dev/null", "r", stdin) || !freopen((work / "stdout").c_str(), "w", stdout) ||
      !freopen((work / "stderr").c_str(), "w", stderr)) {
    _exit(127);
  }
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
  _exit(127);
}

// Waits for the child to end, killing it once the time is up.
RunResult WaitForChild(pid_t child, int timeoutSeconds) {
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int wstatus = 0;
  for (;;) {
    const pid_t done = waitpid(child, &wstatus, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &wstatus, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
  return result;
}

RunResult RunProgram(const Tools& tools, const fs::path& work,
                     const std::vector<std::string>& args) {
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return RunResult{false, -1, std::string("fork: ") + std::strerror(errno)};
  if (child == 0) ExecProgram(work, args);
  RunResult result = WaitForChild(child, tools.timeoutSeconds);
  result.stderrText = ReadFile(work / "stderr").value_or("");
  return result;
}

int ExpectedStatus(const CaseRun& run) {
  const std::optional<std::string> model = ReadFile(run.model / "status");
  return model ? std::atoi(model->c_str()) : 0;
}

// The exit status against model/status (0 where there is none). Updating writes a status
// that differs over model/status where the case has one; where it has none, a status
// other than 0 fails as in a check.
void CheckStatus(const Tools& tools, CaseRun& run) {
  const int status = run.result.status;
  const int expected = ExpectedStatus(run);
  if (status == expected) return;
  if (tools.update && fs::exists(run.model / "status")) {
    return run.Wrote("status", WriteFile(run.model / "status", std::to_string(status) + "\n"));
  }
  run.Fail("exit status " + std::to_string(status) + ", expected " + std::to_string(expected) +
           (run.result.stderrText.empty() ? "" : "; stderr: " + run.result.stderrText));
}

void CheckStderr(const Tools& tools, CaseRun& run) {
  const fs::path model = run.model / "stderr";
  const std::string& came = run.result.stderrText;
  const std::string expected = ReadFile(model).value_or("");
  if (expected == came) return;
  if (tools.update) return run.Wrote("stderr", WriteFile(model, came));
  run.Fail("stderr: expected |" + expected + "|, got |" + came + "|");
}

bool IsDumpName(const std::string& name) {
  for (const std::string_view ext : {".txt", ".png", ".json"}) {
    if (name.size() > ext.size() && name.ends_with(ext)) return true;
  }
  return false;
}

// Where the run left the file a model file stands for.
std::optional<fs::path> ActualOf(const fs::path& relative, const fs::path& work) {
  const std::string name = relative.string();
  if (relative.has_parent_path() || name == "printer.bin") return work / "case" / relative;
  if (IsDumpName(name)) return work / "out" / name;
  return std::nullopt;
}

// One model file against what the run left; updating writes what the run left over a model
// file that differs from it, and leaves the others as they are.
void CheckModelFile(const Tools& tools, CaseRun& run, const fs::path& relative) {
  const std::string name = relative.string();
  const std::optional<fs::path> actual = ActualOf(relative, run.work);
  if (!actual) {
    return run.Fail(name +
                    ": not a file a run leaves (NAME.txt/.png/.json, printer.bin, status, "
                    "stderr, or FOLDER/FILE)");
  }
  std::optional<std::string> actualBytes = ReadFile(*actual);
  if (!actualBytes) return run.Fail(name + ": was not written");
  ModelFile file{relative, run.model / relative, *actual,
                 ReadFile(run.model / relative).value_or(""), std::move(*actualBytes)};
  Problems problems;
  CompareModelFile(file, problems);
  if (problems.empty()) return;
  if (tools.update) return run.Wrote(name, UpdateModelFile(file));
  for (const std::string& problem : problems) run.Fail(name + ": " + problem);
}

std::vector<fs::path> ModelFiles(const fs::path& model) {
  std::vector<fs::path> files;
  if (fs::is_directory(model)) {
    for (const auto& entry : fs::recursive_directory_iterator(model)) {
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), model));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

void CheckOutcome(const Tools& tools, CaseRun& run) {
  if (run.report.empty()) CheckStatus(tools, run);
  for (const fs::path& relative : ModelFiles(run.model)) {
    if (relative == "status") continue;
    if (relative == "stderr") {
      CheckStderr(tools, run);
    } else {
      CheckModelFile(tools, run, relative);
    }
  }
}

// Prints the verdict and what went wrong, and removes the temporary folder unless it is
// to be kept.
bool Conclude(const Tools& tools, const CaseRun& run) {
  const bool passed = run.report.empty();
  std::cout << (passed ? (run.updated ? "UPDATED " : "PASS ") : "FAIL ") << run.label << '\n';
  for (const std::string& line : run.report) std::cout << "    " << line << '\n';
  if (tools.keep) {
    std::cout << "    (kept in " << run.work.string() << ")\n";
  } else {
    std::error_code ec;
    fs::remove_all(run.work, ec);
  }
  if (!passed && !run.result.stderrText.empty() && run.result.status == ExpectedStatus(run)) {
    std::cout << "    stderr: " << run.result.stderrText;
  }
  return passed;
}

bool RunCase(const Tools& tools, const fs::path& folder) {
  CaseRun run;
  run.folder = folder;
  run.model = folder / "model";
  run.label = folder.parent_path().filename().string() + "/" + folder.filename().string();
  const std::optional<fs::path> work = MakeWorkFolder();
  if (!work) {
    std::cout << "FAIL " << run.label << ": cannot make a temporary folder\n";
    return false;
  }
  run.work = *work;
  Prepare(tools, run);
  if (run.report.empty()) run.result = RunProgram(tools, run.work, Arguments(tools, run));
  if (run.result.timedOut) {
    run.Fail("no end within " + std::to_string(tools.timeoutSeconds) + " s (a hang)");
  } else {
    CheckOutcome(tools, run);
  }
  return Conclude(tools, run);
}

// ---- The command line ----

int Usage() {
  std::cerr << "usage: scenario_runner [--orbiplot FILE] [--ortext FILE] [--timeout SECONDS] "
               "CASE|AREA ...\n";
  return 2;
}

// The options into tools, the rest into targets; false on a word it does not know.
bool ReadCommandLine(int argc, char** argv, Tools& tools, std::vector<fs::path>& targets) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--orbiplot" || arg == "--ortext" || arg == "--timeout") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--orbiplot") tools.orbiplot = fs::absolute(value);
      if (arg == "--ortext") tools.ortext = fs::absolute(value);
      if (arg == "--timeout") tools.timeoutSeconds = std::max(1, std::atoi(value.c_str()));
    } else if (arg.starts_with("--")) {
      return false;
    } else {
      targets.push_back(fs::absolute(arg).lexically_normal());
    }
  }
  return !targets.empty();
}

// A target holding `keys` is a case; any other folder an area of cases, run in name order.
std::optional<std::vector<fs::path>> CasesOf(const std::vector<fs::path>& targets) {
  std::vector<fs::path> cases;
  for (fs::path target : targets) {
    if (target.filename().empty()) target = target.parent_path();
    if (fs::is_regular_file(target / "keys")) {
      cases.push_back(target);
      continue;
    }
    if (!fs::is_directory(target)) {
      std::cerr << "scenario_runner: no case or area at " << target.string() << '\n';
      return std::nullopt;
    }
    std::vector<fs::path> inArea;
    for (const auto& entry : fs::directory_iterator(target)) {
      if (fs::is_regular_file(entry.path() / "keys")) inArea.push_back(entry.path());
    }
    std::sort(inArea.begin(), inArea.end());
    cases.insert(cases.end(), inArea.begin(), inArea.end());
  }
  return cases;
}

}  // namespace

int main(int argc, char** argv) {
  Tools tools;
  tools.orbiplot = fs::path(ORBI_BINARY_DIR) / "orbiplot";
  tools.ortext = fs::path(ORBI_BINARY_DIR) / "ortext.bin";
  if (const char* limit = std::getenv("ORBI_SCENARIO_TIMEOUT")) {
    tools.timeoutSeconds = std::max(1, std::atoi(limit));
  }
  tools.update = IsSet("ORBI_UPDATE_MODEL");
  tools.keep = IsSet("ORBI_KEEP_SCENARIO");
  std::vector<fs::path> targets;
  if (!ReadCommandLine(argc, argv, tools, targets)) return Usage();
  const std::optional<std::vector<fs::path>> cases = CasesOf(targets);
  if (!cases) return 2;

  int failed = 0;
  for (const fs::path& folder : *cases) failed += RunCase(tools, folder) ? 0 : 1;
  if (cases->size() > 1) {
    std::cout << cases->size() - static_cast<std::size_t>(failed) << " of " << cases->size()
              << " cases passed\n";
  }
  return failed == 0 ? 0 : 1;
}

// Runs scenario cases through the real `orbiplot --host headless` and compares what came
// out with each case's model/ folder.
//
//   scenario_runner [--orbiplot FILE] [--ortext FILE] [--timeout SECONDS] CASE|AREA ...
//
// A case folder holds `keys`, optionally `drive/`, `drive-b/` ... `drive-h/`, `args`,
// `program/`, and `model/`. A folder without `keys` is an area: each of its sub-folders
// that has one is run. ORBI_UPDATE_MODEL=1 writes what came out over the model files that
// are there; ORBI_KEEP_SCENARIO=1 keeps the temporary folder of each run.
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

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

// ---- A small JSON reader, enough for the dumps' objects ----

struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> elements;
  std::vector<std::pair<std::string, Json>> members;
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}

  std::optional<Json> Read() {
    std::optional<Json> value = Value();
    Blanks();
    if (!value || pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void Blanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool Take(char c) {
    Blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Word(const char* word) {
    const std::size_t n = std::strlen(word);
    if (text_.compare(pos_, n, word) != 0) return false;
    pos_ += n;
    return true;
  }
  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
      out += text_[pos_++];
    }
    if (pos_ >= text_.size()) return std::nullopt;
    ++pos_;
    return out;
  }
  std::optional<Json> Value() {
    if (++depth_ > 64) return std::nullopt;
    Blanks();
    Json value;
    if (pos_ >= text_.size()) return std::nullopt;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      value.kind = Json::Kind::Object;
      if (!Take('}')) {
        do {
          std::optional<std::string> key = String();
          if (!key || !Take(':')) return std::nullopt;
          std::optional<Json> member = Value();
          if (!member) return std::nullopt;
          value.members.emplace_back(*key, *member);
        } while (Take(','));
        if (!Take('}')) return std::nullopt;
      }
    } else if (c == '[') {
      ++pos_;
      value.kind = Json::Kind::Array;
      if (!Take(']')) {
        do {
          std::optional<Json> element = Value();
          if (!element) return std::nullopt;
          value.elements.push_back(*element);
        } while (Take(','));
        if (!Take(']')) return std::nullopt;
      }
    } else if (c == '"') {
      std::optional<std::string> text = String();
      if (!text) return std::nullopt;
      value.kind = Json::Kind::String;
      value.text = *text;
    } else if (Word("true")) {
      value.kind = Json::Kind::Bool;
      value.boolean = true;
    } else if (Word("false")) {
      value.kind = Json::Kind::Bool;
    } else if (Word("null")) {
      value.kind = Json::Kind::Null;
    } else {
      const char* start = text_.c_str() + pos_;
      char* end = nullptr;
      value.number = std::strtod(start, &end);
      if (end == start) return std::nullopt;
      value.kind = Json::Kind::Number;
      value.text.assign(start, static_cast<std::size_t>(end - start));
      pos_ += static_cast<std::size_t>(end - start);
    }
    --depth_;
    return value;
  }

  const std::string& text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

std::string Show(const Json& value) {
  switch (value.kind) {
    case Json::Kind::Null:
      return "null";
    case Json::Kind::Bool:
      return value.boolean ? "true" : "false";
    case Json::Kind::Number:
      return value.text;
    case Json::Kind::String:
      return "\"" + value.text + "\"";
    case Json::Kind::Array:
      return "[" + std::to_string(value.elements.size()) + " elements]";
    case Json::Kind::Object:
      return "{...}";
  }
  return "?";
}

// Every member the model states must be in the actual value, equal; objects are compared
// member by member, so a model may state only what matters to it.
void CompareJson(const Json& model, const Json& actual, const std::string& where,
                 std::vector<std::string>& problems) {
  if (model.kind != actual.kind) {
    problems.push_back(where + ": expected " + Show(model) + ", got " + Show(actual));
    return;
  }
  switch (model.kind) {
    case Json::Kind::Object:
      for (const auto& [key, value] : model.members) {
        const auto found = std::find_if(actual.members.begin(), actual.members.end(),
                                        [&key](const auto& m) { return m.first == key; });
        const std::string path = where.empty() ? key : where + "." + key;
        if (found == actual.members.end()) {
          problems.push_back(path + ": missing");
        } else {
          CompareJson(value, found->second, path, problems);
        }
      }
      break;
    case Json::Kind::Array:
      if (model.elements.size() != actual.elements.size()) {
        problems.push_back(where + ": expected " + Show(model) + ", got " + Show(actual));
        break;
      }
      for (std::size_t i = 0; i < model.elements.size(); ++i) {
        CompareJson(model.elements[i], actual.elements[i], where + "[" + std::to_string(i) + "]",
                    problems);
      }
      break;
    case Json::Kind::Null:
      break;
    case Json::Kind::Bool:
    case Json::Kind::Number:
    case Json::Kind::String:
      if (model.boolean != actual.boolean || model.number != actual.number ||
          model.text != actual.text) {
        problems.push_back(where + ": expected " + Show(model) + ", got " + Show(actual));
      }
      break;
  }
}

// The model with each member it states set to what came out, so that an updated model
// still states only what matters to it.
Json Updated(const Json& model, const Json& actual) {
  if (model.kind != Json::Kind::Object || actual.kind != Json::Kind::Object) return actual;
  Json out = model;
  for (auto& [key, value] : out.members) {
    const auto found = std::find_if(actual.members.begin(), actual.members.end(),
                                    [&key](const auto& m) { return m.first == key; });
    if (found != actual.members.end()) value = Updated(value, found->second);
  }
  return out;
}

std::string Serialize(const Json& value) {
  switch (value.kind) {
    case Json::Kind::Array: {
      std::string out = "[";
      for (std::size_t i = 0; i < value.elements.size(); ++i) {
        out += (i ? ", " : "") + Serialize(value.elements[i]);
      }
      return out + "]";
    }
    case Json::Kind::Object: {
      std::string out = "{";
      for (std::size_t i = 0; i < value.members.size(); ++i) {
        out += (i ? ", \"" : "\"") + value.members[i].first +
               "\": " + Serialize(value.members[i].second);
      }
      return out + "}";
    }
    default:
      return Show(value);
  }
}

// ---- Comparing one model file ----

std::string Hex(unsigned char byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", byte);
  return buffer;
}

void CompareText(const std::string& model, const std::string& actual,
                 std::vector<std::string>& problems) {
  const std::vector<std::string> expected = Lines(model);
  const std::vector<std::string> got = Lines(actual);
  const std::size_t rows = std::max(expected.size(), got.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string e = i < expected.size() ? expected[i] : "(no row)";
    const std::string g = i < got.size() ? got[i] : "(no row)";
    if (e != g) {
      problems.push_back("row " + std::to_string(i + 1) + ":\n      expected |" + e +
                         "|\n      actual   |" + g + "|");
    }
  }
  if (problems.empty() && model != actual) problems.push_back("line ends differ");
}

void ComparePictures(const fs::path& model, const fs::path& actual,
                     std::vector<std::string>& problems) {
  std::string error;
  std::optional<Picture> expected = ReadPng(model, error);
  if (!expected) return problems.push_back("the model picture cannot be read: " + error);
  std::optional<Picture> got = ReadPng(actual, error);
  if (!got) return problems.push_back("the picture cannot be read: " + error);
  if (expected->width != got->width || expected->height != got->height) {
    return problems.push_back(
        "size " + std::to_string(got->width) + " x " + std::to_string(got->height) + ", expected " +
        std::to_string(expected->width) + " x " + std::to_string(expected->height));
  }
  long differing = 0;
  std::string first;
  for (int y = 0; y < expected->height; ++y) {
    for (int x = 0; x < expected->width; ++x) {
      const std::size_t i =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(expected->width) +
          static_cast<std::size_t>(x);
      if (expected->grey[i] == got->grey[i]) continue;
      if (++differing <= 10) {
        first +=
            " (" + std::to_string(x) + "," + std::to_string(y) + ")" + (got->grey[i] ? "+" : "-");
      }
    }
  }
  if (differing > 0) {
    problems.push_back(std::to_string(differing) +
                       " pixels differ (+ lit but should not be, - dark but should be lit):" +
                       first + (differing > 10 ? " ..." : ""));
  }
}

void CompareBytes(const std::string& model, const std::string& actual,
                  std::vector<std::string>& problems) {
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

void CompareJsonFiles(const std::string& model, const std::string& actual,
                      std::vector<std::string>& problems) {
  std::optional<Json> expected = JsonReader(model).Read();
  if (!expected) return problems.push_back("the model is not valid JSON");
  std::optional<Json> got = JsonReader(actual).Read();
  if (!got) return problems.push_back("not valid JSON: " + actual);
  CompareJson(*expected, *got, "", problems);
}

// ---- Running one case ----

struct Tools {
  fs::path orbiplot;
  fs::path ortext;
  int timeoutSeconds = 120;
};

struct RunResult {
  bool timedOut = false;
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string stderrText;
};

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

RunResult Run(const Tools& tools, const fs::path& work, const std::vector<std::string>& args) {
  RunResult result;
  const fs::path errPath = work / "stderr";
  const fs::path outPath = work / "stdout";
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    result.stderrText = std::string("fork: ") + std::strerror(errno);
    return result;
  }
  if (child == 0) {
    if (chdir((work / "case").c_str()) != 0) _exit(127);
    setenv("XDG_DATA_HOME", (work / "data-home").c_str(), 1);
    if (!freopen("/dev/null", "r", stdin) || !freopen(outPath.c_str(), "w", stdout) ||
        !freopen(errPath.c_str(), "w", stderr)) {
      _exit(127);
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(tools.timeoutSeconds);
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
  result.stderrText = ReadFile(errPath).value_or("");
  return result;
}

bool IsDumpName(const std::string& name) {
  for (const char* ext : {".txt", ".png", ".json"}) {
    const std::size_t n = std::strlen(ext);
    if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) return true;
  }
  return false;
}

// Where the run left the file a model file stands for.
std::optional<fs::path> ActualOf(const fs::path& relative, const fs::path& work) {
  const std::string first = relative.begin()->string();
  if (relative.has_parent_path()) return work / "case" / relative;
  if (first == "printer.bin") return work / "case" / "printer.bin";
  if (IsDumpName(first)) return work / "out" / first;
  return std::nullopt;
}

bool RunCase(const Tools& tools, const fs::path& caseFolder, bool update, bool keep) {
  const std::string label =
      caseFolder.parent_path().filename().string() + "/" + caseFolder.filename().string();
  std::vector<std::string> report;
  auto fail = [&](const std::string& message) { report.push_back(message); };

  char pattern[] = "/tmp/orbi-scenario-XXXXXX";
  std::string base = pattern;
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
    base = std::string(tmp) + "/orbi-scenario-XXXXXX";
  }
  std::vector<char> templ(base.begin(), base.end());
  templ.push_back('\0');
  if (!mkdtemp(templ.data())) {
    std::cout << "FAIL " << label << ": cannot make a temporary folder\n";
    return false;
  }
  const fs::path work = templ.data();
  const fs::path copy = work / "case";
  std::error_code ec;
  fs::create_directories(copy);
  for (const auto& entry : fs::directory_iterator(caseFolder)) {
    const std::string name = entry.path().filename().string();
    if (name == "model" || name == "NOTE.md") continue;
    fs::copy(entry.path(), copy / name, fs::copy_options::recursive, ec);
    if (ec) fail("cannot copy " + name + ": " + ec.message());
  }
  if (!fs::exists(copy / "drive")) fs::create_directories(copy / "drive");
  if (!fs::exists(copy / "program")) {
    fs::create_directories(copy / "program");
    fs::copy_file(tools.ortext, copy / "program" / "ortext.bin", ec);
    if (ec) fail("cannot copy ortext.bin from " + tools.ortext.string() + ": " + ec.message());
  }
  // The built ortext.bin, for cases that supply it into the program folder later.
  if (!fs::exists(copy / "built")) {
    fs::create_directories(copy / "built");
    fs::copy_file(tools.ortext, copy / "built" / "ortext.bin", ec);
  }
  fs::create_directories(work / "out");

  // The run's current directory is the case's copy, so paths are given relative to it and
  // messages naming them read the same in every run.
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
                                   (work / "out").string()};
  if (std::optional<std::string> extra = ReadFile(caseFolder / "args")) {
    for (const std::string& line : Lines(*extra)) {
      for (std::string& arg : ArgsOfLine(line)) args.push_back(arg);
    }
  }

  RunResult run;
  if (report.empty()) run = Run(tools, work, args);
  if (run.timedOut) fail("no end within " + std::to_string(tools.timeoutSeconds) + " s (a hang)");

  const fs::path model = caseFolder / "model";
  const std::optional<std::string> statusModel = ReadFile(model / "status");
  const int expectedStatus = statusModel ? std::atoi(statusModel->c_str()) : 0;
  if (!run.timedOut && report.empty()) {
    if (update && statusModel) {
      WriteFile(model / "status", std::to_string(run.status) + "\n");
    } else if (run.status != expectedStatus) {
      fail("exit status " + std::to_string(run.status) + ", expected " +
           std::to_string(expectedStatus) +
           (run.stderrText.empty() ? "" : "; stderr: " + run.stderrText));
    }
  }

  std::vector<fs::path> modelFiles;
  if (fs::is_directory(model)) {
    for (const auto& entry : fs::recursive_directory_iterator(model)) {
      if (entry.is_regular_file()) modelFiles.push_back(fs::relative(entry.path(), model));
    }
  }
  std::sort(modelFiles.begin(), modelFiles.end());
  for (const fs::path& relative : modelFiles) {
    if (run.timedOut) break;
    const std::string name = relative.string();
    if (name == "status") continue;
    if (name == "stderr") {
      if (update) {
        WriteFile(model / "stderr", run.stderrText);
      } else if (ReadFile(model / "stderr").value_or("") != run.stderrText) {
        fail("stderr: expected |" + ReadFile(model / "stderr").value_or("") + "|, got |" +
             run.stderrText + "|");
      }
      continue;
    }
    const std::optional<fs::path> actual = ActualOf(relative, work);
    if (!actual) {
      fail(name +
           ": not a file a run leaves (NAME.txt/.png/.json, printer.bin, status, "
           "stderr, or FOLDER/FILE)");
      continue;
    }
    const std::optional<std::string> actualBytes = ReadFile(*actual);
    if (!actualBytes) {
      fail(name + ": was not written");
      continue;
    }
    if (update) {
      const std::optional<Json> oldModel =
          JsonReader(ReadFile(model / relative).value_or("")).Read();
      const std::optional<Json> came = JsonReader(*actualBytes).Read();
      if (relative.extension() == ".json" && !relative.has_parent_path() && oldModel && came) {
        WriteFile(model / relative, Serialize(Updated(*oldModel, *came)) + "\n");
      } else {
        fs::copy_file(*actual, model / relative, fs::copy_options::overwrite_existing, ec);
      }
      continue;
    }
    const std::string modelBytes = ReadFile(model / relative).value_or("");
    std::vector<std::string> problems;
    const std::string ext = relative.extension().string();
    if (!relative.has_parent_path() && ext == ".txt") {
      CompareText(modelBytes, *actualBytes, problems);
    } else if (!relative.has_parent_path() && ext == ".png") {
      ComparePictures(model / relative, *actual, problems);
    } else if (!relative.has_parent_path() && ext == ".json") {
      CompareJsonFiles(modelBytes, *actualBytes, problems);
    } else {
      CompareBytes(modelBytes, *actualBytes, problems);
    }
    for (const std::string& problem : problems) fail(name + ": " + problem);
  }

  const bool passed = report.empty();
  std::cout << (passed ? (update ? "UPDATED " : "PASS ") : "FAIL ") << label << '\n';
  for (const std::string& line : report) std::cout << "    " << line << '\n';
  if (keep) {
    std::cout << "    (kept in " << work.string() << ")\n";
  } else {
    fs::remove_all(work, ec);
  }
  if (!passed && !run.stderrText.empty() && run.status == expectedStatus) {
    std::cout << "    stderr: " << run.stderrText;
  }
  return passed;
}

int Usage() {
  std::cerr << "usage: scenario_runner [--orbiplot FILE] [--ortext FILE] [--timeout SECONDS] "
               "CASE|AREA ...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Tools tools;
  tools.orbiplot = fs::path(ORBI_BINARY_DIR) / "orbiplot";
  tools.ortext = fs::path(ORBI_BINARY_DIR) / "ortext.bin";
  if (const char* limit = std::getenv("ORBI_SCENARIO_TIMEOUT")) {
    tools.timeoutSeconds = std::max(1, std::atoi(limit));
  }
  std::vector<fs::path> targets;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--orbiplot" || arg == "--ortext" || arg == "--timeout") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--orbiplot") tools.orbiplot = fs::absolute(value);
      if (arg == "--ortext") tools.ortext = fs::absolute(value);
      if (arg == "--timeout") tools.timeoutSeconds = std::max(1, std::atoi(value.c_str()));
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      targets.push_back(fs::absolute(arg).lexically_normal());
    }
  }
  if (targets.empty()) return Usage();
  const char* updateFlag = std::getenv("ORBI_UPDATE_MODEL");
  const bool update = updateFlag && std::string(updateFlag) == "1";
  const char* keepFlag = std::getenv("ORBI_KEEP_SCENARIO");
  const bool keep = keepFlag && std::string(keepFlag) == "1";

  std::vector<fs::path> cases;
  for (fs::path target : targets) {
    if (target.filename().empty()) target = target.parent_path();
    if (fs::is_regular_file(target / "keys")) {
      cases.push_back(target);
      continue;
    }
    if (!fs::is_directory(target)) {
      std::cerr << "scenario_runner: no case or area at " << target.string() << '\n';
      return 2;
    }
    std::vector<fs::path> inArea;
    for (const auto& entry : fs::directory_iterator(target)) {
      if (fs::is_regular_file(entry.path() / "keys")) inArea.push_back(entry.path());
    }
    std::sort(inArea.begin(), inArea.end());
    cases.insert(cases.end(), inArea.begin(), inArea.end());
  }
  int failed = 0;
  for (const fs::path& folder : cases) failed += RunCase(tools, folder, update, keep) ? 0 : 1;
  if (cases.size() > 1) {
    std::cout << cases.size() - static_cast<std::size_t>(failed) << " of " << cases.size()
              << " cases passed\n";
  }
  return failed == 0 ? 0 : 1;
}

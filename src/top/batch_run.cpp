// Runs without keys: the PC in memory on the data file's folder, and every message that
// would wait for a key turned into a BatchFailure with its words.
#include "top/batch.h"

#include "base/base.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"
#include "platform/cp437.h"
#include "platform/pc.h"

namespace {

constexpr char BatchDrive = 'A';

struct KindOfExtension {
  std::string_view extension;
  DataFileKind kind;
};
constexpr KindOfExtension DataFileKinds[] = {
    {"LST", DataFileKind::Report},
    {"DTA", DataFileKind::Database},
};

// The program's messages end a run without keys, in UTF-8.
[[noreturn]] void GiveUpMessage(std::string_view words, std::string_view file) {
  throw BatchFailure{
      .words = Cp437ToUtf8(reinterpret_cast<const std::uint8_t*>(words.data()), words.size()),
      .file = std::string(file)};
}

// The handlers of a run without keys, armed for as long as this lives.
class WithoutKeys {
 public:
  WithoutKeys() {
    ArmErrorHandler(ErrorRecovery);
    SetGiveUpHandler(GiveUpMessage);
  }
  ~WithoutKeys() {
    SetGiveUpHandler(nullptr);
    ArmErrorHandler(nullptr);
    try {
      CloseAll();  // only input files are ever open: closing them cannot fail
    } catch (const UnhandledError&) {
    }
  }
  WithoutKeys(const WithoutKeys&) = delete;
  WithoutKeys& operator=(const WithoutKeys&) = delete;
};

void BuildBatchPc(const BatchDataFile& file) {
  ResetMachine();
  ResetProgramState();
  SetStartValues();
  // Every drive letter, and the current drive, is the data file's folder, read-only: whatever
  // a name says, nothing is written anywhere.
  for (char letter = 'A'; letter <= 'H'; ++letter) MapDrive(letter, file.folder, true);
  SetProgramFolder(file.folder, true);
  State.DataDrive = BatchDrive;
  State.DataFileBase = file.base;
  State.DataFileKind = file.kind;
  State.DataFileName = DataDriveFileName(State.DataFileBase, DataFileExtension(file.kind));
}

// The text without the blanks it starts with.
std::string_view WithoutLeadingBlanks(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

// "the fields are: A, B, C": the names (code page 437, blanks before them gone) in UTF-8,
// without the blanks after them; empty when every name is empty.
std::string FieldList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    const std::string_view shown = std::string_view(name).substr(0, name.find_last_not_of(' ') + 1);
    if (shown.empty()) continue;
    list += list.empty() ? "the fields are: " : ", ";
    list += Cp437ToUtf8(reinterpret_cast<const std::uint8_t*>(shown.data()), shown.size());
  }
  return list;
}

}  // namespace

void GiveUpRun(std::string_view words) {
  GiveUpMessage(words, {});
}

std::optional<BatchDataFile> BatchDataFileOf(const std::string& folder, std::string_view hostName,
                                             std::string& error) {
  const std::optional<std::string> dos = DosFormOfHostName(hostName);
  if (!dos) {
    error = "the data file's name is no DOS name (up to 8 characters, a point, up to 3)";
    return std::nullopt;
  }
  const std::size_t point = dos->find('.');
  const std::string_view extension =
      point == std::string::npos ? std::string_view{} : std::string_view(*dos).substr(point + 1);
  for (const KindOfExtension& entry : DataFileKinds) {
    if (entry.extension != extension) continue;
    BatchDataFile file{folder, dos->substr(0, point), entry.kind};
    file.base.resize(8, ' ');
    return file;
  }
  error = "the data file is neither a report listing (.LST) nor a database (.DTA)";
  return std::nullopt;
}

void RunWithoutKeys(const BatchDataFile& file, const std::function<void()>& work) {
  const WithoutKeys handlers;
  BuildBatchPc(file);
  try {
    work();
  } catch (const GoToMainMenu&) {
    // Every way back to the main menu passes a message that gives up; these are a fault.
    throw BatchFailure{"the run went back to the main menu"};
  } catch (const GoToMenuWait&) {
    throw BatchFailure{"the run went back to the main menu"};
  } catch (const ProgramEnd&) {
    // A key wait without a host ends the program: here a wait that no message announced.
    throw BatchFailure{"the run waited for a key"};
  }
}

std::size_t MatchFieldName(const std::vector<std::string>& names, std::string_view field) {
  std::vector<std::string> trimmed;
  trimmed.reserve(names.size());
  for (const std::string& name : names) trimmed.emplace_back(WithoutLeadingBlanks(name));
  const std::string quoted = "\"" + std::string(field) + "\"";
  const std::optional<std::string> typed = Utf8ToCp437(WithoutLeadingBlanks(field));
  int count = 0;
  const int chosen = typed ? ChooseNameByText(trimmed, UpperCase(*typed), count) : -1;
  if (chosen >= 0) return static_cast<std::size_t>(chosen);
  const std::string words =
      count == 0 ? "no field named " + quoted : "field " + quoted + " is not unique";
  throw BatchFailure{.words = words, .then = FieldList(trimmed)};
}

// The data file chooser: the report listings and databases of the data drive, and the one
// chosen by its typed start.
#include "base/base.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"

namespace {
constexpr int ShownEntries = 80;  // five columns of 16 fit the screen
constexpr int MaxListed = 50;     // names of one extension

constexpr std::string_view NoFilesMessage =
    "No report or database files found... press any key to continue";
constexpr std::string_view NotUniqueMessage =
    "entry not unique.... re-enter. Press any key to continue.";
constexpr std::string_view NoSuchFileMessage = "No such file. Press any key to continue. ";

// Rings, shows the message on row 1 and takes one key.
void RejectEntry(std::string_view message) {
  SoundBell();
  PrintAt(1, 1, message);
  WaitAnyKey();
}

// The first 8 characters of each listed name, at most 50.
std::vector<std::string> BaseNames(std::string_view extension, Site site) {
  std::vector<std::string> bases;
  for (const std::string& name : DirectoryListing(State.DataDrive, extension, site)) {
    if (static_cast<int>(bases.size()) == MaxListed) break;
    std::string base = name.substr(0, 8);
    base.resize(8, ' ');
    bases.push_back(base);
  }
  return bases;
}

// The report-or-database question, asked until the answer is R or D.
DataFileKind AskKind() {
  for (;;) {
    const std::string answer = PromptLineEntry(State.KindPrompt);
    if (answer == "R") return DataFileKind::Report;
    if (answer == "D") return DataFileKind::Database;
    SoundBell();
  }
}
}  // namespace

std::string DataDriveFileName(std::string_view base, std::string_view extension) {
  std::string name(1, State.DataDrive);
  name += ':';
  const std::size_t end = base.find_last_not_of(' ');
  if (end != std::string_view::npos) name += base.substr(0, end + 1);
  name += extension;
  return name;
}

void ChooseDataFile() {
  ClearScreen();
  ShowKeyBar();
  PrintAtHidden(10, 30, "Working.......");
  const std::vector<std::string> reports = BaseNames("LST", Site::ListReports);
  const std::vector<std::string> databases = BaseNames("DTA", Site::ListDatabases);
  if (reports.empty() && databases.empty()) {
    PrintAtHidden(1, 1, NoFilesMessage);
    WaitAnyKey();
    throw GoToMainMenu{};
  }

  ClearScreen();
  ShowKeyBar();
  std::vector<std::string> fileList = reports;
  fileList.insert(fileList.end(), databases.begin(), databases.end());
  // Entries past the 80th are not drawn (the screen has room for five columns) but can
  // still be chosen by name.
  for (int i = 0; i < std::min(static_cast<int>(fileList.size()), ShownEntries); ++i) {
    PrintListEntry(i, fileList[static_cast<std::size_t>(i)]);
  }

  for (;;) {
    const std::string typed = PromptLineEntry(State.ChooserPrompt);
    const PrefixMatch report = MatchPrefix(reports, typed, false);
    if (report.count >= 2) {
      RejectEntry(NotUniqueMessage);
      continue;
    }
    const PrefixMatch database = MatchPrefix(databases, typed, false);
    if (database.count >= 2) {
      RejectEntry(NotUniqueMessage);
      continue;
    }
    if (report.count == 0 && database.count == 0) {
      RejectEntry(NoSuchFileMessage);
      continue;
    }
    DataFileKind kind = report.count == 1 ? DataFileKind::Report : DataFileKind::Database;
    if (report.count == 1 && database.count == 1) kind = AskKind();
    State.DataFileKind = kind;
    State.DataFileBase = kind == DataFileKind::Report
                             ? reports[static_cast<std::size_t>(report.last)]
                             : databases[static_cast<std::size_t>(database.last)];
    return;
  }
}

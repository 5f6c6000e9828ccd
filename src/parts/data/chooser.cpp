// The data file chooser and the pieces every chooser of the program shares: the list
// layout and the one-line typed entry on row 1.
#include "base/guard.h"

#include "base/base.h"
#include "base/flow.h"
#include "base/program_state.h"
#include "base/sites.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"

namespace {
constexpr int EntryLimit = 15;    // characters of a typed entry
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

ListCell ListCellPosition(int i) {
  return {i % 16 + 3, 16 * (i / 16) + 1};
}

// A name that runs past column 80 is cut at the screen's edge rather than wrapped onto the
// rows below.
void PrintListEntry(int i, std::string_view name) {
  const ListCell cell = ListCellPosition(i);
  const auto room = static_cast<std::size_t>(TextColumns - cell.column + 1);
  PrintAt(cell.row, cell.column, name.substr(0, room));
}

std::string EntryAfterPrompt(int promptLength, bool storeAsTyped) {
  const int firstColumn = promptLength + 2;
  int column = firstColumn;
  std::string stored;
  for (;;) {
    SetCursor(1, column);
    const std::string key = WaitKey();
    const int code = FirstCode(key);
    if (code == 8) {
      if (column > firstColumn) {
        --column;
        stored.pop_back();
        SetCursor(1, column);
        PrintText(" ");
      }
      continue;
    }
    if (code == 13) return stored;
    if (code < 32) continue;
    // The entry holds 15 characters; a further one is refused with the bell.
    if (static_cast<int>(stored.size()) == EntryLimit) {
      SoundBell();
      continue;
    }
    const char typed = key[0];
    PrintText(std::string_view(&typed, 1));
    stored += storeAsTyped ? typed : UpperCase(std::string_view(&typed, 1))[0];
    ++column;
  }
}

std::string PromptLineEntry(std::string_view prompt, bool storeAsTyped) {
  SetCursor(1, 1, true);
  BlankRow(1);
  SetCursor(1, 1);
  PrintText(prompt);
  return EntryAfterPrompt(static_cast<int>(prompt.size()), storeAsTyped);
}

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

// Saving the graphics screen as a plot file under a typed name, and loading saved plots
// back onto the screen.
#include "base/base.h"
#include "parts/output/output.h"

namespace {

// A plot read back from its file: neither the view menu nor the data line without its data.
constexpr int LoadedPlotKeys = KeySet(F1, F3, F4, F6, F7, F9);

constexpr std::string_view SavePrompt = "filename for saved plot > ";
constexpr int SavedPlotNameLength = 8;

bool SaveRunning = false;

// Marks the save as running however it ends.
struct SaveRunningScope {
  SaveRunningScope() { SaveRunning = true; }
  ~SaveRunningScope() { SaveRunning = false; }
  SaveRunningScope(const SaveRunningScope&) = delete;
  SaveRunningScope& operator=(const SaveRunningScope&) = delete;
};

// A file of the data drive: "A:" and the name.
std::string DriveFile(std::string_view name) {
  std::string file{State.DataDrive, ':'};
  file += name;
  return file;
}

// Asks for the plot's name at row 10, column 25 until one is given that a saved plot can
// have; a typed extension is dropped. A refused name costs only a bell and a new
// question: the screen is safe in the scratch file meanwhile.
std::string AskPlotName() {
  for (;;) {
    SetCursor(10, 25);
    std::string name = ReadKeyboardLine(SavePrompt);
    if (const auto point = name.find('.'); point != std::string::npos) name.resize(point);
    if (IsAcceptablePlotName(name)) return name;
    ClearScreen();
    SoundBell();
  }
}

// Which entries of the list begin with the typed text; the last one that does.
struct PrefixMatch {
  int count = 0;
  std::size_t last = 0;
};

PrefixMatch MatchEntries(const std::vector<std::string>& entries, std::string_view typed) {
  PrefixMatch match;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].starts_with(typed)) {
      ++match.count;
      match.last = i;
    }
  }
  return match;
}

// The saved plots of the data drive as 8-character names, blank-filled; goes to the main
// menu when there is none.
std::vector<std::string> SavedPlotList() {
  const std::vector<std::string> found =
      DirectoryListing(State.DataDrive, "PLT", Site::LoadListing);
  if (found.empty()) {
    PrintAtHidden(1, 1, std::string(78, ' '));
    PrintAt(1, 1, "No files available... press any key to continue");
    WaitAnyKey();
    MainMenu();
  }
  std::vector<std::string> list;
  list.reserve(found.size());
  for (const std::string& name : found) {
    std::string entry = name.substr(0, SavedPlotNameLength);
    entry.resize(SavedPlotNameLength, ' ');
    list.push_back(std::move(entry));
  }
  return list;
}

// The entry typed at the chooser's prompt, asked again until exactly one entry begins
// with it.
const std::string& ChooseSavedPlot(const std::vector<std::string>& list) {
  for (;;) {
    const std::string typed = PromptLineEntry(State.ChooserPrompt);
    const PrefixMatch match = MatchEntries(list, typed);
    if (match.count == 1) return list[match.last];
    SoundBell();
    PrintAt(1, 1,
            match.count > 1 ? "entry not unique.... re-enter. Press any key to continue."
                            : "No such file. Press any key to continue. ");
    WaitAnyKey();
  }
}

std::string TrimmedBase(std::string_view base) {
  const auto end = base.find_last_not_of(' ');
  return std::string{end == std::string_view::npos ? std::string_view{} : base.substr(0, end + 1)};
}

// The end of a save, under the drive's lock so that no other program's picture comes
// between: the scratch file written again from the picture taken at F2, renamed to the
// saved plot's name (over an old plot of that name the error recovery makes it one rename
// too), and read back onto the screen. All again when a key wait let the lock go.
void StorePicture(const ScreenImage& picture) {
  const SaveFiles& files = RunningSave();
  DriveLock lock(State.DataDrive);
  do {
    SaveImage(files.scratch, picture, Site::SaveRewriteScratch);
    try {
      RenameFile(files.scratch, files.target, Site::SaveRename);
    } catch (const Fallback& replaced) {
      if (replaced.site != OperationSite(Site::SaveRename)) throw;
    }
    LoadImage(files.target, Site::SaveReadBack);
  } while (!lock.HeldThroughout());
}

}  // namespace

bool IsAcceptablePlotName(std::string_view name) {
  // A drive prefix inside the typed name would reach another drive.
  if (name.empty() || name.find(':') != std::string_view::npos) return false;
  std::string file{name};
  file += ".plt";
  return IsValidDosName(file);
}

void SavePlot() {
  // A save asked for while this one is still running (F2 pressed while the name is typed,
  // acting once a printout or the key row has switched the keys on again) is refused:
  // both would use the one scratch file, and the first would then find it gone.
  if (SaveRunning) {
    SoundBell();
    return;
  }
  const SaveRunningScope running;
  if (State.LabelModeActive == 1) ToggleLabelCursor();  // not into the file
  const ScreenImage picture = DisplayMemory();
  const std::string scratch = DriveFile("scrn.tmp");
  {
    const DriveLock lock(State.DataDrive);
    SaveImage(scratch, picture, Site::SaveScratchImage);
  }

  ClearScreen();
  const std::string name = AskPlotName();
  const RunningSaveScope files{scratch, DriveFile(name + ".plt")};
  StorePicture(picture);

  if (State.LabelModeActive == 1) ToggleLabelCursor();
}

void LoadPlot() {
  SetTextMode();  // the plot and any label cursor go with the graphics screen
  State.PlotDrawn = 0;
  State.LabelModeActive = 0;
  KeyTrapOff(F10);

  State.ChooserPrompt = "Which plot do you want to load:";
  State.PlotLoaded = 1;
  State.LiveKeyMask = MenuKeyOnly;
  ClearScreen();
  ShowKeyBar();
  PrintAtHidden(10, 30, "Working.......", true);

  const std::vector<std::string> list = SavedPlotList();
  ClearScreen();
  ShowKeyBar();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ListCell cell = ListCellPosition(static_cast<int>(i));
    PrintAt(cell.row, cell.column, list[i]);
  }
  const std::string& chosen = ChooseSavedPlot(list);
  State.DataFileKind = DataFileKind::SavedPlot;
  State.DataFileBase = chosen;

  // Every key is refused while the file is read and the clean copy taken.
  State.LiveKeyMask = NoKeys;
  ShowKeyBar();
  SetGraphicsMode();
  LoadImage(DriveFile(TrimmedBase(State.DataFileBase) + DataFileExtension(DataFileKind::SavedPlot)),
            Site::LoadReadImage);
  CopyToCleanImage();

  State.LiveKeyMask = LoadedPlotKeys;
  ShowKeyBar();
  MenuWait();
}

// The one error handler: every failing operation of the program ends up here with its code
// and site, and the first rule of the table that applies decides where the program goes on.
#include "base/base.h"

namespace {

constexpr int Escape = 27;

bool handling = false;      // an error is being answered
bool fatalShowing = false;  // the fatal-error screen is up
ErrorCode lastCode = ErrorCode::IllegalFunctionCall;
SaveFiles runningSave;

bool Is(OperationSite site, Site s) {
  return site == OperationSite{s};
}

bool IsConsoleSite(OperationSite site) {
  return site.number >= 900;
}

bool IsDivisionSite(OperationSite site) {
  return Is(site, Site::ScaleX) || Is(site, Site::ScaleY) || Is(site, Site::ClipDivide);
}

bool IsOneOf(OperationSite site, std::initializer_list<Site> sites) {
  for (Site s : sites) {
    if (Is(site, s)) return true;
  }
  return false;
}

// The writes of the commands whose point is writing: F2's save, the configuration files'
// and the view file's. A full disk there is worth a retry once the user has made room.
bool IsSaveSite(OperationSite site) {
  return IsOneOf(site, {Site::SaveScratchImage, Site::SaveRename, Site::SaveRewriteScratch,
                        Site::SaveDefaultOpen, Site::SaveDefaultWrite, Site::SaveDefaultClose,
                        Site::SaveDefaultReplace, Site::SaveFileOpen, Site::SaveFileWrite,
                        Site::SaveFileClose, Site::SaveFileReplace, Site::ViewSaveOpen,
                        Site::ViewSaveWrite, Site::ViewSaveClose, Site::ViewSaveReplace});
}

// The openings and reads of the files the program reads as text or as an image, once they
// have been chosen or named: the listing, the header, the configuration and view files, a
// saved plot.
bool IsFileReadSite(OperationSite site) {
  return IsOneOf(site, {Site::FieldChooserOpen, Site::FieldChooserRead, Site::ReportOpen,
                        Site::ReportReadTitle, Site::ReportReadHeader, Site::ReportReadDashRow,
                        Site::ReportReadData, Site::ReportReadHeading, Site::ReportReadSubtotal,
                        Site::HeaderOpen, Site::HeaderReadName, Site::HeaderReadLength,
                        Site::ConfigOpenFile, Site::ConfigReadFile, Site::ConfigOpenDefault,
                        Site::ConfigReadDefault, Site::ViewOpen, Site::ViewRead,
                        Site::LoadReadImage});
}

// The database's index and data files: the look for them, their openings and their reads.
bool IsIndexOrDataSite(OperationSite site) {
  return IsOneOf(site, {Site::DatabaseFileCheck, Site::DetectOpenIndex, Site::DetectOpenData,
                        Site::DetectReadIndex, Site::DetectReadData, Site::DatabaseOpenIndex,
                        Site::DatabaseOpenData, Site::DatabaseReadIndex, Site::DatabaseReadData});
}

// The openings of a file chosen from a list: the listing, a saved plot.
bool IsChosenFileOpen(OperationSite site) {
  return IsOneOf(site, {Site::FieldChooserOpen, Site::ReportOpen, Site::LoadReadImage});
}

// Operations on a disk: everything but the console, the printer and the plot arithmetic.
// Only these can meet a drive that is not ready or write-protected.
bool IsDiskSite(OperationSite site) {
  return !IsConsoleSite(site) && !IsPrintSite(site) && !IsDivisionSite(site);
}

// The cells a message on `row` covers (and, on the graphics screen, the display bytes
// under them), so that they can be put back once the message has been answered.
class CoveredRow {
 public:
  CoveredRow(int row, int columns) : row_(row), columns_(columns) {
    for (int column = 1; column <= columns_; ++column) {
      int code = ReadScreenChar(row_, column);
      if (code == 7) code = ' ';  // no cell can show the bell's code; never print it
      cells_.push_back(static_cast<char>(code));
    }
    graphics_ = Console().mode == ScreenMode::Graphics;
    if (graphics_) display_ = DisplayMemory();
  }

  // Prints the cells back (the cursor ends after them, as after the blanks it replaces),
  // then, on the graphics screen, the exact pixels under them.
  void Restore() const {
    SetCursor(row_, 1);
    PrintText(cells_);
    if (!graphics_ || Console().mode != ScreenMode::Graphics) return;
    ScreenImage image = DisplayMemory();
    for (int y = 8 * (row_ - 1); y < 8 * row_; ++y) {
      const int start = ScreenImageOffset(0, y);
      std::copy_n(display_.begin() + start, columns_, image.begin() + start);
    }
    SetDisplayMemory(image);
  }

 private:
  int row_;
  int columns_;
  std::string cells_;
  bool graphics_ = false;
  ScreenImage display_{};
};

// ---- The answers ----

[[noreturn]] void ContinueAtFallback(ErrorCode, OperationSite site) {
  throw Fallback{site};
}

[[noreturn]] void NoHeaderFile(ErrorCode, OperationSite) {
  const std::string message = "No .HDR file for " + State.DataFileBase +
                              " ... cannot plot this file. Press any key to continue";
  GiveUpWithoutKeys(message);
  ClearScreen();
  PrintText(message);
  SoundBell();
  WaitAnyKey();
  BlankRow(1);
  throw GoToMainMenu{};
}

// The database's index or data file cannot be found when it is opened: the same answer as
// for an index that does not fit its data.
[[noreturn]] void MissingIndexOrData(ErrorCode, OperationSite) {
  IndexFileCorrupted();
}

void MissingTextTable(ErrorCode, OperationSite) {
  constexpr std::string_view Missing = "Disk does not have necessary file(s) to run";
  GiveUpWithoutKeys(Missing);
  PrintText(Missing, true);
  PrintText("Please insert proper disk -- press any key when ready (ESC to exit);", true);
  const std::string key = WaitAnyKey();
  BlankRow(1);
  if (FirstCode(key) == Escape) ExitProgram();
  ClearScreen();
  // The load starts again from an empty table.
  State.TextTable.fill(0);
}

void DiskNotReady(ErrorCode code, OperationSite site) {
  GiveUpWithoutKeys("Disk not ready");
  const CoveredRow covered(24, 78);
  SetCursor(24, 1);
  SoundBell();
  PrintText("Disk not ready -- press any key when ready (ESC to main menu)");
  const std::string key = WaitAnyKey();
  covered.Restore();
  if (FirstCode(key) == Escape) {
    // Before the questions there is no main menu to go to: the start-up ends instead.
    if (Is(site, Site::LoadTextTable)) ExitProgram();
    throw GoToMainMenu{};
  }
  if (!IsDiskSite(site)) FatalErrorScreen(code, site);
}

// The save's rename found a plot of that name: the scratch file replaces it in one rename,
// so that the old plot or the new one stands under the name at every moment, and the save
// goes on after its rename.
[[noreturn]] void ReplaceSavedPlot(ErrorCode code, OperationSite site) {
  const SaveFiles& save = RunningSave();
  if (save.target.empty()) FatalErrorScreen(code, site);
  ReplaceFile(save.scratch, save.target, Site::SaveReplaceOld);
  throw Fallback{site};
}

[[noreturn]] void EndPrintout(ErrorCode, OperationSite site) {
  SoundBell();
  throw Fallback{site};
}

[[noreturn]] void ReadPastEnd(ErrorCode, OperationSite) {
  NotARecordaFile(Site::RecoveryCloseChannel1);
}

// A message at row 1 over the row's first 60 cells, one key, the cells put back; Escape goes
// to the main menu, any other key returns (a retry, where the caller allows one).
void RowOneMessageThenRetry(std::string_view message) {
  GiveUpWithoutKeys(message);
  const CoveredRow covered(1, 60);
  SetCursor(1, 1);
  PrintText(message);
  const std::string key = WaitAnyKey();
  covered.Restore();
  if (FirstCode(key) == Escape) throw GoToMainMenu{};
}

void WriteProtected(ErrorCode code, OperationSite site) {
  RowOneMessageThenRetry("disk is write protected... press any key to continue");
  if (!IsDiskSite(site)) FatalErrorScreen(code, site);
}

// A full disk at a save: the same write again once the user has made room.
void DiskFull(ErrorCode, OperationSite) {
  RowOneMessageThenRetry("disk is full... press any key to continue");
}

// A run without keys is told that a file could not be read, in the system's words, and
// which file when it is not the data file itself.
void GiveUpReading(const ReadFile& read) {
  std::string other;
  if (read.file != UpperCase(State.DataFileName)) {
    other = read.hostName.empty() ? read.file.substr(read.file.find(':') + 1) : read.hostName;
  }
  GiveUpWithoutKeys("cannot read: " + read.reason, other);
}

// The chosen listing or saved plot is gone (or is no longer a plain file): the chooser's
// own answer to a name with no file, then the main menu.
[[noreturn]] void ChosenFileGone(ErrorCode code, OperationSite) {
  GiveUpReading(LastReadFile(code));
  MessageThenMainMenu("No such file. Press any key to continue. ");
}

// An index or data file that cannot be read is a database that cannot be read as one.
[[noreturn]] void IndexOrDataUnreadable(ErrorCode code, OperationSite) {
  GiveUpReading(LastReadFile(code));
  IndexFileCorrupted();
}

// Any other file that cannot be read: its name and the system's reason on row 1, one key,
// the whole row cleared, the main menu.
[[noreturn]] void CannotRead(ErrorCode code, OperationSite) {
  const ReadFile read = LastReadFile(code);
  GiveUpReading(read);
  SetCursor(1, 1, false);
  BlankRow(1, TextColumns);
  SoundBell();
  PrintAt(1, 1, CannotReadMessage(read.file, read.reason));
  WaitAnyKey();
  BlankRow(1, TextColumns);
  throw GoToMainMenu{};
}

[[noreturn]] void CannotPlotField(ErrorCode, OperationSite) {
  ClearedMessageThenMainMenu("Cannot plot this field....press any key to continue",
                             Site::PlotFailCloseChannel1);
}

// ---- The table, tested in order ----

struct RecoveryRule {
  bool (*applies)(ErrorCode code, OperationSite site);
  // Returning means: repeat the failed operation. Every other answer throws.
  void (*answer)(ErrorCode code, OperationSite site);
};

const RecoveryRule Rules[] = {
    // A missing configuration or view file: the form goes on without it, silently.
    {[](ErrorCode c, OperationSite s) {
       return c == ErrorCode::FileNotFound &&
              (Is(s, Site::ConfigOpenFile) || Is(s, Site::ConfigOpenDefault) ||
               Is(s, Site::ViewOpen));
     },
     ContinueAtFallback},
    {[](ErrorCode c, OperationSite s) {
       return c == ErrorCode::FileNotFound && Is(s, Site::HeaderOpen);
     },
     NoHeaderFile},
    {[](ErrorCode c, OperationSite s) {
       return c == ErrorCode::FileNotFound &&
              (Is(s, Site::DetectOpenIndex) || Is(s, Site::DetectOpenData) ||
               Is(s, Site::DatabaseOpenIndex) || Is(s, Site::DatabaseOpenData));
     },
     MissingIndexOrData},
    {[](ErrorCode c, OperationSite s) {
       return c == ErrorCode::FileNotFound && IsChosenFileOpen(s);
     },
     ChosenFileGone},
    {[](ErrorCode c, OperationSite s) {
       return c == ErrorCode::DeviceIOError && IsIndexOrDataSite(s);
     },
     IndexOrDataUnreadable},
    {[](ErrorCode c, OperationSite s) {
       return c == ErrorCode::DeviceIOError && IsFileReadSite(s);
     },
     CannotRead},
    // A text table that is missing or shorter than its header says: ask for the right disk.
    {[](ErrorCode c, OperationSite s) {
       return (c == ErrorCode::FileNotFound || c == ErrorCode::InputPastEnd) &&
              Is(s, Site::LoadTextTable);
     },
     MissingTextTable},
    {[](ErrorCode c, OperationSite) { return c == ErrorCode::DiskNotReady; }, DiskNotReady},
    {[](ErrorCode c, OperationSite) { return c == ErrorCode::FileAlreadyExists; },
     ReplaceSavedPlot},
    {[](ErrorCode c, OperationSite s) {
       return (c == ErrorCode::OutOfPaper || c == ErrorCode::DeviceFault ||
               c == ErrorCode::DeviceTimeout) &&
              IsPrintSite(s);
     },
     EndPrintout},
    {[](ErrorCode c, OperationSite) { return c == ErrorCode::InputPastEnd; }, ReadPastEnd},
    {[](ErrorCode c, OperationSite) { return c == ErrorCode::DiskWriteProtected; }, WriteProtected},
    // A full disk: the plot's copy is kept in memory, a save is tried again.
    {[](ErrorCode c, OperationSite s) {
       return c == ErrorCode::DiskFull && Is(s, Site::CopySaveImage);
     },
     ContinueAtFallback},
    {[](ErrorCode c, OperationSite s) { return c == ErrorCode::DiskFull && IsSaveSite(s); },
     DiskFull},
    {[](ErrorCode c, OperationSite s) {
       return c == ErrorCode::DivisionByZero && IsDivisionSite(s);
     },
     CannotPlotField},
};

// Sets a flag for as long as it lives, however its scope is left.
class FlagWhile {
 public:
  explicit FlagWhile(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagWhile() { flag_ = false; }
  FlagWhile(const FlagWhile&) = delete;
  FlagWhile& operator=(const FlagWhile&) = delete;

 private:
  bool& flag_;
};

}  // namespace

std::string CannotReadMessage(std::string_view file, std::string_view reason) {
  constexpr std::string_view Tail = "....press any key to continue";
  constexpr std::size_t Longest = 79;
  const std::string head = "Cannot read " + std::string(file) + " -- ";
  const std::size_t room = Longest - std::min(Longest, head.size() + Tail.size());
  return head + std::string(reason.substr(0, room)) + std::string(Tail);
}

bool IsPrintSite(OperationSite site) {
  return site.number >= static_cast<int>(Site::PrinterOpen) &&
         site.number <= static_cast<int>(Site::PrinterStripFault);
}

const SaveFiles& RunningSave() {
  return runningSave;
}

RunningSaveScope::RunningSaveScope(std::string scratch, std::string target) {
  runningSave = SaveFiles{std::move(scratch), std::move(target)};
}

RunningSaveScope::~RunningSaveScope() {
  runningSave = SaveFiles{};
}

bool RecoveryActive() {
  return handling;
}

ErrorCode LastErrorCode() {
  return lastCode;
}

void ErrorRecovery(ErrorCode code, OperationSite site) {
  // A failure while an earlier one is being answered has no answer of its own.
  if (handling) FatalErrorScreen(code, site);
  lastCode = code;
  const FlagWhile answering(handling);
  const SuspendTraps noHandlers;
  for (const RecoveryRule& rule : Rules) {
    if (rule.applies(code, site)) {
      rule.answer(code, site);
      return;
    }
  }
  FatalErrorScreen(code, site);
}

void FatalErrorScreen(ErrorCode code, OperationSite site) {
  // A failure while this screen is being shown ends the program at once.
  if (fatalShowing) throw ProgramEnd{1};
  // The screen's first line, which says where to look.
  GiveUpWithoutKeys("error = " + std::to_string(static_cast<int>(code)) + " at line " +
                    std::to_string(site.number));
  const FlagWhile showing(fatalShowing);
  const SuspendTraps noHandlers;
  SetTextMode();
  ClearScreen();
  SetCursor(2, 20);
  PrintText("error = ");
  PrintNumber(static_cast<float>(static_cast<int>(code)));
  PrintText(" at line ");
  PrintNumber(static_cast<float>(site.number), true);
  PrintText("", true);
  static constexpr std::string_view Apology[] = {
      "We have done our best to avoid unanticipated errors.",
      "One has just occurred and we apologize for the inconvenience",
      "it has caused you.",
      "We would like to anticipate this particular error in the future",
      "and would be grateful if you would report the error as well ",
      "as the circumstances, to us. Thank you.",
      "Press any key to exit .....",
  };
  for (std::string_view line : Apology) PrintText(line, true);
  SetEndStatus(1);
  WaitAnyKey();
  CloseAll();
  throw ProgramEnd{1};
}

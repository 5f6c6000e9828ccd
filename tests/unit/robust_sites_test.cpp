// Every error at every site: each guarded operation of a journey through the whole program
// is made to fail once with each code its operation can raise, and the program must give
// the recovery's answer for that pair, never crash or hang.
#include "robust_sites_support.h"

namespace {

using namespace robust;

// Through every guarded operation: a listing plotted with both configuration files and the
// view file written, a saved plot saved twice (the second time over the first), printed
// whole and printed with a key stopping it, loaded, plotted again from the written files,
// re-plotted from the view menu with a cut line, a database plotted, and listings with page
// headings and subtotals.
std::vector<std::string> Journey() {
  std::vector<std::string> keys = {"a", Enter, "e", Enter};
  const std::vector<std::string> listing = {F(1), "w", Enter, "r", Enter};
  keys.insert(keys.end(), listing.begin(), listing.end());
  // Configuration form: seven fields as loaded, both files saved, the view form asked for.
  for (int i = 0; i < 7; ++i) keys.push_back(Enter);
  keys.insert(keys.end(), {"Y", Enter, "Y", Enter, "Y", F(10)});
  // View form: its fields as they are, the view file saved.
  for (int i = 0; i < 6; ++i) keys.push_back(Enter);
  keys.insert(keys.end(), {"Y", F(10)});
  keys.insert(keys.end(), {F(2), "P", "I", "C", Enter, F(2), "P", "I", "C", Enter});
  keys.insert(keys.end(), {F(4), StopNextPrint, F(4), F(9)});
  keys.insert(keys.end(), {F(3), Enter, F(9)});
  keys.insert(keys.end(), listing.begin(), listing.end());
  // The re-plot from the view menu with a lower edge that cuts the line.
  keys.insert(keys.end(),
              {F(10), F(10), F(5), Enter, Enter, Enter, "-", "2", "0", "0", F(10), F(9)});
  keys.insert(keys.end(), {F(1), "o", Enter, "u", Enter, F(10), F(10), F(9)});
  // Listings with page headings and with subtotal blocks.
  keys.insert(keys.end(), {F(1), "m", Enter, "u", Enter, F(10), F(10), F(9)});
  keys.insert(keys.end(), {F(1), "r", Enter, "a", Enter, F(10), F(10), F(9), Esc});
  return keys;
}

// The same operations with label mode on: a plot labelled, saved twice and printed while
// the label cursor stands on it, then loaded and printed again in label mode.
std::vector<std::string> LabelJourney() {
  std::vector<std::string> keys = {"a", Enter, "i",   Enter, F(1), "w", Enter,
                                   "r", Enter, F(10), F(10), F(6), "A", "B"};
  keys.insert(keys.end(), {F(2), "L", "A", "B", Enter, F(2), "L", "A", "B", Enter, "C"});
  keys.insert(keys.end(), {F(4), F(9), F(3), Enter, F(6), "D", F(4), F(9), Esc});
  return keys;
}

enum class Route { Journey, LabelJourney };

std::vector<std::string> KeysOf(Route route) {
  return route == Route::Journey ? Journey() : LabelJourney();
}

// What each guarded operation is, and so which errors it can meet.
enum class Operation {
  OpenRead,       // opening a file for reading (text or records)
  ReadText,       // a line or an item of a text file
  ReadRecord,     // a record: beyond the end reads as zero bytes, so never 62
  CloseInput,     // closing a file read (or one already closed): never fails
  OpenWrite,      // creating a file for writing
  Write,          // a line written
  CloseOutput,    // closing a written file: its end mark is written
  Replace,        // the written scratch file moved over the old file
  Rename,         // the saved plot's scratch file renamed to its name
  Delete,         // a file deleted
  Listing,        // a directory listing
  Exists,         // a test whether a file exists
  ImageRead,      // a screen image file loaded
  ImageWrite,     // a screen image file written
  PrinterOpen,    // the printer's raw channel opened
  Printer,        // bytes sent to the printer
  StripFault,     // a strip's bytes refused by the printer
  Division,       // a division of the plot arithmetic
  RecoveryClose,  // a channel closed by the recovery itself: never fails
};

std::vector<ErrorCode> CodesOf(Operation operation) {
  using E = ErrorCode;
  switch (operation) {
    case Operation::OpenRead:
      return {E::FileNotFound, E::DeviceIOError, E::DiskNotReady};
    case Operation::ReadText:
      return {E::InputPastEnd, E::DeviceIOError, E::DiskNotReady};
    case Operation::ReadRecord:
    case Operation::Listing:
    case Operation::Exists:
      return {E::DeviceIOError, E::DiskNotReady};
    case Operation::OpenWrite:
    case Operation::Write:
    case Operation::CloseOutput:
    case Operation::ImageWrite:
      return {E::DeviceIOError, E::DiskFull, E::DiskWriteProtected, E::DiskNotReady};
    case Operation::Replace:
    case Operation::Delete:
      return {E::FileNotFound, E::DeviceIOError, E::DiskWriteProtected, E::DiskNotReady};
    case Operation::Rename:
      return {E::FileNotFound, E::DeviceIOError, E::FileAlreadyExists, E::DiskWriteProtected,
              E::DiskNotReady};
    case Operation::ImageRead:
      return {E::FileNotFound, E::BadFileMode, E::DeviceIOError, E::InputPastEnd, E::DiskNotReady};
    case Operation::PrinterOpen:
      return {E::DeviceIOError};
    case Operation::Printer:
      return {E::DeviceTimeout, E::DeviceFault, E::OutOfPaper, E::DeviceIOError};
    case Operation::StripFault:
      return {E::OutOfPaper};
    case Operation::Division:
      return {E::DivisionByZero};
    case Operation::CloseInput:
    case Operation::RecoveryClose:
      return {};
  }
  return {};
}

// Every site of the program and its operation.
const std::map<Site, Operation>& SiteTable() {
  using O = Operation;
  static const std::map<Site, Operation> table = {
      {Site::LoadTextTable, O::ImageRead},
      {Site::MenuCloseChannel1, O::CloseInput},
      {Site::MenuCloseChannel2, O::CloseInput},
      {Site::RecoveryCloseChannel1, O::RecoveryClose},
      {Site::PlotFailCloseChannel1, O::RecoveryClose},
      {Site::ListReports, O::Listing},
      {Site::ListDatabases, O::Listing},
      {Site::FieldChooserOpen, O::OpenRead},
      {Site::FieldChooserRead, O::ReadText},
      {Site::FieldChooserClose, O::CloseInput},
      {Site::ReportOpen, O::OpenRead},
      {Site::ReportReadTitle, O::ReadText},
      {Site::ReportReadHeader, O::ReadText},
      {Site::ReportReadDashRow, O::ReadText},
      {Site::ReportReadData, O::ReadText},
      {Site::ReportReadHeading, O::ReadText},
      {Site::ReportReadSubtotal, O::ReadText},
      {Site::ReportClose, O::CloseInput},
      {Site::HeaderOpen, O::OpenRead},
      {Site::HeaderReadName, O::ReadText},
      {Site::HeaderReadLength, O::ReadText},
      {Site::HeaderClose, O::CloseInput},
      {Site::DetectOpenIndex, O::OpenRead},
      {Site::DetectOpenData, O::OpenRead},
      {Site::DetectReadIndex, O::ReadRecord},
      {Site::DetectReadData, O::ReadRecord},
      {Site::DetectClose, O::CloseInput},
      {Site::DetectCloseData, O::CloseInput},
      {Site::DatabaseOpenIndex, O::OpenRead},
      {Site::DatabaseOpenData, O::OpenRead},
      {Site::DatabaseReadIndex, O::ReadRecord},
      {Site::DatabaseReadData, O::ReadRecord},
      {Site::DatabaseClose, O::CloseInput},
      {Site::DatabaseFileCheck, O::Exists},
      {Site::DatabaseCloseData, O::CloseInput},
      {Site::ConfigOpenFile, O::OpenRead},
      {Site::ConfigReadFile, O::ReadText},
      {Site::ConfigOpenDefault, O::OpenRead},
      {Site::ConfigReadDefault, O::ReadText},
      {Site::ConfigClose, O::CloseInput},
      {Site::SaveDefaultOpen, O::OpenWrite},
      {Site::SaveDefaultWrite, O::Write},
      {Site::SaveDefaultClose, O::CloseOutput},
      {Site::SaveDefaultReplace, O::Replace},
      {Site::SaveFileOpen, O::OpenWrite},
      {Site::SaveFileWrite, O::Write},
      {Site::SaveFileClose, O::CloseOutput},
      {Site::SaveFileReplace, O::Replace},
      {Site::ViewOpen, O::OpenRead},
      {Site::ViewRead, O::ReadText},
      {Site::ViewClose, O::CloseInput},
      {Site::ViewSaveOpen, O::OpenWrite},
      {Site::ViewSaveWrite, O::Write},
      {Site::ViewSaveClose, O::CloseOutput},
      {Site::ViewSaveReplace, O::Replace},
      {Site::ScaleX, O::Division},
      {Site::ScaleY, O::Division},
      {Site::ClipDivide, O::Division},
      {Site::CopySaveImage, O::ImageWrite},
      {Site::CopyLoadImage, O::ImageRead},
      {Site::SaveScratchImage, O::ImageWrite},
      {Site::SaveRename, O::Rename},
      {Site::SaveReplaceOld, O::Replace},
      {Site::SaveRewriteScratch, O::ImageWrite},
      {Site::SaveReadBack, O::ImageRead},
      {Site::LoadListing, O::Listing},
      {Site::LoadReadImage, O::ImageRead},
      {Site::PrinterOpen, O::PrinterOpen},
      {Site::PrinterStartStrings, O::Printer},
      {Site::PrinterLeadingFeed, O::Printer},
      {Site::PrinterStripStart, O::Printer},
      {Site::PrinterStripEnd, O::Printer},
      {Site::PrinterStopLine, O::Printer},
      {Site::PrinterTrailingFeed, O::Printer},
      {Site::PrinterNormalSpacing, O::Printer},
      {Site::PrinterStripFault, O::StripFault},
  };
  return table;
}

// ---- What the recovery must answer ----

enum class Kind {
  Silent,         // nothing shown: a fallback, or a retry that needs no key
  RetryAfterKey,  // a message, a key, the operation again and the journey as without it
  MenuAfterKey,   // a message, a key, the main menu
  EndAfterKey,    // a message, Escape, the end of the program
  PrintCleanup,   // a bell, the printout given up, the screen and keys as before it
  Fatal,          // the fatal-error screen with the code and the site, a key, the end
};

struct Answer {
  Kind kind = Kind::Fatal;
  int row = 0;            // where the message stands
  std::string text;       // how it begins
  std::string key = "x";  // the key typed at the message
};

const std::string NotReady = "Disk not ready -- press any key when ready (ESC to main menu)";
const std::string Protected = "disk is write protected... press any key to continue";
const std::string Full = "disk is full... press any key to continue";
const std::string CannotRead = "Cannot read A:";
const std::string NoSuchFile = "No such file. Press any key to continue. ";
const std::string NotRecorda =
    "This does not appear to be a RECORDA file....press any key to continue";
const std::string NoTextTable = "Disk does not have necessary file(s) to run";
const std::string CannotPlot = "Cannot plot this field....press any key to continue";
const std::string IndexCorrupted = "Index file is corrupted... press any key to continue";
const std::string NoHeader =
    "No .HDR file for ORDERS   ... cannot plot this file. Press any key to continue";

bool IsOneOf(Site site, std::initializer_list<Site> sites) {
  for (Site s : sites) {
    if (s == site) return true;
  }
  return false;
}

// The answers of the rules, in their order, with the answer key typed (`escape` for the
// messages that give Escape a meaning of its own).
Answer Expected(Site site, ErrorCode code, bool escape) {
  using E = ErrorCode;
  const Operation operation = SiteTable().at(site);
  // The old saved plot is replaced inside the recovery: a failure there has no answer.
  if (site == Site::SaveReplaceOld) return Answer{Kind::Fatal, 0, "", "x"};
  if (code == E::FileNotFound &&
      IsOneOf(site, {Site::ConfigOpenFile, Site::ConfigOpenDefault, Site::ViewOpen})) {
    return Answer{Kind::Silent, 0, "", "x"};
  }
  if (code == E::FileNotFound && site == Site::HeaderOpen) {
    return {Kind::MenuAfterKey, 1, NoHeader};
  }
  if ((code == E::FileNotFound || code == E::InputPastEnd) && site == Site::LoadTextTable) {
    return {Kind::RetryAfterKey, 1, NoTextTable};
  }
  if (code == E::FileNotFound && IsOneOf(site, {Site::DetectOpenIndex, Site::DetectOpenData,
                                                Site::DatabaseOpenIndex, Site::DatabaseOpenData})) {
    return {Kind::MenuAfterKey, 1, IndexCorrupted};
  }
  // A chosen listing or saved plot gone: the choosers' own answer, then the main menu.
  if (code == E::FileNotFound &&
      IsOneOf(site, {Site::FieldChooserOpen, Site::ReportOpen, Site::LoadReadImage})) {
    return {Kind::MenuAfterKey, 1, NoSuchFile};
  }
  // A file that cannot be read: an index or data file is a corrupted database, any other
  // gets its name and the reason.
  if (code == E::DeviceIOError &&
      IsOneOf(site, {Site::DatabaseFileCheck, Site::DetectOpenIndex, Site::DetectOpenData,
                     Site::DetectReadIndex, Site::DetectReadData, Site::DatabaseOpenIndex,
                     Site::DatabaseOpenData, Site::DatabaseReadIndex, Site::DatabaseReadData})) {
    return {Kind::MenuAfterKey, 1, IndexCorrupted};
  }
  if (code == E::DeviceIOError &&
      (operation == Operation::OpenRead || operation == Operation::ReadText ||
       site == Site::LoadReadImage)) {
    return {Kind::MenuAfterKey, 1, CannotRead};
  }
  if (code == E::DiskNotReady) {
    if (!escape) return {Kind::RetryAfterKey, 24, NotReady};
    // Before the questions there is no main menu: Escape ends the start-up.
    return {site == Site::LoadTextTable ? Kind::EndAfterKey : Kind::MenuAfterKey, 24, NotReady,
            "\x1b"};
  }
  if (code == E::FileAlreadyExists) return Answer{Kind::Silent, 0, "", "x"};
  if ((code == E::OutOfPaper || code == E::DeviceFault || code == E::DeviceTimeout) &&
      (operation == Operation::Printer || operation == Operation::StripFault)) {
    return Answer{Kind::PrintCleanup, 0, "", "x"};
  }
  if (code == E::InputPastEnd) return {Kind::MenuAfterKey, 1, NotRecorda};
  if (code == E::DiskWriteProtected) {
    if (!escape) return {Kind::RetryAfterKey, 1, Protected};
    return {Kind::MenuAfterKey, 1, Protected, "\x1b"};
  }
  if (code == E::DiskFull && site == Site::CopySaveImage) return Answer{Kind::Silent, 0, "", "x"};
  if (code == E::DiskFull && operation != Operation::ImageRead) {
    if (!escape) return {Kind::RetryAfterKey, 1, Full};
    return {Kind::MenuAfterKey, 1, Full, "\x1b"};
  }
  if (code == E::DivisionByZero) return {Kind::MenuAfterKey, 1, CannotPlot};
  return Answer{Kind::Fatal, 0, "", "x"};
}

std::string FatalLine(ErrorCode code, Site site) {
  std::string row(TextColumns, ' ');
  const std::string text = "error =  " + std::to_string(static_cast<int>(code)) + "  at line  " +
                           std::to_string(static_cast<int>(site)) + " ";
  row.replace(19, text.size(), text);
  return row;
}

bool StartsWith(const std::string& row, const std::string& text) {
  return row.compare(0, text.size(), text) == 0;
}

bool IsMainMenu(const Screen& screen) {
  return screen.mode == ScreenMode::Text &&
         screen.Row(4).find("ORBIPLOT MENU") != std::string::npos;
}

// Whether the message of the answer gives Escape a meaning of its own (the main menu).
bool HasEscape(Site site, ErrorCode code) {
  return code == ErrorCode::DiskNotReady || code == ErrorCode::DiskWriteProtected ||
         (code == ErrorCode::DiskFull && site != Site::CopySaveImage);
}

// The journey's run with its operations, for every walk to start from.
const Outcome& CleanRun(Route route = Route::Journey) {
  static const Outcome journey = RunJourney(Journey(), 0, ErrorCode::DeviceIOError);
  static const Outcome label = RunJourney(LabelJourney(), 0, ErrorCode::DeviceIOError);
  return route == Route::Journey ? journey : label;
}

// Which operation of the clean run is failed for a site: its first, or for a rename over an
// existing plot its last (the first save has no old plot to replace).
long OperationFor(Site site, ErrorCode code, Route route) {
  const std::vector<int>& sites = CleanRun(route).sites;
  const bool last = code == ErrorCode::FileAlreadyExists;
  long found = 0;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    if (sites[i] != static_cast<int>(site)) continue;
    found = static_cast<long>(i) + 1;
    if (!last) break;
  }
  return found;
}

// The rest of a run after the answer is the clean run's rest, screen for screen.
void ExpectSameRest(const Outcome& clean, const Outcome& run, std::size_t cleanFrom,
                    std::size_t runFrom) {
  ASSERT_EQ(run.waits.size() - runFrom, clean.waits.size() - cleanFrom) << "key waits after";
  for (std::size_t i = 0; runFrom + i < run.waits.size(); ++i) {
    const Screen& a = run.waits[runFrom + i];
    const Screen& b = clean.waits[cleanFrom + i];
    if (!a.SameAs(b)) {
      ADD_FAILURE() << "key wait " << runFrom + i << " differs from the clean run's: cursor "
                    << a.cursorRow << "," << a.cursorColumn << (a.cursorVisible ? " shown" : "")
                    << " against " << b.cursorRow << "," << b.cursorColumn
                    << (b.cursorVisible ? " shown" : "")
                    << (a.display != b.display ? ", other pixels" : "") << "\n"
                    << a.Text() << "clean:\n"
                    << b.Text();
      return;
    }
  }
  EXPECT_EQ(run.drive, clean.drive) << "the files at the end";
}

// Fails the operation and checks the answer. Returns the sites the run met.
std::vector<int> WalkAt(long n, Site site, ErrorCode code, bool escape, Route route) {
  const Outcome& clean = CleanRun(route);
  const Answer answer = Expected(site, code, escape);
  Outcome run = RunJourney(KeysOf(route), n, code, [&](JourneyHost& host) {
    switch (answer.kind) {
      case Kind::RetryAfterKey:
        host.answer = answer.key;
        break;
      case Kind::MenuAfterKey:
        host.answer = answer.key;
        host.waitsAfterAnswer = 0;  // the main menu is the last wait looked at
        break;
      case Kind::EndAfterKey:
      case Kind::Fatal:
        host.answer = answer.key;
        break;
      case Kind::Silent:
      case Kind::PrintCleanup:
        break;
    }
  });
  EXPECT_TRUE(run.injected) << "the failure was raised and a key wait followed";
  if (!run.injected) return run.sites;
  const std::size_t k = run.waitsBeforeInjection;
  const Screen& first = run.waits[k];
  switch (answer.kind) {
    case Kind::RetryAfterKey:
      EXPECT_TRUE(StartsWith(first.Row(answer.row), answer.text)) << first.Text();
      EXPECT_EQ(run.status, 0);
      ExpectSameRest(clean, run, k, k + 1);
      break;
    case Kind::MenuAfterKey:
      EXPECT_TRUE(StartsWith(first.Row(answer.row), answer.text)) << first.Text();
      EXPECT_EQ(run.waits.size(), k + 2);
      if (run.waits.size() == k + 2) {
        EXPECT_TRUE(IsMainMenu(run.waits[k + 1])) << run.waits[k + 1].Text();
      }
      EXPECT_EQ(run.status, 0);
      break;
    case Kind::EndAfterKey:
      EXPECT_TRUE(StartsWith(first.Row(answer.row), answer.text)) << first.Text();
      EXPECT_EQ(run.waits.size(), k + 1);
      EXPECT_EQ(run.status, 0);
      break;
    case Kind::Fatal:
      EXPECT_EQ(first.Row(2), FatalLine(code, site)) << first.Text();
      EXPECT_EQ(run.waits.size(), k + 1);
      EXPECT_EQ(run.status, 1);
      break;
    case Kind::PrintCleanup:
      EXPECT_EQ(first.bells, clean.waits[k].bells + 1) << "one bell";
      EXPECT_EQ(run.status, 0);
      ExpectSameRest(clean, run, k, k);
      break;
    case Kind::Silent:
      EXPECT_EQ(first.bells, clean.waits[k].bells) << "no bell";
      EXPECT_EQ(run.status, 0);
      if (site == Site::ConfigOpenDefault) {
        // The form with its built-in values: empty edges.
        EXPECT_NE(first.Row(9).find("(3-21) [  ]"), std::string::npos) << first.Text();
      } else {
        ExpectSameRest(clean, run, k, k);
      }
      break;
  }
  return run.sites;
}

std::vector<int> Walk(Site site, ErrorCode code, bool escape, Route route = Route::Journey) {
  return WalkAt(OperationFor(site, code, route), site, code, escape, route);
}

TEST(RobustSites, EverySiteOfTheProgramHasItsOperationInTheTable) {
  for (const auto& [name, number] : SitesOfTheProgram()) {
    EXPECT_EQ(SiteTable().count(static_cast<Site>(number)), 1u) << name;
  }
  EXPECT_EQ(SiteTable().size(), SitesOfTheProgram().size());
}

TEST(RobustSites, TheJourneyEndsCleanlyAndMeetsEveryOperationThatCanFail) {
  const Outcome& clean = CleanRun();
  EXPECT_EQ(clean.status, 0);
  EXPECT_TRUE(IsMainMenu(clean.waits.back()));
  const std::set<int> met(clean.sites.begin(), clean.sites.end());
  for (const auto& [site, operation] : SiteTable()) {
    if (operation == Operation::RecoveryClose) continue;  // met only while recovering
    EXPECT_EQ(met.count(static_cast<int>(site)), 1u) << "site " << static_cast<int>(site);
  }
  // The data files are only read; the program's own files are there as written.
  for (const auto& [name, bytes] : StartingDrive()) {
    if (name != "pmconfig.orb") {
      EXPECT_EQ(clean.drive.at(name), bytes) << name;
    }
  }
  for (const char* name : {"WEEKLY.ORB", "WEEKLY.VUE", "PIC.PLT", "SCREEN.BAS"}) {
    EXPECT_EQ(clean.drive.count(name), 1u) << name;
  }
}

// Each site with the codes of its operation; the messages that give Escape its own meaning
// are answered once with another key and once with Escape.
class EverySiteTest : public ::testing::TestWithParam<Operation> {};

TEST_P(EverySiteTest, EveryCodeGetsTheRecoverysAnswer) {
  int walked = 0;
  for (const auto& [site, operation] : SiteTable()) {
    if (operation != GetParam()) continue;
    for (ErrorCode code : CodesOf(operation)) {
      for (bool escape : {false, true}) {
        if (escape && !HasEscape(site, code)) continue;
        SCOPED_TRACE("site " + std::to_string(static_cast<int>(site)) + ", error " +
                     std::to_string(static_cast<int>(code)) + (escape ? ", Escape" : ""));
        Walk(site, code, escape);
        ++walked;
      }
    }
  }
  RecordProperty("walked", walked);
}

INSTANTIATE_TEST_SUITE_P(Operations, EverySiteTest,
                         ::testing::Values(Operation::OpenRead, Operation::ReadText,
                                           Operation::ReadRecord, Operation::OpenWrite,
                                           Operation::Write, Operation::CloseOutput,
                                           Operation::Replace, Operation::Rename, Operation::Delete,
                                           Operation::Listing, Operation::Exists,
                                           Operation::ImageRead, Operation::ImageWrite,
                                           Operation::PrinterOpen, Operation::Printer,
                                           Operation::StripFault, Operation::Division));

// Saving and printing with the label cursor on the picture: every error of those
// operations, as on the plain plot.
TEST(RobustSites, SavesAndPrintsInLabelModeGetTheRecoverysAnswer) {
  const Outcome& clean = CleanRun(Route::LabelJourney);
  EXPECT_EQ(clean.status, 0);
  EXPECT_TRUE(IsMainMenu(clean.waits.back()));
  EXPECT_EQ(clean.drive.count("LAB.PLT"), 1u);
  if (std::getenv("ORBI_SHOW_JOURNEY") != nullptr) {
    for (const Screen& screen : clean.waits) std::printf("----\n%s", screen.Text().c_str());
  }
  const std::set<int> met(clean.sites.begin(), clean.sites.end());
  int walked = 0;
  for (const auto& [site, operation] : SiteTable()) {
    const int number = static_cast<int>(site);
    if (number < static_cast<int>(Site::SaveScratchImage) || met.count(number) == 0) continue;
    for (ErrorCode code : CodesOf(operation)) {
      for (bool escape : {false, true}) {
        if (escape && !HasEscape(site, code)) continue;
        SCOPED_TRACE("label mode, site " + std::to_string(number) + ", error " +
                     std::to_string(static_cast<int>(code)) + (escape ? ", Escape" : ""));
        Walk(site, code, escape, Route::LabelJourney);
        ++walked;
      }
    }
  }
  EXPECT_GT(walked, 0);
  RecordProperty("walked", walked);
}

// On demand (ORBI_WALK_EVERY_OPERATION=1): not only the first operation of each site but
// every operation of the journey, with every code its operation can raise.
TEST(RobustSites, EveryOperationOfTheJourneyOnDemand) {
  if (std::getenv("ORBI_WALK_EVERY_OPERATION") == nullptr) {
    GTEST_SKIP() << "set ORBI_WALK_EVERY_OPERATION=1 to walk every operation";
  }
  int walked = 0;
  for (Route route : {Route::Journey, Route::LabelJourney}) {
    const Outcome& clean = CleanRun(route);
    for (std::size_t i = 0; i < clean.sites.size(); ++i) {
      const auto site = static_cast<Site>(clean.sites[i]);
      const auto entry = SiteTable().find(site);
      if (entry == SiteTable().end()) continue;  // the console's own sites
      for (ErrorCode code : CodesOf(entry->second)) {
        for (bool escape : {false, true}) {
          if (escape && !HasEscape(site, code)) continue;
          // A rename over an existing plot is met only where one exists.
          if (code == ErrorCode::FileAlreadyExists) continue;
          SCOPED_TRACE("operation " + std::to_string(i + 1) + ", site " +
                       std::to_string(clean.sites[i]) + ", error " +
                       std::to_string(static_cast<int>(code)) + (escape ? ", Escape" : ""));
          WalkAt(static_cast<long>(i) + 1, site, code, escape, route);
          ++walked;
        }
      }
    }
  }
  RecordProperty("walked", walked);
}

// The sites the recovery itself closes a channel at are met when it answers an error.
TEST(RobustSites, TheRecoverysOwnClosesAreMetWhileItAnswers) {
  const std::vector<int> sites = Walk(Site::ReportReadData, ErrorCode::InputPastEnd, false);
  EXPECT_NE(std::find(sites.begin(), sites.end(), static_cast<int>(Site::RecoveryCloseChannel1)),
            sites.end());
  const std::vector<int> plot = Walk(Site::ScaleX, ErrorCode::DivisionByZero, false);
  EXPECT_NE(std::find(plot.begin(), plot.end(), static_cast<int>(Site::PlotFailCloseChannel1)),
            plot.end());
}

// The hook itself: the n-th operation fails once, before it is tried; the count restarts.
TEST(RobustSites, TheHookFailsTheChosenOperationOnce) {
  static std::vector<std::pair<int, int>> raised;
  raised.clear();
  ArmErrorHandler([](ErrorCode code, OperationSite site) {
    raised.emplace_back(static_cast<int>(code), site.number);
  });
  FailOperationAt(2, ErrorCode::DiskMediaError);
  GuardedOperation(OperationSite{7});
  EXPECT_TRUE(raised.empty());
  GuardedOperation(OperationSite{8});
  GuardedOperation(OperationSite{9});
  EXPECT_EQ(raised, (std::vector<std::pair<int, int>>{{72, 8}}));
  EXPECT_EQ(GuardedOperationCount(), 3);
  FailOperationAt(0, ErrorCode::DiskMediaError);
  EXPECT_EQ(GuardedOperationCount(), 0);
  GuardedOperation(OperationSite{7});
  EXPECT_EQ(raised.size(), 1u);
  ArmErrorHandler(nullptr);
}

}  // namespace

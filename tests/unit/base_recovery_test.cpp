// The error recovery's rules, called as the platform calls them, with the keys a user
// would press at its messages.
#include "base/flow.h"
#include "base/sites.h"
#include "program_test_support.h"

namespace {

using namespace program_test;

const std::string DiskNotReadyText =
    "Disk not ready -- press any key when ready (ESC to main menu)";
const std::string WriteProtectedText = "disk is write protected... press any key to continue";

class RecoveryTest : public RecoveryArmedTest {
 protected:
  void SetUp() override {
    RecoveryArmedTest::SetUp();
    folder_.Write("DATA.LST", "line one\r\nline two\r\n");
    MapDrive('A', folder_.Path().string(), false);
  }

  // Runs the recovery for an error the rules have no answer for; returns row 2 of the
  // screen shown while it waited for its key.
  std::string FatalRow(ErrorCode code, OperationSite site) {
    host.Keys({"x"});
    int status = -1;
    try {
      ErrorRecovery(code, site);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(EndStatus(), 1);
    if (host.waits.empty()) return {};
    return host.waits.back().Row(2);
  }

  static std::string FatalLine(int code, int site) {
    return RowWith(
        {{20, "error =  " + std::to_string(code) + "  at line  " + std::to_string(site) + " "}});
  }

  // Some text on every row, so that what a message leaves behind can be seen.
  static void FillScreen() {
    for (int row = 1; row <= 25; ++row) {
      SetCursor(row, 1);
      PrintText(std::string(row == 25 ? 79 : 80, static_cast<char>('a' + row % 26)));
    }
  }

  TempFolder folder_;
};

TEST_F(RecoveryTest, MissingConfigurationAndViewFilesFallBackSilently) {
  for (Site site : {Site::ConfigOpenFile, Site::ConfigOpenDefault, Site::ViewOpen}) {
    SCOPED_TRACE(static_cast<int>(site));
    FillScreen();
    const Snapshot before = TakeSnapshot();
    try {
      ErrorRecovery(ErrorCode::FileNotFound, site);
      ADD_FAILURE() << "no fallback";
    } catch (const Fallback& fallback) {
      EXPECT_EQ(fallback.site, OperationSite{site});
    }
    EXPECT_EQ(TakeSnapshot().rows, before.rows);
    EXPECT_EQ(Bells(), before.bells);
    EXPECT_TRUE(host.waits.empty());
    EXPECT_FALSE(RecoveryActive());
  }
}

TEST_F(RecoveryTest, MissingHeaderFileShowsItsNameAndGoesToTheMainMenu) {
  State.DataFileBase = "SALES   ";
  host.Keys({"x"});
  EXPECT_THROW(ErrorRecovery(ErrorCode::FileNotFound, Site::HeaderOpen), GoToMainMenu);
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(host.waits[0].Row(1),
            RowWith({{1,
                      "No .HDR file for SALES    ... cannot plot this file. Press any key to "
                      "continue"}}));
  EXPECT_EQ(host.waits[0].bells, 1u);
  EXPECT_EQ(RowText(1), std::string(80, ' '));
}

TEST_F(RecoveryTest, MissingOrShortTextTableAsksForTheDiskAndRetries) {
  for (ErrorCode code : {ErrorCode::FileNotFound, ErrorCode::InputPastEnd}) {
    SCOPED_TRACE(static_cast<int>(code));
    host.waits.clear();
    ClearScreen();
    State.TextTable.fill(0x55);
    host.Keys({"x"});
    ErrorRecovery(code, Site::LoadTextTable);  // returns: the load is repeated
    ASSERT_EQ(host.waits.size(), 1u);
    EXPECT_EQ(host.waits[0].Row(1), RowWith({{1, "Disk does not have necessary file(s) to run"}}));
    EXPECT_EQ(
        host.waits[0].Row(2),
        RowWith({{1, "Please insert proper disk -- press any key when ready (ESC to exit);"}}));
    EXPECT_EQ(host.waits[0].cursor.row, 3);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), std::string(80, ' '));
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorColumn(), 1);
    // The repeated load starts from an empty table.
    EXPECT_TRUE(std::all_of(State.TextTable.begin(), State.TextTable.end(),
                            [](std::uint8_t b) { return b == 0; }));
  }
}

TEST_F(RecoveryTest, EscapeAtTheMissingTextTableEndsTheProgram) {
  SetGraphicsMode();
  host.Keys({Esc});
  try {
    ErrorRecovery(ErrorCode::FileNotFound, Site::LoadTextTable);
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(Console().mode, ScreenMode::Text);
  EXPECT_EQ(RowText(1), std::string(80, ' '));
}

// A drive that is not ready is retried at every disk operation, reading and writing.
TEST_F(RecoveryTest, DiskNotReadyRetriesEveryDiskOperationAfterAKey) {
  for (Site site :
       {Site::LoadTextTable, Site::ListReports, Site::ReportOpen, Site::ReportReadData,
        Site::HeaderOpen, Site::DatabaseOpenIndex, Site::DatabaseReadData, Site::ConfigReadDefault,
        Site::SaveFileOpen, Site::SaveFileWrite, Site::ViewSaveReplace, Site::CopySaveImage,
        Site::CopyLoadImage, Site::SaveScratchImage, Site::SaveRename, Site::LoadReadImage}) {
    SCOPED_TRACE(static_cast<int>(site));
    host.waits.clear();
    FillScreen();
    SetCursor(7, 9, false);
    const Snapshot before = TakeSnapshot();
    host.Keys({"x"});
    ErrorRecovery(ErrorCode::DiskNotReady, site);
    ASSERT_EQ(host.waits.size(), 1u);
    std::string shown = before.Row(24);
    shown.replace(0, DiskNotReadyText.size(), DiskNotReadyText);
    EXPECT_EQ(host.waits[0].Row(24), shown);
    EXPECT_EQ(host.waits[0].bells, before.bells + 1);
    // What the message covered is back; nothing else changed.
    EXPECT_EQ(TakeSnapshot().rows, before.rows);
    EXPECT_EQ(CursorRow(), 24);
    EXPECT_EQ(CursorColumn(), 79);
    EXPECT_FALSE(CursorVisible());
  }
}

TEST_F(RecoveryTest, EscapeAtDiskNotReadyGoesToTheMainMenu) {
  host.Keys({Esc});
  EXPECT_THROW(ErrorRecovery(ErrorCode::DiskNotReady, Site::ReportReadData), GoToMainMenu);
  EXPECT_FALSE(RecoveryActive());
}

TEST_F(RecoveryTest, EscapeAtDiskNotReadyDuringStartUpEndsTheProgram) {
  host.Keys({Esc});
  try {
    ErrorRecovery(ErrorCode::DiskNotReady, Site::LoadTextTable);
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
}

TEST_F(RecoveryTest, DiskNotReadyAtAnOperationWithoutADiskIsFatal) {
  EXPECT_EQ(FatalRow(ErrorCode::DiskNotReady, console_site::DrawLine), FatalLine(71, 902));
}

// On the plot screen the message is drawn into the picture; the retry must leave the
// picture exactly as it was, so that a save after it saves what the user saw.
TEST_F(RecoveryTest, MessagesOnThePlotScreenPutThePictureBack) {
  struct Case {
    ErrorCode code;
    Site site;
    int row;
  };
  for (const Case& c : {Case{ErrorCode::DiskNotReady, Site::SaveScratchImage, 24},
                        Case{ErrorCode::DiskWriteProtected, Site::CopySaveImage, 1}}) {
    SCOPED_TRACE(c.row);
    host.waits.clear();
    SetGraphicsMode();
    for (int x = 0; x < 640; x += 7) DrawLine(x, 0, 639 - x, 199, 1);
    SetCursor(24, 3);
    PrintText("X-axis:  1  to  37");
    SetCursor(1, 10);
    PrintText("Label");
    const ScreenImage picture = DisplayMemory();
    const Snapshot before = TakeSnapshot();
    host.Keys({"x"});
    ErrorRecovery(c.code, c.site);
    ASSERT_EQ(host.waits.size(), 1u);
    EXPECT_NE(host.waits[0].Row(c.row), before.Row(c.row));
    EXPECT_TRUE(DisplayMemory() == picture);
    EXPECT_EQ(TakeSnapshot().rows, before.rows);
    EXPECT_EQ(Console().mode, ScreenMode::Graphics);
  }
}

// A write-protected disk at any write, and a full disk at a save (where the write-protect
// message stands): the message over row 1, and after any key but Escape the same write
// again (the user may have made room); the row put back, no bell.
TEST_F(RecoveryTest, WriteProtectedAndDiskFullRetryTheWriteAfterAKey) {
  const struct {
    ErrorCode code;
    std::string text;
    std::vector<Site> sites;
  } cases[] = {
      {ErrorCode::DiskWriteProtected,
       WriteProtectedText,
       {Site::SaveDefaultOpen, Site::SaveDefaultWrite, Site::SaveFileClose, Site::SaveFileReplace,
        Site::ViewSaveOpen, Site::ViewSaveWrite, Site::SaveScratchImage, Site::SaveRename,
        Site::SaveReplaceOld, Site::SaveRewriteScratch, Site::CopySaveImage}},
      {ErrorCode::DiskFull,
       "disk is full... press any key to continue",
       {Site::SaveDefaultOpen, Site::SaveDefaultWrite, Site::SaveDefaultClose,
        Site::SaveDefaultReplace, Site::SaveFileOpen, Site::SaveFileWrite, Site::SaveFileClose,
        Site::SaveFileReplace, Site::ViewSaveOpen, Site::ViewSaveWrite, Site::ViewSaveClose,
        Site::ViewSaveReplace, Site::SaveScratchImage, Site::SaveRename,
        Site::SaveRewriteScratch}},
  };
  for (const auto& c : cases) {
    for (Site site : c.sites) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.code)) + " at " +
                   std::to_string(static_cast<int>(site)));
      host.waits.clear();
      FillScreen();
      const Snapshot before = TakeSnapshot();
      host.Keys({"x"});
      ErrorRecovery(c.code, site);
      ASSERT_EQ(host.waits.size(), 1u);
      std::string shown = before.Row(1);
      shown.replace(0, c.text.size(), c.text);
      EXPECT_EQ(host.waits[0].Row(1), shown);
      EXPECT_EQ(host.waits[0].bells, before.bells);  // these messages have no bell
      EXPECT_EQ(TakeSnapshot().rows, before.rows);
      EXPECT_EQ(CursorRow(), 1);
      EXPECT_EQ(CursorColumn(), 61);
    }
    host.Keys({Esc});
    EXPECT_THROW(ErrorRecovery(c.code, Site::ViewSaveWrite), GoToMainMenu);
  }
}

// A full disk while the plot's copy is written: the copy is kept in memory, silently.
TEST_F(RecoveryTest, DiskFullAtThePlotsCopyFallsBackSilently) {
  try {
    ErrorRecovery(ErrorCode::DiskFull, Site::CopySaveImage);
    ADD_FAILURE() << "no fallback";
  } catch (const Fallback& fallback) {
    EXPECT_EQ(fallback.site, OperationSite{Site::CopySaveImage});
  }
  EXPECT_TRUE(host.waits.empty());
}

// A file that was chosen or named and cannot be read, or is gone: a message on row 1 with
// the bell, a key, the row cleared and the main menu. The file is the one the last read
// named; the reason, where the host gave none, the words for the code.
TEST_F(RecoveryTest, AFileThatCannotBeReadGetsAMessageAndTheMainMenu) {
  const struct {
    ErrorCode code;
    Site site;
    const char* file;  // as the read named it
    std::string shown;
  } cases[] = {
      {ErrorCode::DeviceIOError, Site::FieldChooserOpen, "A:data.lst",
       "Cannot read A:DATA.LST -- Input/output error....press any key to continue"},
      {ErrorCode::DeviceIOError, Site::ReportReadData, "A:data.lst",
       "Cannot read A:DATA.LST -- Input/output error....press any key to continue"},
      {ErrorCode::DeviceIOError, Site::HeaderOpen, "A:SALES.HDR",
       "Cannot read A:SALES.HDR -- Input/output error....press any key to continue"},
      {ErrorCode::DeviceIOError, Site::ConfigOpenDefault, "A:pmconfig.orb",
       "Cannot read A:PMCONFIG.ORB -- Input/output error....press any key to continue"},
      {ErrorCode::DeviceIOError, Site::ViewRead, "A:SALES.vue",
       "Cannot read A:SALES.VUE -- Input/output error....press any key to continue"},
      {ErrorCode::DeviceIOError, Site::LoadReadImage, "A:PIC.PLT",
       "Cannot read A:PIC.PLT -- Input/output error....press any key to continue"},
      {ErrorCode::FileNotFound, Site::FieldChooserOpen, "A:data.lst",
       "No such file. Press any key to continue. "},
      {ErrorCode::FileNotFound, Site::ReportOpen, "A:data.lst",
       "No such file. Press any key to continue. "},
      {ErrorCode::FileNotFound, Site::LoadReadImage, "A:PIC.PLT",
       "No such file. Press any key to continue. "},
      {ErrorCode::DeviceIOError, Site::DetectOpenIndex, "A:SALES.inx",
       "Index file is corrupted... press any key to continue"},
      {ErrorCode::DeviceIOError, Site::DatabaseReadData, "A:SALES.dta",
       "Index file is corrupted... press any key to continue"},
      {ErrorCode::DeviceIOError, Site::DatabaseFileCheck, "A:SALES.dta",
       "Index file is corrupted... press any key to continue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.site));
    host.waits.clear();
    FillScreen();
    // The last read names the file (there, so that the host gives no reason of its own).
    folder_.Write(UpperCase(std::string(c.file).substr(2)), "");
    (void)FileExists(c.file, OperationSite{299});
    const std::uint64_t bells = Bells();
    host.Keys({"x"});
    EXPECT_THROW(ErrorRecovery(c.code, c.site), GoToMainMenu);
    ASSERT_EQ(host.waits.size(), 1u);
    // The chooser's messages blank the 78 columns the choosers use; this one the row.
    const std::size_t blanked = c.shown.starts_with("Cannot read") ? 80 : 78;
    EXPECT_EQ(host.waits[0].Row(1).substr(0, blanked), RowWith({{1, c.shown}}).substr(0, blanked));
    EXPECT_FALSE(host.waits[0].cursor.visible);
    EXPECT_EQ(host.waits[0].bells, bells + 1);
    if (c.shown.starts_with("Cannot read")) {
      EXPECT_EQ(RowText(1), std::string(80, ' '));
    }
  }
}

// The message keeps within 79 columns: a long reason is cut, the file's name never.
TEST(CannotReadMessage, KeepsWithinTheRowCuttingOnlyTheReason) {
  const struct {
    const char* file;
    const char* reason;
    const char* message;
  } cases[] = {
      {"A:SALES.LST", "Permission denied",
       "Cannot read A:SALES.LST -- Permission denied....press any key to continue"},
      {"A:LONGNAME.LST", "Operation not permitted",
       "Cannot read A:LONGNAME.LST -- Operation not permit....press any key to continue"},
      {"A:X.LST", "", "Cannot read A:X.LST -- ....press any key to continue"},
  };
  for (const auto& c : cases) {
    const std::string message = CannotReadMessage(c.file, c.reason);
    EXPECT_EQ(message, c.message);
    EXPECT_LE(message.size(), 79u);
  }
}

TEST_F(RecoveryTest, PrinterFaultsEndThePrintoutWithABell) {
  for (ErrorCode code : {ErrorCode::OutOfPaper, ErrorCode::DeviceFault, ErrorCode::DeviceTimeout}) {
    SCOPED_TRACE(static_cast<int>(code));
    const std::uint64_t bells = Bells();
    try {
      ErrorRecovery(code, Site::PrinterStripStart);
      ADD_FAILURE() << "no fallback";
    } catch (const Fallback& fallback) {
      EXPECT_EQ(fallback.site, OperationSite{Site::PrinterStripStart});
    }
    EXPECT_EQ(Bells(), bells + 1);
    EXPECT_TRUE(host.waits.empty());
  }
}

TEST_F(RecoveryTest, NotARecordaFileClosesChannelOneAndGoesToTheMainMenu) {
  OpenInput(1, "A:DATA.LST", OperationSite{299});
  SetCursor(5, 5, true);
  host.Keys({"x"});
  EXPECT_THROW(ErrorRecovery(ErrorCode::InputPastEnd, Site::ReportReadData), GoToMainMenu);
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(
      host.waits[0].Row(1),
      RowWith({{1, "This does not appear to be a RECORDA file....press any key to continue"}}));
  EXPECT_FALSE(host.waits[0].cursor.visible);
  EXPECT_EQ(host.waits[0].bells, 1u);
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(host.waits[0].Row(row), std::string(80, ' '));
  // Channel 1 is free again: opening it raises nothing (no handler is armed to take it).
  ArmErrorHandler(nullptr);
  EXPECT_NO_THROW(OpenInput(1, "A:DATA.LST", OperationSite{299}));
}

TEST_F(RecoveryTest, DivisionByZeroWhilePlottingCannotPlotTheField) {
  for (Site site : {Site::ScaleX, Site::ScaleY, Site::ClipDivide}) {
    SCOPED_TRACE(static_cast<int>(site));
    host.waits.clear();
    SetGraphicsMode();
    DrawLine(0, 0, 639, 199, 1);
    OpenInput(1, "A:DATA.LST", OperationSite{299});
    const std::uint64_t bells = Bells();
    host.Keys({"x"});
    EXPECT_THROW(ErrorRecovery(ErrorCode::DivisionByZero, site), GoToMainMenu);
    ASSERT_EQ(host.waits.size(), 1u);
    EXPECT_EQ(host.waits[0].Row(1),
              RowWith({{1, "Cannot plot this field....press any key to continue"}}));
    EXPECT_FALSE(host.waits[0].cursor.visible);
    EXPECT_EQ(host.waits[0].bells, bells + 1);
    EXPECT_FALSE(PixelAt(320, 100));  // the plot is gone
    ArmErrorHandler(nullptr);
    EXPECT_NO_THROW(OpenInput(1, "A:DATA.LST", OperationSite{299}));
    Close(1, OperationSite{299});
    ArmErrorHandler(ErrorRecovery);
  }
}

TEST_F(RecoveryTest, ErrorsWithoutAnAnswerShowTheFatalErrorScreen) {
  struct Case {
    ErrorCode code;
    OperationSite site;
  };
  const Case cases[] = {
      {ErrorCode::BadFileMode, Site::LoadTextTable},
      {ErrorCode::FileNotFound, Site::CopyLoadImage},
      {ErrorCode::FileNotFound, Site::HeaderReadName},
      {ErrorCode::DeviceIOError, Site::ListReports},
      {ErrorCode::DeviceIOError, Site::SaveReadBack},
      {ErrorCode::DiskMediaError, Site::ListReports},
      {ErrorCode::DiskFull, Site::ReportReadData},
      {ErrorCode::BadFileName, Site::SaveRename},
      {ErrorCode::DivisionByZero, Site::ReportReadData},
      {ErrorCode::OutOfPaper, Site::ReportReadData},     // a printer fault outside a printout
      {ErrorCode::FileAlreadyExists, Site::SaveRename},  // no save is running
      {ErrorCode::Overflow, console_site::ToWhole},
      {ErrorCode::IllegalFunctionCall, console_site::SetCursor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site.number);
    host.waits.clear();
    EXPECT_EQ(FatalRow(c.code, c.site), FatalLine(static_cast<int>(c.code), c.site.number));
    EXPECT_FALSE(RecoveryActive());
    SetEndStatus(0);
  }
}

TEST_F(RecoveryTest, FatalErrorScreenText) {
  SetGraphicsMode();
  host.Keys({"x"});
  int status = -1;
  try {
    FatalErrorScreen(ErrorCode::BadFileMode, Site::LoadTextTable);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(host.waits.size(), 1u);
  const Snapshot& shown = host.waits[0];
  const std::string lines[] = {
      "",
      "We have done our best to avoid unanticipated errors.",
      "One has just occurred and we apologize for the inconvenience",
      "it has caused you.",
      "We would like to anticipate this particular error in the future",
      "and would be grateful if you would report the error as well ",
      "as the circumstances, to us. Thank you.",
      "Press any key to exit .....",
  };
  EXPECT_EQ(shown.Row(1), std::string(80, ' '));
  EXPECT_EQ(shown.Row(2), RowWith({{20, "error =  54  at line  101 "}}));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(shown.Row(3 + i), RowWith({{1, lines[i]}}));
  EXPECT_EQ(shown.cursor.row, 11);
  EXPECT_EQ(shown.cursor.column, 1);
  EXPECT_EQ(Console().mode, ScreenMode::Text);
}

// The fatal-error screen's own key wait ending the run still ends it with status 1.
TEST_F(RecoveryTest, FatalErrorScreenWithoutAKeyStillEndsWithStatusOne) {
  int status = -1;
  try {
    FatalErrorScreen(ErrorCode::DeviceIOError, Site::ReportOpen);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 1);
}

TEST_F(RecoveryTest, AnErrorWhileAnsweringOneIsFatalWithTheSecondError) {
  // The drive-not-ready message waits; meanwhile a second operation fails.
  host.Then([] { RaiseError(ErrorCode::DiskMediaError, OperationSite{299}); });
  host.Keys({"x"});
  int status = -1;
  try {
    ErrorRecovery(ErrorCode::DiskNotReady, Site::ReportReadData);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(host.waits.size(), 2u);
  EXPECT_EQ(host.waits[1].Row(2), FatalLine(72, 299));
  EXPECT_FALSE(RecoveryActive());
}

int trapRuns = 0;
void CountTrap() {
  ++trapRuns;
}

TEST_F(RecoveryTest, FunctionKeysWaitUntilTheRecoveryHasResumed) {
  trapRuns = 0;
  BindKeyTrap(9, CountTrap);
  KeyTrapOn(9);
  host.Then([] { PressKey(F(9)); });
  host.Keys({"x"});
  ErrorRecovery(ErrorCode::DiskNotReady, Site::ReportReadData);
  EXPECT_EQ(host.waits.size(), 2u);  // F9 did not end the wait
  EXPECT_EQ(trapRuns, 0);
  CheckPoint();  // the retried read's check point
  EXPECT_EQ(trapRuns, 1);
}

}  // namespace

// Screen printing: the byte stream on the printer port, byte for byte, for whole and
// stopped printouts, with the error recovery answering printer faults.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "output_test_support.h"

namespace {

using namespace output_test;

// ESC "3" 24, CR LF on the raw channel, then ESC "A" 8 (with ESC "2" for the IBM printer).
std::string StartStrings(char type) {
  std::string s{27, '3', 24, 13, 10, 27, 'A', 8};
  if (type == 'I') s += std::string{27, '2'};
  return s;
}
std::string Feed() {
  std::string s;
  for (int i = 0; i < 9; ++i) s += "\r\n";
  return s;
}
std::string NormalSpacing(char type) {
  std::string s{27, 'A', 12};
  if (type == 'I') s += std::string{27, '2'};
  return s;
}
// Six blanks, ESC "K" 144 1, the 400 image bytes, CR LF CR.
std::string Strip(const std::string& image) {
  std::string s = "      ";
  s += std::string{27, 'K', static_cast<char>(144), 1};
  s += image;
  s += "\r\n\r";
  return s;
}
std::string BlankStrip() {
  return Strip(std::string(400, '\0'));
}

std::string WholePrintout(char type, const std::vector<std::string>& strips) {
  std::string s = StartStrings(type) + Feed();
  for (const std::string& strip : strips) s += strip;
  return s + Feed() + NormalSpacing(type);
}

std::vector<std::string> BlankStrips(int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), BlankStrip());
}

// The offset and length of the first difference, for a readable failure.
std::string FirstDifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return "first difference at byte " + std::to_string(i) + " of " + std::to_string(got.size()) +
         " (expected " + std::to_string(want.size()) + ")";
}

class PrintTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    spool = folder.Path() / "printer.bin";
    SetPrinterSpool(spool.string());
    ArmErrorHandler(ErrorRecovery);
    State.PrinterType = 'E';
    State.LiveKeyMask = 895;
  }
  std::string Spooled() { return ReadHostFile(spool); }
  // An empty spool file and a printer without faults.
  void FreshSpool() {
    ResetPrinter();
    std::filesystem::remove(spool);
    SetPrinterSpool(spool.string());
  }

  TempFolder folder;
  std::filesystem::path spool;
};

TEST_F(PrintTest, BlankScreenPrintsEightyEmptyStrips) {
  struct Case {
    char type;
    std::size_t size;
  };
  for (const Case c : {Case{'E', 33087}, Case{'I', 33091}}) {
    SCOPED_TRACE(c.type);
    FreshSpool();
    State.PrinterType = c.type;
    PrintScreen();
    const std::string got = Spooled();
    EXPECT_EQ(got.size(), c.size);
    EXPECT_EQ(FirstDifference(got, WholePrintout(c.type, BlankStrips(80))), "");
    EXPECT_EQ(State.LiveKeyMask, 895);
    EXPECT_EQ(Console().bells, 0u);
  }
}

TEST_F(PrintTest, PixelsLandInTheirStripsDotRowsAndColumns) {
  ScreenImage image{};
  SetImagePixel(image, 0, 0, true);      // strip 0, top pin, last two dot columns
  SetImagePixel(image, 639, 199, true);  // strip 79, bottom pin, first two dot columns
  SetImagePixel(image, 10, 50, true);    // strip 1, pin 2, dot columns 2 * 149 and one more
  // Screen row 100 of strip 5 holds 13 (pins 4, 5 and 7): image data, sent as it is.
  for (int x : {44, 45, 47}) SetImagePixel(image, x, 100, true);
  SetDisplayMemory(image);
  PrintScreen();

  std::vector<std::string> strips = BlankStrips(80);
  std::string first(400, '\0');
  first[398] = first[399] = static_cast<char>(0x80);
  strips[0] = Strip(first);
  std::string second(400, '\0');
  second[298] = second[299] = 0x20;
  strips[1] = Strip(second);
  std::string sixth(400, '\0');
  sixth[198] = sixth[199] = 13;
  strips[5] = Strip(sixth);
  std::string last(400, '\0');
  last[0] = last[1] = 0x01;
  strips[79] = Strip(last);
  EXPECT_EQ(FirstDifference(Spooled(), WholePrintout('E', strips)), "");
  EXPECT_EQ(DisplayMemory(), image);
}

TEST_F(PrintTest, KeyStopsThePrintoutAfterTheCurrentStrip) {
  struct Case {
    const char* name;
    int pressAtPump;  // 0: typed before F4
    int strips;
  };
  for (const Case c : {Case{"typed ahead", 0, 1}, Case{"during the first strip", 1, 1},
                       Case{"during the fourth strip", 4, 4}}) {
    SCOPED_TRACE(c.name);
    FreshSpool();
    host.pumps = 0;
    host.onPump = [&c](int pump) {
      if (pump == c.pressAtPump) PressKey("x");
    };
    if (c.pressAtPump == 0) PressKey(" ");
    PrintScreen();
    std::string want = StartStrings('E') + Feed();
    for (int i = 0; i < c.strips; ++i) want += BlankStrip();
    want += "\r\n";
    EXPECT_EQ(FirstDifference(Spooled(), want), "");
    EXPECT_EQ(KeysWaiting(), 0u);  // the key was taken
    EXPECT_EQ(State.LiveKeyMask, 895);
  }
}

TEST_F(PrintTest, TrappedFunctionKeyOnlyRings) {
  host.onPump = [](int pump) {
    if (pump == 3) PressKey(F(2));
  };
  PrintScreen();
  EXPECT_EQ(FirstDifference(Spooled(), WholePrintout('E', BlankStrips(80))), "");
  EXPECT_EQ(Console().bells, 1u);
}

TEST_F(PrintTest, NoPrinterOnlyRings) {
  State.PrinterType = 'N';
  State.LabelModeActive = 1;
  LabelX = 8;
  LabelY = 16;
  ToggleLabelCursor();
  const ScreenImage before = DisplayMemory();
  PrintScreen();
  EXPECT_FALSE(std::filesystem::exists(spool));
  EXPECT_EQ(Console().bells, 1u);
  EXPECT_EQ(DisplayMemory(), before);
  EXPECT_EQ(State.LabelModeActive, 1);
  EXPECT_EQ(State.LiveKeyMask, 895);
}

TEST_F(PrintTest, LabelCursorIsNotPrintedAndComesBack) {
  State.PrinterType = 'I';
  State.LabelModeActive = 1;
  LabelX = 0;
  LabelY = 0;
  ToggleLabelCursor();
  const ScreenImage withCursor = DisplayMemory();
  PrintScreen();
  EXPECT_EQ(FirstDifference(Spooled(), WholePrintout('I', BlankStrips(80))), "");
  EXPECT_EQ(DisplayMemory(), withCursor);
  EXPECT_EQ(State.LabelModeActive, 1);
}

// A printer fault ends the printout with one bell, without the trailing feed and the
// spacing reset, and leaves screen, label cursor and keys as they were; the next
// printout starts afresh.
TEST_F(PrintTest, PrinterFaultsEndAtTheCleanUp) {
  struct Case {
    const char* name;
    PrinterFault fault;
    int atPump;  // 0: before F4; n: after n strips
  };
  const Case cases[] = {
      {"time-out before the strips", PrinterFault::TimeOut, 0},
      {"device fault before the strips", PrinterFault::DeviceFault, 0},
      {"paper out before the strips", PrinterFault::OutOfPaper, 0},
      {"time-out after two strips", PrinterFault::TimeOut, 2},
      {"paper out after five strips", PrinterFault::OutOfPaper, 5},
      {"device fault after the last strip", PrinterFault::DeviceFault, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSpool();
    ResetConsole();
    SetGraphicsMode();
    State.LabelModeActive = 1;
    LabelX = 24;
    LabelY = 40;
    ToggleLabelCursor();
    const ScreenImage withCursor = DisplayMemory();
    host.pumps = 0;
    host.onPump = [&c](int pump) {
      if (pump == c.atPump) SetPrinterFault(c.fault);
    };
    if (c.atPump == 0) SetPrinterFault(c.fault);
    PrintScreen();

    std::string want;
    if (c.atPump > 0) {
      want = StartStrings('E') + Feed();
      for (int i = 0; i < c.atPump; ++i) want += BlankStrip();
    }
    EXPECT_EQ(FirstDifference(Spooled(), want), "");
    EXPECT_EQ(Console().bells, 1u);
    EXPECT_EQ(DisplayMemory(), withCursor);
    EXPECT_EQ(State.LabelModeActive, 1);
    EXPECT_EQ(State.LiveKeyMask, 895);

    host.onPump = nullptr;
    FreshSpool();
    PrintScreen();
    EXPECT_EQ(FirstDifference(Spooled(), WholePrintout('E', BlankStrips(80))), "");
  }
}

// A fault reported in the middle of a strip stops the strip at that byte.
TEST_F(PrintTest, FaultInsideAStripStopsAtOnce) {
  const std::size_t limit =
      StartStrings('E').size() + Feed().size() + 2 * BlankStrip().size() + 10 + 123;
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = limit;  // the spool cannot grow past this: the port reports an error
  setrlimit(RLIMIT_FSIZE, &small);
  PrintScreen();
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);

  const std::string got = Spooled();
  const std::string want =
      StartStrings('E') + Feed() + BlankStrip() + BlankStrip() + BlankStrip().substr(0, 10 + 123);
  EXPECT_EQ(FirstDifference(got, want), "");
  EXPECT_EQ(Console().bells, 1u);
  EXPECT_EQ(State.LiveKeyMask, 895);
}

TEST_F(PrintTest, StripSendsEachRowTwiceBottomFirst) {
  ImageBlock strip{8, 0, 200, 0};
  for (int row = 0; row < 200; ++row) strip.push_back(static_cast<std::uint8_t>(row + 1));
  PrinterOpenRaw(OperationSite{1});
  EXPECT_EQ(PrintStrip(strip), 0);
  std::string want;
  for (int j = 0; j < 200; ++j) want += std::string(2, static_cast<char>(200 - j));
  EXPECT_EQ(FirstDifference(Spooled(), want), "");

  SetPrinterFault(PrinterFault::OutOfPaper);
  EXPECT_EQ(PrintStrip(strip) & printer_status::OutOfPaper, printer_status::OutOfPaper);
  EXPECT_EQ(Spooled().size(), 400u);  // nothing more went out
  PrinterCloseRaw();
}

}  // namespace

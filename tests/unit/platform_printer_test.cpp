// The printer port: the spool file's bytes, line breaking on the ordinary output, the raw
// channel, the status bits of a single byte, and faults switched on from outside.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/errors.h"
#include "platform/printer.h"

namespace {

constexpr OperationSite Site{525};
constexpr ErrorCode NoError = static_cast<ErrorCode>(0);

template <class F>
ErrorCode Raised(F operation) {
  try {
    operation();
  } catch (const UnhandledError& e) {
    EXPECT_EQ(e.site, Site);
    return e.code;
  }
  return NoError;
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ArmErrorHandler(nullptr);
    ResetPrinter();
    char pattern[] = "/tmp/orbi_printer_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    spool = folder + "/printer.bin";
    SetPrinterSpool(spool);
  }
  void TearDown() override {
    ArmErrorHandler(nullptr);
    ResetPrinter();
    std::filesystem::remove_all(folder);
  }
  std::string Spooled() {
    std::ifstream in(spool, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder;
  std::string spool;
};

TEST_F(PrinterTest, OrdinaryOutputBreaksLinesAtTheWidth) {
  EXPECT_EQ(PrinterWidth(), 80);
  const std::string x80(80, 'x');
  const struct {
    int width;
    std::string text;
    bool lineEnd;
    std::string bytes;
  } cases[] = {
      {80, "AB", true, "AB\r\n"},
      {80, "AB", false, "AB"},
      {80, x80, true, x80 + "\r\n"},  // a full line ends once, not twice
      {80, std::string(200, 'x'), false, x80 + "\r\n" + x80 + "\r\n" + std::string(40, 'x')},
      {10, "0123456789abc", true, "0123456789\r\nabc\r\n"},
      {10, "01234\r56789abc", false, "01234\r56789abc"},  // CR starts the line again
      {255, std::string(300, 'y'), true, std::string(300, 'y') + "\r\n"},
      {255,
       std::string("\x1B"
                   "A\x08\x1B"
                   "2",
                   5),
       false,
       std::string("\x1B"
                   "A\x08\x1B"
                   "2",
                   5)},
  };
  for (const auto& c : cases) {
    ResetPrinter();
    std::filesystem::remove(spool);
    SetPrinterSpool(spool);
    SetPrinterWidth(c.width);
    PrinterPrint(c.text, c.lineEnd, Site);
    EXPECT_EQ(Spooled(), c.bytes) << "width " << c.width << ", text " << c.text;
  }
}

TEST_F(PrinterTest, TheLineGoesOnAcrossCalls) {
  SetPrinterWidth(4);
  PrinterPrint("ab", false, Site);
  PrinterPrint("cde", false, Site);
  PrinterPrint("", true, Site);
  PrinterPrint("fg", true, Site);
  EXPECT_EQ(Spooled(), "abcd\r\ne\r\nfg\r\n");
}

TEST_F(PrinterTest, RawChannelSendsBytesUnchanged) {
  EXPECT_EQ(Raised([] { PrinterRawPrint("x", false, Site); }), ErrorCode::BadFileNumber);
  PrinterOpenRaw(Site);
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  PrinterRawPrint(std::string("\x1B"
                              "3\x18",
                              3),
                  false, Site);
  PrinterRawPrint("\r\n", true, Site);          // the channel's line end is a lone CR
  PrinterRawPrint(every + every, false, Site);  // never broken, 10 and 13 untouched
  PrinterCloseRaw();                            // sends nothing
  EXPECT_EQ(Spooled(), std::string("\x1B"
                                   "3\x18\r\n\r",
                                   6) +
                           every + every);
  EXPECT_EQ(Raised([] { PrinterRawPrint("x", false, Site); }), ErrorCode::BadFileNumber);
}

TEST_F(PrinterTest, SendByteReportsTheStatusBits) {
  EXPECT_EQ(PrinterSendByte(0x41), 0);
  const struct {
    PrinterFault fault;
    int status;
  } cases[] = {{PrinterFault::OutOfPaper, 0x20},
               {PrinterFault::DeviceFault, 0x08},
               {PrinterFault::TimeOut, 0x01}};
  for (const auto& c : cases) {
    SetPrinterFault(c.fault);
    EXPECT_EQ(PrinterSendByte(0x42), c.status);
  }
  SetPrinterFault(PrinterFault::None);
  EXPECT_EQ(PrinterSendByte(0x0A), 0);
  EXPECT_EQ(Spooled(), "A\n");  // a byte that met a fault never went out
}

TEST_F(PrinterTest, FaultsRaiseTheirCodesOnBothOutputs) {
  PrinterOpenRaw(Site);
  const struct {
    PrinterFault fault;
    ErrorCode code;
  } cases[] = {{PrinterFault::OutOfPaper, ErrorCode::OutOfPaper},
               {PrinterFault::DeviceFault, ErrorCode::DeviceFault},
               {PrinterFault::TimeOut, ErrorCode::DeviceTimeout}};
  for (const auto& c : cases) {
    SetPrinterFault(c.fault);
    EXPECT_EQ(Raised([] { PrinterPrint("text", true, Site); }), c.code);
    EXPECT_EQ(Raised([] { PrinterRawPrint("raw", true, Site); }), c.code);
    EXPECT_EQ(Raised([] { PrinterPrint("", true, Site); }), c.code);
  }
  EXPECT_EQ(Spooled(), "");
}

// The paper is put in while the message waits; the print then goes on where it stopped.
int PaperCalls = 0;
void PutPaperIn(ErrorCode code, OperationSite) {
  EXPECT_EQ(code, ErrorCode::OutOfPaper);
  ++PaperCalls;
  SetPrinterFault(PrinterFault::None);
}

TEST_F(PrinterTest, ARetryAfterAFaultSendsEachByteOnce) {
  PaperCalls = 0;
  ArmErrorHandler(PutPaperIn);
  SetPrinterFault(PrinterFault::OutOfPaper);
  PrinterPrint("abc", true, Site);
  EXPECT_EQ(PaperCalls, 1);
  EXPECT_EQ(Spooled(), "abc\r\n");
}

TEST_F(PrinterTest, SpoolIsAppendedAndOptional) {
  std::ofstream(spool, std::ios::binary) << "earlier";
  SetPrinterSpool(spool);
  PrinterPrint("later", false, Site);
  EXPECT_EQ(Spooled(), "earlierlater");

  SetPrinterSpool("");  // no spool: bytes are dropped
  PrinterPrint("dropped", true, Site);
  EXPECT_EQ(PrinterSendByte('x'), 0);
  EXPECT_EQ(Spooled(), "earlierlater");

  SetPrinterSpool(folder + "/missing/printer.bin");  // the host cannot write it
  EXPECT_EQ(Raised([] { PrinterOpenRaw(Site); }), ErrorCode::DeviceIOError);
  EXPECT_EQ(Raised([] { PrinterPrint("x", false, Site); }), ErrorCode::DeviceIOError);
  EXPECT_EQ(PrinterSendByte('x'), 0x08);
}

TEST_F(PrinterTest, ResetRestoresTheWidthAndClearsFaults) {
  SetPrinterWidth(255);
  SetPrinterFault(PrinterFault::TimeOut);
  ResetPrinter();
  EXPECT_EQ(PrinterWidth(), 80);
  SetPrinterSpool(spool);
  EXPECT_EQ(PrinterSendByte('z'), 0);
  EXPECT_EQ(Spooled(), "z");
}

}  // namespace

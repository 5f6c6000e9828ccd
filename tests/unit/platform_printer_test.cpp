// The printer port: the spool file's bytes, line breaking on the ordinary output, the raw
// channel, the status bits of a single byte, and faults switched on from outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/errors.h"
#include "platform/printer.h"
#include "test_pc.h"

namespace {

using test_pc::Raised;

constexpr OperationSite Site{525};

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_pc::ResetPc();
    spool = (folder.Path() / "printer.bin").string();
    SetPrinterSpool(spool);
  }
  void TearDown() override { test_pc::ResetPc(); }
  std::string Spooled() { return test_pc::ReadHostFile(spool); }
  test_pc::TempFolder folder;
  std::string spool;
};

TEST_F(PrinterTest, OrdinaryOutputBreaksLinesAtTheWidth) {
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
  EXPECT_EQ(Raised(Site, [] { PrinterRawPrint("x", false, Site); }), ErrorCode::BadFileNumber);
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
  EXPECT_EQ(Raised(Site, [] { PrinterRawPrint("x", false, Site); }), ErrorCode::BadFileNumber);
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
    EXPECT_EQ(Raised(Site, [] { PrinterPrint("text", true, Site); }), c.code);
    EXPECT_EQ(Raised(Site, [] { PrinterRawPrint("raw", true, Site); }), c.code);
    EXPECT_EQ(Raised(Site, [] { PrinterPrint("", true, Site); }), c.code);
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

  SetPrinterSpool(
      (folder.Path() / "missing" / "printer.bin").string());  // the host cannot write it
  EXPECT_EQ(Raised(Site, [] { PrinterOpenRaw(Site); }), ErrorCode::DeviceIOError);
  EXPECT_EQ(Raised(Site, [] { PrinterPrint("x", false, Site); }), ErrorCode::DeviceIOError);
  EXPECT_EQ(PrinterSendByte('x'), 0x08);
}

// A spool that is a pipe nobody reads, or whose reader has gone (the program ignores
// SIGPIPE, as here), is a printer fault: the device fault on both outputs, the I/O error
// bit for a single byte; once somebody reads again, the bytes go out again.
TEST_F(PrinterTest, ABrokenPipeIsAPrinterFault) {
  const auto oldPipe = signal(SIGPIPE, SIG_IGN);
  const std::string fifo = (folder.Path() / "printer.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  SetPrinterSpool(fifo);
  // Nobody reads it yet: the opening finds the fault at once, without waiting for a reader.
  EXPECT_EQ(Raised(Site, [] { PrinterOpenRaw(Site); }), ErrorCode::DeviceFault);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SetPrinterSpool(fifo);
  PrinterOpenRaw(Site);
  PrinterRawPrint("ok", false, Site);
  close(reader);
  EXPECT_EQ(Raised(Site, [] { PrinterRawPrint("raw", false, Site); }), ErrorCode::DeviceFault);
  EXPECT_EQ(Raised(Site, [] { PrinterPrint("text", true, Site); }), ErrorCode::DeviceFault);
  EXPECT_EQ(PrinterSendByte('x'), 0x08);
  reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(PrinterSendByte('y'), 0);
  // The new reader gets what was sent after it came: neither what the old reader left
  // unread (the spool that failed was closed, and the pipe let go of it) nor what met
  // the fault.
  char bytes[16];
  const ssize_t count = read(reader, bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(std::max<ssize_t>(count, 0))), "y");
  close(reader);
  signal(SIGPIPE, oldPipe);
}

TEST_F(PrinterTest, ASpoolTheHostRefusesAtPrintingIsADeviceFault) {
  const std::string pipe = (folder.Path() / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string spool;
    const char* what;
  } cases[] = {{pipe, "a pipe nobody reads"}, {"/dev/full", "a full disk"}};
  for (const auto& c : cases) {
    ResetPrinter();
    SetPrinterSpool(c.spool);
    EXPECT_EQ(Raised(Site, [] { PrinterPrint("x", false, Site); }), ErrorCode::DeviceFault)
        << c.what;
    EXPECT_EQ(PrinterSendByte('x'), 0x08) << c.what;
    if (c.spool == pipe) {
      EXPECT_EQ(Raised(Site, [] { PrinterOpenRaw(Site); }), ErrorCode::DeviceFault) << c.what;
    }
  }
  // A reader that comes later gets the bytes of the next print: a spool that failed is
  // opened afresh.
  SetPrinterSpool(pipe);
  EXPECT_EQ(Raised(Site, [] { PrinterPrint("no", false, Site); }), ErrorCode::DeviceFault);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  PrinterPrint("ok", false, Site);
  char bytes[8] = {};
  EXPECT_EQ(read(reader, bytes, sizeof bytes), 2);
  EXPECT_EQ(std::string(bytes, 2), "ok");
  // The reader gone: a broken pipe, with SIGPIPE ignored as the program ignores it.
  close(reader);
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(Raised(Site, [] { PrinterPrint("lost", false, Site); }), ErrorCode::DeviceFault);
  std::signal(SIGPIPE, previous);
}

// A spool at the file size limit is a full disk to the printer (SIGXFSZ ignored, as the
// program ignores it): the device fault.
TEST_F(PrinterTest, ASpoolAtTheFileSizeLimitIsADeviceFault) {
  const std::string spool = (folder.Path() / "printer.prn").string();
  SetPrinterSpool(spool);
  PrinterPrint(std::string(100, 'x'), false, Site);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  const ErrorCode raised = Raised(Site, [] { PrinterPrint("over", false, Site); });
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(raised, ErrorCode::DeviceFault);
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

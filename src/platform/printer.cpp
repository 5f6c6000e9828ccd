// The first parallel port. Every byte that goes out is appended to the spool file at once;
// a fault switched on from outside keeps bytes from going out, as a real printer does.
#include "platform/printer.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr ErrorCode NoError = static_cast<ErrorCode>(0);
constexpr int NeverBreak = 255;

struct Port {
  std::string spoolPath;
  int spool = -1;  // open descriptor of the spool file
  PrinterFault fault = PrinterFault::None;
  int width = 80;
  int column = 0;  // characters printed on the ordinary output's current line
  bool rawOpen = false;
};
Port ThePort;

void CloseSpool() {
  if (ThePort.spool >= 0) ::close(ThePort.spool);
  ThePort.spool = -1;
}

// Opens the spool when it is not open yet; the error when the host refuses it. A spool
// that is a pipe nobody reads is a printer off line, found at once rather than waited for.
ErrorCode OpenSpool() {
  if (ThePort.spoolPath.empty() || ThePort.spool >= 0) return NoError;
  const int fd = ::open(ThePort.spoolPath.c_str(),
                        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return errno == ENXIO ? ErrorCode::DeviceFault : ErrorCode::DeviceIOError;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ThePort.spool = fd;
  return NoError;
}

// Appends one byte to the spool; the error when the host refuses it.
ErrorCode Spool(std::uint8_t byte) {
  if (ThePort.spoolPath.empty()) return NoError;  // no spool: the bytes are dropped
  if (const ErrorCode e = OpenSpool(); e != NoError) return e;
  for (;;) {
    const ssize_t n = ::write(ThePort.spool, &byte, 1);
    if (n == 1) return NoError;
    if (n < 0 && errno == EINTR) continue;
    // A spool that is a pipe nobody reads any more is a printer gone off line.
    return n < 0 && errno == EPIPE ? ErrorCode::DeviceFault : ErrorCode::DeviceIOError;
  }
}

int FaultStatus() {
  switch (ThePort.fault) {
    case PrinterFault::OutOfPaper:
      return printer_status::OutOfPaper;
    case PrinterFault::DeviceFault:
      return printer_status::IOError;
    case PrinterFault::TimeOut:
      return printer_status::TimeOut;
    case PrinterFault::None:
      break;
  }
  return 0;
}

ErrorCode FaultError() {
  switch (ThePort.fault) {
    case PrinterFault::OutOfPaper:
      return ErrorCode::OutOfPaper;
    case PrinterFault::DeviceFault:
      return ErrorCode::DeviceFault;
    case PrinterFault::TimeOut:
      return ErrorCode::DeviceTimeout;
    case PrinterFault::None:
      break;
  }
  return NoError;
}

// One byte on a channel: raises the printer's fault until the byte has gone out.
void Send(std::uint8_t byte, OperationSite site) {
  for (;;) {
    ErrorCode e = FaultError();
    if (e == NoError) e = Spool(byte);
    if (e == NoError) return;
    RaiseError(e, site);
  }
}

}  // namespace

void PrinterOpenRaw(OperationSite site) {
  GuardedOperation(site);
  // The spool is opened now, so that a spool the host cannot write fails at the opening.
  for (ErrorCode e = OpenSpool(); e != NoError; e = OpenSpool()) RaiseError(e, site);
  ThePort.rawOpen = true;
}

void PrinterCloseRaw() {
  ThePort.rawOpen = false;
}

void PrinterRawPrint(std::string_view bytes, bool lineEnd, OperationSite site) {
  GuardedOperation(site);
  while (!ThePort.rawOpen) RaiseError(ErrorCode::BadFileNumber, site);
  for (char c : bytes) Send(static_cast<std::uint8_t>(c), site);
  if (lineEnd) Send('\r', site);
}

int PrinterSendByte(std::uint8_t byte) {
  if (const int status = FaultStatus(); status != 0) return status;
  return Spool(byte) == NoError ? 0 : printer_status::IOError;
}

void PrinterPrint(std::string_view text, bool lineEnd, OperationSite site) {
  GuardedOperation(site);
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 32 && ThePort.width != NeverBreak && ThePort.column >= ThePort.width) {
      Send('\r', site);
      Send('\n', site);
      ThePort.column = 0;
    }
    Send(byte, site);
    // A carriage return starts the line again; other control codes print nothing.
    if (byte == '\r') {
      ThePort.column = 0;
    } else if (byte >= 32) {
      ++ThePort.column;
    }
  }
  if (lineEnd) {
    Send('\r', site);
    Send('\n', site);
    ThePort.column = 0;
  }
}

void SetPrinterWidth(int width) {
  if (width >= 1 && width <= NeverBreak) ThePort.width = width;
}

int PrinterWidth() {
  return ThePort.width;
}

void SetPrinterSpool(std::string hostPath) {
  CloseSpool();
  ThePort.spoolPath = std::move(hostPath);
}

void SetPrinterFault(PrinterFault fault) {
  ThePort.fault = fault;
}

void ResetPrinter() {
  CloseSpool();
  ThePort = Port{};
}

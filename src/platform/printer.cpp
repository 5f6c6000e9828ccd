// The first parallel port. Every byte that goes out is appended to the spool file at once;
// a fault switched on from outside keeps bytes from going out, as a real printer does.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/keyboard.h"

namespace {

constexpr ErrorCode NoError = static_cast<ErrorCode>(0);
constexpr int NeverBreak = 255;
// How long a pipe or a device may refuse bytes before the printer counts as faulty, and
// the slices of that wait, each ended by a check point.
constexpr int PatienceMs = 5000;
constexpr int PatienceSliceMs = 100;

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

// Opens the spool unless it is open: 0, or the host's error. Without blocking, so that a
// pipe nobody reads is refused at once instead of waiting for a reader.
int OpenSpool() {
  if (ThePort.spool >= 0) return 0;
  ThePort.spool = ::open(ThePort.spoolPath.c_str(),
                         O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  return ThePort.spool < 0 ? errno : 0;
}

// A pipe or device that takes no more bytes for now: waits until it does; false when it
// has not within PatienceMs.
bool WaitUntilWritable() {
  for (int waited = 0; waited < PatienceMs; waited += PatienceSliceMs) {
    pollfd port{ThePort.spool, POLLOUT, 0};
    if (::poll(&port, 1, PatienceSliceMs) > 0) return true;
    CheckPoint();
  }
  return false;
}

// Appends one byte to the spool: 0, or the host's error. A spool that failed is closed,
// so that the next print opens it afresh (a reader may have come back).
int Spool(std::uint8_t byte) {
  if (ThePort.spoolPath.empty()) return 0;  // no spool: the bytes are dropped
  int error = OpenSpool();
  while (error == 0) {
    const ssize_t n = ::write(ThePort.spool, &byte, 1);
    if (n == 1) return 0;
    error = n < 0 ? errno : EIO;
    if (error == EINTR || (error == EAGAIN && WaitUntilWritable())) error = 0;
  }
  CloseSpool();
  return error;
}

// A pipe without a reader, a full disk (or a spool at the file size limit), a reader gone
// or one that stopped taking bytes are the printer's device fault, which the print command
// answers; anything else the host refuses is an input/output error of the device.
ErrorCode SpoolError(int error) {
  switch (error) {
    case ENXIO:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EPIPE:
    case EAGAIN:
      return ErrorCode::DeviceFault;
    default:
      return ErrorCode::DeviceIOError;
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
    if (e == NoError) {
      const int error = Spool(byte);
      if (error == 0) return;
      e = SpoolError(error);
    }
    RaiseError(e, site);
  }
}

}  // namespace

void PrinterOpenRaw(OperationSite site) {
  GuardedOperation(site);
  // The spool is opened now, so that a spool the host cannot write fails at the opening.
  while (!ThePort.spoolPath.empty()) {
    const int error = OpenSpool();
    if (error == 0) break;
    RaiseError(SpoolError(error), site);
  }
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
  return Spool(byte) == 0 ? 0 : printer_status::IOError;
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

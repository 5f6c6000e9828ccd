// The first parallel port. Its bytes are appended to a spool file; faults can be switched
// on and off from outside so that every printer path can be tested.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace printer_status {
inline constexpr int TimeOut = 0x01;
inline constexpr int IOError = 0x08;
inline constexpr int OutOfPaper = 0x20;
}  // namespace printer_status

enum class PrinterFault { None, OutOfPaper, DeviceFault, TimeOut };

// ---- The program's side ----
void PrinterOpenRaw(OperationSite site);  // the raw channel: width 255, line end a lone CR
void PrinterCloseRaw();  // sends nothing
// On the raw channel: the bytes unchanged, then with lineEnd a lone CR.
void PrinterRawPrint(std::string_view bytes, bool lineEnd, OperationSite site);
// One byte straight to the port; returns the status bits (0 when it went out).
int PrinterSendByte(std::uint8_t byte);
// The ordinary printer output: a line end is CR LF, lines broken after PrinterWidth
// characters unless the width is 255. Faults raise 27 (paper), 25 (fault), 24 (time-out).
void PrinterPrint(std::string_view text, bool lineEnd, OperationSite site);
void SetPrinterWidth(int width);
int PrinterWidth();

// ---- The host's side ----
void SetPrinterSpool(std::string hostPath);  // empty: bytes are dropped
void SetPrinterFault(PrinterFault fault);
void ResetPrinter();

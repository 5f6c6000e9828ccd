// Printing the graphics screen on a 9-pin printer in bit-image mode, turned a quarter
// turn: 80 strips of 8 screen columns, each one print line of 8 dot rows.
#include "base/base.h"
#include "parts/output/output.h"

namespace {

constexpr int StripCount = ScreenWidth / 8;
constexpr int FeedLines = 9;  // 1 inch at 8/72 inch a line
constexpr int FaultBits =
    printer_status::TimeOut | printer_status::IOError | printer_status::OutOfPaper;

// ESC "A" n sets the line spacing to n/72 inch; the IBM printer takes it only after ESC "2".
std::string LineSpacing72(int n) {
  std::string command{27, 'A', static_cast<char>(n)};
  if (State.PrinterType == 'I') command += std::string{27, '2'};
  return command;
}

void PaperFeed(Site site) {
  for (int line = 0; line < FeedLines; ++line) PrinterPrint("", true, site);
}

// The start strings, the leading feed, the strips and the trailing feed. Returns early
// when a key stops the printout after a strip.
void PrintPicture(const std::string& normalSpacing) {
  const std::string graphicsSpacing = LineSpacing72(8);
  PrinterOpenRaw(Site::PrinterOpen);
  PrinterRawPrint(State.PrinterLineSpacing + State.PrinterLineEnd, false,
                  Site::PrinterStartStrings);
  SetPrinterWidth(255);
  PrinterPrint(graphicsSpacing, false, Site::PrinterStartStrings);
  PaperFeed(Site::PrinterLeadingFeed);

  for (int strip = 0; strip < StripCount; ++strip) {
    const int x = 8 * strip;
    const ImageBlock image = GetImage(x, 0, x + 7, ScreenHeight - 1);
    PrinterRawPrint(State.PrinterMargin + State.PrinterGraphicsPrefix, false,
                    Site::PrinterStripStart);
    GuardedOperation(Site::PrinterStripFault);  // the strip's bytes count as one operation
    if (PrintStrip(image) != 0) RaiseError(ErrorCode::OutOfPaper, Site::PrinterStripFault);
    PrinterRawPrint(State.PrinterLineEnd, true, Site::PrinterStripEnd);
    if (!PollKey().empty()) {  // the key only stops the printout
      PrinterPrint("", true, Site::PrinterStopLine);
      return;
    }
  }
  PaperFeed(Site::PrinterTrailingFeed);
  PrinterPrint(normalSpacing, false, Site::PrinterNormalSpacing);
}

}  // namespace

int PrintStrip(const ImageBlock& strip) {
  constexpr std::size_t HeaderSize = 4;
  const std::size_t rows = strip.size() > HeaderSize ? strip.size() - HeaderSize : 0;
  // Bottom screen row first; every row makes two dot columns.
  for (std::size_t j = rows; j-- > 0;) {
    for (int twice = 0; twice < 2; ++twice) {
      const int status = PrinterSendByte(strip[HeaderSize + j]);
      if ((status & FaultBits) != 0) return status;
    }
  }
  return 0;
}

void PrintScreen() {
  if (State.PrinterType == 'N') {
    SoundBell();
    return;
  }
  const int savedMask = State.LiveKeyMask;
  State.LiveKeyMask = NoKeys;
  ArmKeys();
  const int savedLabelMode = State.LabelModeActive;
  if (savedLabelMode == 1) ToggleLabelCursor();  // not onto the paper
  const std::string normalSpacing = LineSpacing72(12);

  try {
    PrintPicture(normalSpacing);
  } catch (const Fallback& fallback) {
    // A printer fault: the recovery has rung the bell; only the clean-up is left.
    if (!IsPrintSite(fallback.site)) {
      PrinterCloseRaw();
      throw;
    }
  } catch (...) {
    PrinterCloseRaw();
    throw;
  }

  State.LiveKeyMask = savedMask;
  PrinterCloseRaw();
  ArmKeys();
  State.LabelModeActive = savedLabelMode;
  if (savedLabelMode == 1) ToggleLabelCursor();
}

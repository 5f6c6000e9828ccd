/*
 * Turns the part of the printer spool written since the maker was created into a PDF held in
 * memory. Each call reads the spool afresh and keeps nothing between calls, so a later call also
 * takes in what was printed meanwhile. Failures come back as a document without bytes that carries
 * the reason.
 */
#include "app/web_printout.h"

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "app/read_file.h"
#include "convert/printout.h"

namespace {

constexpr std::size_t MaxSpoolBytes = std::size_t{256} << 20;

// The size of a regular file, or -1 for anything else (a pipe, a device, no file).
long long RegularSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
}

WebDocument Refusal(std::string why) {
  return {{}, std::move(why)};
}

WebDocument MakePrintout(const std::string& spool, long long start) {
  struct stat info {};
  // Asked before reading, since a pipe could block the read or lose its data to it. A failed stat
  // goes on to the read, which reports the reason.
  if (::stat(spool.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return Refusal("The printer's output goes to " + spool + ", which cannot be read back.");
  }
  std::vector<std::uint8_t> bytes;
  if (const FileRead read = ReadWholeFile(spool, bytes, MaxSpoolBytes);
      read.fault != FileRead::Fault::None) {
    if (read.fault == FileRead::Fault::CannotOpen && start <= 0) {
      return Refusal("Nothing has been printed yet.");
    }
    return Refusal(
        "The printer's output cannot be read: " + ReadRefusal(read, spool, MaxSpoolBytes) + ".");
  }
  // A spool shorter than it was at the start has been replaced: all of it is this run's.
  const auto from = static_cast<std::size_t>(start);
  // With a start of 1000, a spool of 1500 bytes keeps its last 500, one of 800 keeps them all, and
  // one of exactly 1000 becomes empty. A start of -1 or 0 cuts nothing.
  if (start > 0 && from <= bytes.size()) {
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(from));
  }
  if (bytes.empty()) return Refusal("Nothing has been printed yet.");
  const PrinterKind kind =
      FindSpacingKind(bytes) == SpacingFound::Ibm ? PrinterKind::Ibm : PrinterKind::Epson;
  WebDocument document;
  std::string error;
  PdfPages pages([&](std::string_view made) {
    document.bytes.insert(document.bytes.end(), made.begin(), made.end());
    return true;
  });
  if (PrintSpoolToPdf(bytes, kind, pages, error).stopped) {
    return Refusal("The printout cannot be made: " + error + ".");
  }
  return document;
}

}  // namespace

WebDocumentMaker PrintoutMaker(const std::string& spool) {
  const long long start = RegularSize(spool);
  return [spool, start] { return MakePrintout(spool, start); };
}

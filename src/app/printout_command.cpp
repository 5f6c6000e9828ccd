// orbiplot printout SPOOL OUT.pdf|OUT.png [--printer-type I|E]: a printer spool file as the
// pages it prints.
#include <cctype>
#include <iostream>

#include "app/file_commands.h"
#include "app/read_file.h"
#include "convert/printout.h"
#include "hosts/output_file.h"
#include "hosts/png_writer.h"

namespace {

// 256 MiB, or 268,435,456 bytes. The spool is held whole in memory, and a longer one is refused,
// not cut, since the read leaves `keepStart` false.
constexpr std::size_t MaxSpoolBytes = std::size_t{256} << 20;

// Through unsigned char, because std::tolower is undefined for the negative values a plain char
// may hold.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only `text` is lowered, so `end` must be given in lower case: "A.PDF" matches ".pdf". The strict
// comparison turns down a name that is nothing but the ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && Lower(text.substr(text.size() - end.size())) == end;
}

int Usage(const std::string& why) {
  return RefuseCommand(Command::Printout, why);
}

// The kind of printer the spool was made for, as its line-spacing commands tell; Epson, with
// a warning, where they do not tell it plainly.
PrinterKind SpoolPrinterKind(const std::vector<std::uint8_t>& spool, const std::string& path) {
  const char* doubt = nullptr;
  switch (FindSpacingKind(spool)) {
    case SpacingFound::Ibm:
      return PrinterKind::Ibm;
    case SpacingFound::Epson:
      return PrinterKind::Epson;
    case SpacingFound::None:
      doubt = "no line-spacing command found";
      break;
    case SpacingFound::Both:
      doubt = "both IBM and Epson spacing found";
      break;
  }
  std::cerr << "orbiplot: " << path << ": " << doubt << "; printing as Epson\n";
  return PrinterKind::Epson;
}

// Prints the spool into one PDF file, or OUT.png as OUT-1.png, OUT-2.png, ...; the file that
// could not be written and why in `error`.
PrintoutResult PrintPages(const std::vector<std::uint8_t>& spool, PrinterKind kind,
                          const std::string& output, bool pdf, std::string& error) {
  if (pdf) {
    PrintoutResult result;
    OutputFile out;
    if (!out.Open(output, error)) {
      error = output + ": " + error;
      result.stopped = true;
      return result;
    }
    // Takes `out` by reference, so `out` has to be declared first and outlive it.
    PdfPages pages([&](std::string_view bytes) { return out.Write(bytes); });
    result = PrintSpoolToPdf(spool, kind, pages, error);
    // A page the disk would not take says why in the system's words.
    if (result.stopped && !out.WriteFailure().empty()) error = out.WriteFailure();
    // Committed only once every page has gone through; a failed commit counts as a stopped
    // printout, so that the caller reports it.
    if (!result.stopped && !out.Commit(error)) result.stopped = true;
    if (result.stopped) error = output + ": " + error;
    return result;
  }
  // Both accepted endings have four characters, and the caller has checked them, so neither substr
  // can run out of range. "scan.PNG" splits into "scan" and ".PNG", and page 2 becomes
  // "scan-2.PNG".
  const std::string stem = output.substr(0, output.size() - 4);
  const std::string extension = output.substr(output.size() - 4);
  return PrintSpool(spool, kind, [&](int number, const PageInk& ink) {
    const std::string page = stem + "-" + std::to_string(number) + extension;
    const std::vector<std::uint8_t> png =
        EncodeGreyPng(GreyPage(ink), PageWidthPixels, PageHeightPixels);
    if (WriteOutputFile(page, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                        error)) {
      return true;
    }
    // Names the page, not OUT.png, as the file that failed. Pages written before it are left in
    // place.
    error = page + ": " + error;
    return false;
  });
}

}  // namespace

// Returns 2 for a bad command line, 1 when the spool cannot be read or an output cannot be
// written, and 0 otherwise; warnings leave the status alone. `parsed` must hold both names, as
// they are indexed here without a check.
int PrintoutCommand(const ParsedArgs& parsed) {
  PrinterKind kind = PrinterKind::Epson;
  const std::optional<std::string> typeGiven = parsed.Value("--printer-type");
  if (typeGiven) {
    const std::string type = Lower(*typeGiven);
    if (type == "i") {
      kind = PrinterKind::Ibm;
    } else if (type != "e") {
      return Usage("--printer-type is I (IBM graphics printer) or E (Epson)");
    }
  }
  const std::string& spoolPath = parsed.names[0];
  const std::string& output = parsed.names[1];
  const bool pdf = EndsWith(output, ".pdf");
  // Checked before the spool is read, so a wrong name costs no reading and creates no file.
  if (!pdf && !EndsWith(output, ".png")) return Usage("the file to write ends in .pdf or .png");

  std::vector<std::uint8_t> spool;
  if (const FileRead read = ReadWholeFile(spoolPath, spool, MaxSpoolBytes);
      read.fault != FileRead::Fault::None) {
    std::cerr << "orbiplot printout: " << ReadRefusal(read, spoolPath, MaxSpoolBytes) << '\n';
    return 1;
  }
  // Has to follow the read, as the guess needs the spool's bytes. A type given on the command line
  // skips both the guess and its warning.
  if (!typeGiven) kind = SpoolPrinterKind(spool, spoolPath);
  std::string error;
  const PrintoutResult result = PrintPages(spool, kind, output, pdf, error);
  for (const std::string& warning : result.warnings) {
    std::cerr << "orbiplot printout: " << spoolPath << ": " << warning << '\n';
  }
  if (result.stopped) {
    std::cerr << "orbiplot printout: cannot write " << error << '\n';
    return 1;
  }
  return 0;
}

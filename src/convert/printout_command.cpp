/*
 * Turns a spool file into one PDF or a series of PNG pages, from the argument list to the exit
 * status. The arguments are checked before the spool is read, and the printer kind is settled
 * before printing. PrintSpool then pushes each page into a lambda that writes it and leaves any
 * failure reason in the shared error string. Status 2 means wrong usage, 1 a failed read or write.
 */
#include <cctype>
#include <iostream>

#include "convert/command_args.h"
#include "convert/printout.h"
#include "hosts/png_writer.h"

namespace {

constexpr std::size_t MaxSpoolBytes = std::size_t{256} << 20;

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which bytes above 127 become where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// `end` must be given in lower case, as only `text` is lowered. The strict > refuses a name that
// is nothing but the ending: "A.PDF" passes for ".pdf", ".pdf" does not.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && Lower(text.substr(text.size() - end.size())) == end;
}

constexpr const char* UsageLine =
    "usage: orbiplot printout SPOOL OUT.pdf|OUT.png [--printer-type I|E]\n";

int Usage(const std::string& why) {
  std::cerr << "orbiplot printout: " << why << '\n' << UsageLine;
  return 2;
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

}  // namespace

int PrintoutCommand(const std::vector<std::string>& args) {
  const CommandArgs parsed = SplitCommandArgs(args, {"--printer-type"}, {"--help", "-h"});
  if (!parsed.error.empty()) return Usage(parsed.error);
  if (parsed.flags.count("--help") || parsed.flags.count("-h")) {
    std::cout << UsageLine;
    return 0;
  }
  if (parsed.names.size() != 2) return Usage("needs the spool file and the file to write");
  PrinterKind kind = PrinterKind::Epson;
  const auto typeGiven = parsed.values.find("--printer-type");
  if (typeGiven != parsed.values.end()) {
    const std::string type = Lower(typeGiven->second);
    if (type == "i") {
      kind = PrinterKind::Ibm;
    } else if (type != "e") {
      return Usage("--printer-type is I (IBM graphics printer) or E (Epson)");
    }
  }
  const std::string& spoolPath = parsed.names[0];
  const std::string& output = parsed.names[1];
  const bool pdf = EndsWith(output, ".pdf");
  if (!pdf && !EndsWith(output, ".png")) return Usage("the file to write ends in .pdf or .png");

  std::vector<std::uint8_t> spool;
  std::string error;
  if (!ReadWholeFile(spoolPath, spool, error, MaxSpoolBytes)) {
    std::cerr << "orbiplot printout: " << error << '\n';
    return 1;
  }
  // An explicit --printer-type wins, and the spool is then not examined, so no doubt is reported.
  if (typeGiven == parsed.values.end()) kind = SpoolPrinterKind(spool, spoolPath);

  PrintoutResult result;
  if (pdf) {
    PdfPages pages(output);
    result =
        PrintSpool(spool, kind, [&](int, const PageInk& ink) { return pages.AddPage(ink, error); });
    // Finish is skipped after a refused page, so `error` keeps that page's reason. Its own failure
    // is recorded as stopped, to share the error exit below.
    if (!result.stopped && !pages.Finish(error)) result.stopped = true;
  } else {
    // OUT.png becomes OUT-1.png, OUT-2.png, ...
    const std::string stem = output.substr(0, output.size() - 4);
    // Cut from the name as typed, so its case is kept: page 2 of "Out.PNG" goes to "Out-2.PNG".
    const std::string extension = output.substr(output.size() - 4);
    result = PrintSpool(spool, kind, [&](int number, const PageInk& ink) {
      return WriteFileBytes(stem + "-" + std::to_string(number) + extension,
                            EncodeGreyPng(GreyPage(ink), PageWidthPixels, PageHeightPixels), error);
    });
  }
  // Warnings are shown even when the printout stopped, and alone they leave the status at 0.
  for (const std::string& warning : result.warnings) {
    std::cerr << "orbiplot printout: " << spoolPath << ": " << warning << '\n';
  }
  if (result.stopped) {
    std::cerr << "orbiplot printout: cannot write " << error << '\n';
    return 1;
  }
  return 0;
}

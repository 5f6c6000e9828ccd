// orbiplot printout: printer spools played onto letter pages. The spools of whole screen
// prints come from the real program (a saved plot loaded and printed with F4); the
// commands one at a time come from small hand-made spools.
#include "convert/printout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "convert_test_support.h"

namespace {

using namespace convert_test;
using Bytes = std::vector<std::uint8_t>;
using Memory = std::array<std::uint8_t, 16384>;

constexpr std::uint8_t Esc = 27;

struct Printed {
  std::vector<PageInk> pages;
  PrintoutResult result;
};

Printed Print(const Bytes& spool, PrinterKind kind = PrinterKind::Epson) {
  Printed printed;
  printed.result = PrintSpool(spool, kind, [&](int number, const PageInk& ink) {
    EXPECT_EQ(number, static_cast<int>(printed.pages.size()) + 1);
    printed.pages.push_back(ink);
    return true;
  });
  return printed;
}

// A rectangle of page pixels: columns x0 .. x1 - 1, rows y0 .. y1 - 1.
struct Box {
  int x0, y0, x1, y1;
  int Area() const { return (x1 - x0) * (y1 - y0); }
};

bool Inked(const PageInk& page, int x, int y) {
  return page.At(x, y);
}

int InkCount(const PageInk& page) {
  int count = 0;
  for (int y = 0; y < PageHeightPixels; ++y) {
    if (const std::uint8_t* row = page.Row(y))
      count += static_cast<int>(
          std::count_if(row, row + PageWidthPixels, [](std::uint8_t v) { return v != 0; }));
  }
  return count;
}

// True when the page's ink is exactly the union of the boxes (which must not overlap).
::testing::AssertionResult InkIsExactly(const PageInk& page, const std::vector<Box>& boxes) {
  int area = 0;
  for (const Box& box : boxes) {
    area += box.Area();
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x)
        if (!Inked(page, x, y))
          return ::testing::AssertionFailure() << "no ink at " << x << "," << y;
  }
  const int count = InkCount(page);
  if (count != area)
    return ::testing::AssertionFailure() << count << " inked pixels, expected " << area;
  return ::testing::AssertionSuccess();
}

// Page pixels are 1/360 inch. A bit-image column is 1/60 inch (6 pixels) from the print
// line's start a quarter inch (90 pixels) in; a pin is 1/72 inch (5 pixels) high.
Box DotBox(int column, int topPixel) {
  return Box{90 + 6 * column, topPixel, 96 + 6 * column, topPixel + 5};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Repeat(std::uint8_t byte, int count) {
  return Bytes(static_cast<std::size_t>(count), byte);
}

Bytes BitImage(const Bytes& columns) {
  Bytes command(4 + columns.size(), 0);
  command[0] = Esc;
  command[1] = 'K';
  command[2] = static_cast<std::uint8_t>(columns.size() & 0xFF);
  command[3] = static_cast<std::uint8_t>(columns.size() >> 8);
  std::copy(columns.begin(), columns.end(), command.begin() + 4);
  return command;
}

// ---- Screen prints made by the program ----

// Loads the saved plot into the real program, hides the key row and prints with F4 on a
// printer of the kind given; the spool it wrote.
Bytes PrintedByTheProgram(const Memory& screen, char printerType) {
  TempFolder temp;
  fs::create_directories(temp / "drive");
  WriteBytes(temp / "drive" / "SHOT.PLT", ScreenImageFile(screen));
  WriteText(temp / "keys", std::string("a<Enter>") + printerType + "<Enter><F3><Enter><F7><F4>");
  const RunResult run =
      RunOrbiplot({Orbiplot().string(), "--host", "headless", "--keys", "keys", "--drive",
                   "A=drive", "--printer", "printer.prn", "--dump-dir", "dumps"},
                  temp.path());
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadBytes(temp / "printer.prn");
}

// The program's printout: 1/9 inch (ESC "3" 24 and a line end), then 1 inch of feed
// (9 lines of 8/72), then 80 strips of 8/72 inch, then 1 inch again: 11 inches, one page.
// Strip s has its top pin 1/9 + 1 + s/9 inch down, that is 400 + 40 s pixels; after the
// margin of six blanks (36 columns) each screen row is two columns, the bottom row first.
TEST(ConvertPrintoutProgram, BlankScreenIsOneBlankPage) {
  for (char type : {'E', 'I'}) {
    const Bytes spool = PrintedByTheProgram(Memory{}, type);
    ASSERT_EQ(spool.size(), type == 'E' ? 33087u : 33091u);
    const Printed printed = Print(spool, type == 'E' ? PrinterKind::Epson : PrinterKind::Ibm);
    ASSERT_EQ(printed.pages.size(), 1u) << type;
    EXPECT_EQ(InkCount(printed.pages[0]), 0) << type;
    EXPECT_TRUE(printed.result.warnings.empty()) << type << ": " << printed.result.warnings[0];
  }
}

TEST(ConvertPrintoutProgram, OnePixelLandsWhereTheStripsPutIt) {
  struct Case {
    int x, y;
    char type;
    Box first;  // the pixel's two dot columns
  };
  const Case cases[] = {
      // Screen (0, 0): strip 0, top pin, the last two of the 400 columns.
      {0, 0, 'E', {90 + 6 * 434, 400, 90 + 6 * 436, 405}},
      {0, 0, 'I', {90 + 6 * 434, 400, 90 + 6 * 436, 405}},
      // Screen (639, 199): strip 79, bottom pin (21/216 inch below the top one), the first
      // two columns after the margin.
      {639, 199, 'E', {90 + 6 * 36, 400 + 40 * 79 + 35, 90 + 6 * 38, 400 + 40 * 79 + 40}},
      // Screen (9, 100): strip 1, pin 1, columns 36 + 2 * (199 - 100).
      {9, 100, 'I', {90 + 6 * 234, 440 + 5, 90 + 6 * 236, 440 + 10}},
  };
  for (const Case& c : cases) {
    Memory screen{};
    Light(screen, c.x, c.y);
    const Printed printed = Print(PrintedByTheProgram(screen, c.type),
                                  c.type == 'E' ? PrinterKind::Epson : PrinterKind::Ibm);
    ASSERT_EQ(printed.pages.size(), 1u);
    EXPECT_TRUE(InkIsExactly(printed.pages[0], {c.first})) << c.x << "," << c.y << " " << c.type;
  }
}

// The command writes the same page as a PNG file, and as a one-page PDF.
TEST(ConvertPrintoutProgram, CommandWritesPngPagesAndPdf) {
  Memory screen{};
  Light(screen, 0, 0);
  TempFolder temp;
  WriteBytes(temp / "printer.prn", PrintedByTheProgram(screen, 'E'));
  const RunResult png =
      RunOrbiplot({Orbiplot().string(), "printout", "printer.prn", "page.png"}, temp.path());
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(png.err, "");
  EXPECT_FALSE(fs::exists(temp / "page-2.png"));
  const std::optional<Png> page = ReadPng(temp / "page-1.png");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->width, 3060);   // 8.5 inches
  ASSERT_EQ(page->height, 3960);  // 11 inches
  int ink = 0;
  for (int y = 0; y < page->height; ++y) {
    for (int x = 0; x < page->width; ++x) {
      const bool inked = page->At(x, y) == 0;
      ink += inked;
      if (inked) {
        EXPECT_TRUE(x >= 2694 && x < 2706 && y >= 400 && y < 405) << x << "," << y;
      } else {
        ASSERT_EQ(page->At(x, y), 255);
      }
    }
  }
  EXPECT_EQ(ink, 12 * 5);

  const RunResult pdf = RunOrbiplot(
      {Orbiplot().string(), "printout", "--printer-type=e", "printer.prn", "out.PDF"}, temp.path());
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  const std::string text = ReadText(temp / "out.PDF");
  EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
  EXPECT_NE(text.find("/Count 1"), std::string::npos);
  EXPECT_NE(text.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
}

// Each page of the PDF, rendered at 360 dots an inch by an independent renderer, is the
// PNG page of the same spool, pixel for pixel.
TEST(ConvertPrintoutProgram, PdfPagesAreThePngPages) {
  const std::string renderer = FindProgram("gs");
  if (renderer.empty()) GTEST_SKIP() << "ghostscript is not installed";
  Memory screen{};
  for (int x = 0; x < 640; ++x) Light(screen, x, (x * 7) % 200);
  TempFolder temp;
  Bytes spool = PrintedByTheProgram(screen, 'E');
  const Bytes text = {'P', 'a', 'g', 'e', ' ', '2', 13, 10};
  spool.insert(spool.end(), text.begin(), text.end());
  WriteBytes(temp / "printer.prn", spool);
  for (const char* out : {"pages.pdf", "pages.png"}) {
    const RunResult run =
        RunOrbiplot({Orbiplot().string(), "printout", "printer.prn", out}, temp.path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const RunResult render =
      RunOrbiplot({renderer, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw", "-r360",
                   "-dGraphicsAlphaBits=1", "-sOutputFile=rendered-%d.pgm", "pages.pdf"},
                  temp.path());
  ASSERT_EQ(render.status, 0) << render.err;
  EXPECT_FALSE(fs::exists(temp / "rendered-3.pgm"));
  for (int n = 1; n <= 2; ++n) {
    const std::optional<Png> rendered = ReadPgm(temp / ("rendered-" + std::to_string(n) + ".pgm"));
    const std::optional<Png> page = ReadPng(temp / ("pages-" + std::to_string(n) + ".png"));
    ASSERT_TRUE(rendered && page) << n;
    ASSERT_EQ(rendered->width, page->width);
    ASSERT_EQ(rendered->height, page->height);
    int differ = 0, ink = 0;
    for (std::size_t i = 0; i < page->grey.size(); ++i) {
      ink += page->grey[i] == 0;
      differ += (page->grey[i] == 0) != (rendered->grey[i] < 128);
    }
    EXPECT_EQ(differ, 0) << "page " << n;
    EXPECT_GT(ink, 0) << "page " << n;
  }
}

// Without --printer-type the spool's own spacing commands name the printer: the IBM and the
// Epson prints of the program give the pages they give when the type is told, with no
// warning; a spool that tells nothing, or tells both, is printed as Epson with a warning.
TEST(ConvertPrintoutProgram, ThePrinterTypeComesFromTheSpool) {
  Memory screen{};
  for (int x = 0; x < 640; ++x) Light(screen, x, (x * 3) % 200);
  TempFolder temp;
  const Bytes ibm = PrintedByTheProgram(screen, 'I');
  const Bytes epson = PrintedByTheProgram(screen, 'E');
  WriteBytes(temp / "ibm.prn", ibm);
  WriteBytes(temp / "epson.prn", epson);
  WriteBytes(temp / "both.prn", Concat({epson, ibm}));
  WriteBytes(temp / "none.prn", Concat({{'x', 13, 10}, BitImage({0x80})}));
  const auto pages = [&](const std::string& spool, const std::string& type) {
    std::vector<std::string> args = {Orbiplot().string(), "printout", spool, "page.png"};
    if (!type.empty()) args.push_back("--printer-type=" + type);
    const RunResult run = RunOrbiplot(args, temp.path());
    EXPECT_EQ(run.status, 0) << spool << " " << type << ": " << run.err;
    std::vector<Bytes> files;
    for (int n = 1; fs::exists(temp / ("page-" + std::to_string(n) + ".png")); ++n) {
      const fs::path page = temp / ("page-" + std::to_string(n) + ".png");
      files.push_back(ReadBytes(page));
      fs::remove(page);
    }
    return std::pair{files, run.err};
  };
  struct Case {
    const char* spool;
    const char* same;  // the type it must be printed as
    const char* warning;
  };
  const Case cases[] = {
      {"ibm.prn", "I", ""},
      {"epson.prn", "E", ""},
      {"both.prn", "E", "both IBM and Epson spacing found"},
      {"none.prn", "E", "no line-spacing command found"},
  };
  for (const Case& c : cases) {
    const auto [told, toldErr] = pages(c.spool, c.same);
    const auto [found, foundErr] = pages(c.spool, "");
    ASSERT_FALSE(told.empty()) << c.spool;
    EXPECT_TRUE(found == told) << c.spool << " is not printed as " << c.same;
    EXPECT_EQ(toldErr, "") << c.spool << ": a told type is taken as it is";
    const std::string warning = *c.warning ? "orbiplot: " + std::string(c.spool) + ": " +
                                                 c.warning + "; printing as Epson\n"
                                           : "";
    EXPECT_EQ(foundErr, warning) << c.spool;
  }
  // Told wrongly, the IBM print is another set of pages: the type matters.
  EXPECT_FALSE(pages("ibm.prn", "E").first == pages("ibm.prn", "I").first);
}

// Only the commands count: spacing bytes inside a bit image or as another command's number
// are no spacing command, and one cut off before its number tells nothing.
TEST(ConvertPrintoutCommands, SpacingKindFromTheCommandsOnly) {
  struct Case {
    Bytes spool;
    SpacingFound found;
  };
  const Case cases[] = {
      {{}, SpacingFound::None},
      {{Esc, 'A', 8, Esc, '2'}, SpacingFound::Ibm},
      {{Esc, 'A', 8, 13, 10}, SpacingFound::Epson},
      {{Esc, 'A', 8}, SpacingFound::Epson},
      {{Esc, 'A', 8, Esc, '2', Esc, 'A', 12}, SpacingFound::Both},
      {{Esc, 'A'}, SpacingFound::None},
      {{Esc, 'A', Esc, '2'}, SpacingFound::Epson},  // ESC is the number; "2" is text
      {BitImage({Esc, 'A', 8, Esc, '2'}), SpacingFound::None},
      {Concat({BitImage({Esc, 'A', 8}), {Esc, 'A', 8, Esc, '2'}}), SpacingFound::Ibm},
      {{Esc, '3', Esc, 'A', 8}, SpacingFound::None},
      {{Esc, 'K', 200}, SpacingFound::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindSpacingKind(c.spool), c.found) << ::testing::PrintToString(c.spool);
  }
}

// ---- The commands one at a time ----

// Where the top pin of a single dot lands, for spools that end in a one-column image of
// the top pin alone, on each kind of printer.
TEST(ConvertPrintoutCommands, LineSpacingAndHeadPosition) {
  const Bytes dot = BitImage({0x80});
  struct Case {
    const char* what;
    Bytes spool;
    int column;
    int epsonTop;  // pixels: 1/216 inch is 5/3 pixel
    int ibmTop;
  };
  const Case cases[] = {
      {"no feed", dot, 0, 0, 0},
      {"default 1/6 inch", Concat({{10, 10}, dot}), 0, 120, 120},
      {"ESC 3 n is n/216", Concat({{Esc, '3', 30, 10, 10}, dot}), 0, 100, 100},
      {"ESC A n is n/72 at once on Epson, stored on IBM", Concat({{Esc, 'A', 24, 10}, dot}), 0, 120,
       60},
      {"ESC 2 starts the stored spacing on IBM, 1/6 on Epson",
       Concat({{Esc, 'A', 24, Esc, '2', 10}, dot}), 0, 60, 120},
      {"ESC 0 and ESC 1", Concat({{Esc, '0', 10, Esc, '1', 10}, dot}), 0, 80, 80},
      {"line feed keeps the column", Concat({{Esc, 'K', 2, 0, 0, 0, 10}, dot}), 2, 60, 60},
      {"carriage return goes back", Concat({BitImage({0, 0, 0}), {13}, dot}), 0, 0, 0},
      {"blanks are 1/10 inch", Concat({{' ', ' ', ' '}, dot}), 18, 0, 0},
      {"form feed starts the next page", Concat({{10, 12}, dot}), 0, 3960, 3960},
  };
  for (const Case& c : cases) {
    for (PrinterKind kind : {PrinterKind::Epson, PrinterKind::Ibm}) {
      const Printed printed = Print(c.spool, kind);
      const int top = kind == PrinterKind::Epson ? c.epsonTop : c.ibmTop;
      ASSERT_EQ(printed.pages.size(), static_cast<std::size_t>(top / 3960 + 1)) << c.what;
      EXPECT_TRUE(InkIsExactly(printed.pages.back(), {DotBox(c.column, top % 3960)}))
          << c.what << (kind == PrinterKind::Epson ? " (Epson)" : " (IBM)");
      EXPECT_TRUE(printed.result.warnings.empty()) << c.what;
    }
  }
}

TEST(ConvertPrintoutCommands, BitImagePinsAndColumns) {
  // Bit 7 is the top pin, bit 0 the bottom one, 1/72 inch apart; columns follow each other.
  const Printed printed = Print(BitImage({0x81, 0x00, 0x40}));
  ASSERT_EQ(printed.pages.size(), 1u);
  EXPECT_TRUE(InkIsExactly(printed.pages[0], {DotBox(0, 0), DotBox(0, 35), DotBox(2, 5)}));

  // A byte 10 or 13 inside an image is image data, not a line end.
  const Printed data = Print(Concat({BitImage({10, 13}), BitImage({0x80})}));
  EXPECT_TRUE(InkIsExactly(data.pages[0], {DotBox(0, 20), DotBox(0, 30), DotBox(1, 20),
                                           DotBox(1, 25), DotBox(1, 35), DotBox(2, 0)}));
}

TEST(ConvertPrintoutCommands, TextIsDrawnInItsCell) {
  const Printed printed = Print({' ', 'A', 'b'});
  ASSERT_EQ(printed.pages.size(), 1u);
  const PageInk& page = printed.pages[0];
  int inCells = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 126; x < 198; ++x) inCells += Inked(page, x, y);
  EXPECT_GT(inCells, 40);
  EXPECT_EQ(InkCount(page), inCells);  // nothing in the blank's cell, nothing below a line
  bool firstCellInked = false, secondCellInked = false;
  for (int y = 0; y < 40; ++y) {
    for (int x = 126; x < 162; ++x) firstCellInked = firstCellInked || Inked(page, x, y);
    for (int x = 162; x < 198; ++x) secondCellInked = secondCellInked || Inked(page, x, y);
  }
  EXPECT_TRUE(firstCellInked && secondCellInked);
  EXPECT_NE(Print({'A'}).pages[0], Print({'B'}).pages[0]);
}

TEST(ConvertPrintoutCommands, PagesBreakEveryElevenInches) {
  // 2370/216 inch down, two pins above the perforation: pins 0 and 1 end page 1, pins 2 to
  // 7 start page 2.
  const Bytes spool =
      Concat({{Esc, '3', 255}, Repeat(10, 9), {Esc, '3', 75, 10}, BitImage({0xFF})});
  const Printed printed = Print(spool);
  ASSERT_EQ(printed.pages.size(), 2u);
  EXPECT_TRUE(InkIsExactly(printed.pages[0], {DotBox(0, 3950), DotBox(0, 3955)}));
  EXPECT_TRUE(InkIsExactly(printed.pages[1], {Box{90, 0, 96, 30}}));

  // Feeding paper without printing still brings the pages out; a head resting on the top
  // edge of a page has not reached it.
  struct Feed {
    int lines;  // of 1 inch
    std::size_t pages;
  };
  for (const Feed& feed : {Feed{0, 1}, Feed{11, 1}, Feed{12, 2}, Feed{22, 2}, Feed{23, 3}}) {
    const Printed blank = Print(Concat({{Esc, '3', 216}, Repeat(10, feed.lines)}));
    EXPECT_EQ(blank.pages.size(), feed.pages) << feed.lines << " inches";
    for (const PageInk& page : blank.pages) EXPECT_EQ(InkCount(page), 0);
  }
}

TEST(ConvertPrintoutCommands, PrintLineEndsAtEightInches) {
  // 480 columns fit; the 481st and what follows are left out, with one warning.
  Bytes columns(482, 0x80);
  const Printed printed = Print(Concat({BitImage(columns), {'X'}}));
  ASSERT_EQ(printed.pages.size(), 1u);
  EXPECT_TRUE(InkIsExactly(printed.pages[0], {Box{90, 0, 90 + 480 * 6, 5}}));
  ASSERT_EQ(printed.result.warnings.size(), 1u);
  EXPECT_NE(printed.result.warnings[0].find("8-inch"), std::string::npos);

  // A character is printed only where its whole cell fits on the line.
  const Printed fits = Print(Concat({BitImage(Bytes(474, 0)), {'X'}}));
  EXPECT_GT(InkCount(fits.pages[0]), 0);
  EXPECT_TRUE(fits.result.warnings.empty());
  const Printed over = Print(Concat({BitImage(Bytes(475, 0)), {'X'}}));
  EXPECT_EQ(InkCount(over.pages[0]), 0);
  EXPECT_EQ(over.result.warnings.size(), 1u);
}

// ---- Spools that are not what the program sends ----

TEST(ConvertPrintoutDamaged, UnknownBytesWarnOncePerKind) {
  const Bytes spool = Concat({{7, 7, 200, Esc, 'Q', Esc, 'Q', 0, 200, 127}, BitImage({0x80})});
  const Printed printed = Print(spool);
  ASSERT_EQ(printed.pages.size(), 1u);
  // Skipped bytes move nothing: the dot is where it would be without them.
  EXPECT_TRUE(InkIsExactly(printed.pages[0], {DotBox(0, 0)}));
  const std::vector<std::string>& warnings = printed.result.warnings;
  ASSERT_EQ(warnings.size(), 5u);  // 7, 200, ESC "Q", 0, 127
  EXPECT_NE(warnings[0].find("offset 0: byte 7"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("offset 2: byte 200"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[2].find("offset 3: ESC 81 (\"Q\")"), std::string::npos) << warnings[2];
}

TEST(ConvertPrintoutDamaged, TruncatedSequencesAtTheEnd) {
  struct Case {
    const char* what;
    Bytes spool;
    std::vector<Box> ink;
    const char* says;
  };
  const Case cases[] = {
      {"lone ESC", {Esc}, {}, "ESC"},
      {"ESC 3 without n", {Esc, '3'}, {}, "ESC \"3\""},
      {"ESC A without n", {Esc, 'A'}, {}, "ESC \"A\""},
      {"ESC K without its count", {Esc, 'K', 5}, {}, "ESC \"K\""},
      {"image cut short",
       {Esc, 'K', 5, 0, 0x80, 0x01},
       {DotBox(0, 0), DotBox(1, 35)},
       "after 2 of them"},
  };
  for (const Case& c : cases) {
    const Printed printed = Print(c.spool);
    ASSERT_EQ(printed.pages.size(), 1u) << c.what;
    EXPECT_TRUE(InkIsExactly(printed.pages[0], c.ink)) << c.what;
    const std::vector<std::string>& warnings = printed.result.warnings;
    ASSERT_FALSE(warnings.empty()) << c.what;
    EXPECT_NE(warnings.back().find(c.says), std::string::npos) << c.what << ": " << warnings.back();
  }
}

// The program's own printout cut at every few bytes, and random bytes: always pages, never
// a crash, at most one warning of each kind.
TEST(ConvertPrintoutDamaged, CutAndGarbledSpoolsStillPrint) {
  Memory screen{};
  for (int x = 0; x < 640; x += 3) Light(screen, x, x % 200);
  const Bytes full = PrintedByTheProgram(screen, 'E');
  for (std::size_t cut = 0; cut < full.size(); cut += 997) {
    const Bytes part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    std::size_t pages = 0;
    const PrintoutResult result =
        PrintSpool(part, PrinterKind::Epson, [&](int, const PageInk&) { return ++pages, true; });
    EXPECT_EQ(pages, 1u) << cut;
    EXPECT_LE(result.warnings.size(), 1u) << cut;
  }
  std::mt19937 random(20260101);
  for (int round = 0; round < 20; ++round) {
    Bytes garbled(5000);
    for (std::uint8_t& byte : garbled) byte = static_cast<std::uint8_t>(random());
    int pages = 0;
    const PrintoutResult result =
        PrintSpool(garbled, round % 2 ? PrinterKind::Ibm : PrinterKind::Epson,
                   [&](int, const PageInk& ink) { return InkCount(ink) >= 0 && ++pages; });
    EXPECT_EQ(result.pages, pages);
    EXPECT_GE(pages, 1);
    EXPECT_LE(pages, MaxPages);
    std::vector<std::string> sorted = result.warnings;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
}

TEST(ConvertPrintoutDamaged, EndlessFeedStopsAtTheLastPage) {
  // 255/216 inch a line for a million lines would be over a hundred thousand pages.
  const Bytes spool = Concat({{Esc, '3', 255}, Repeat(10, 1'000'000), BitImage({0x80})});
  int pages = 0;
  const PrintoutResult result =
      PrintSpool(spool, PrinterKind::Epson, [&](int, const PageInk&) { return ++pages, true; });
  EXPECT_EQ(pages, MaxPages);
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_NE(result.warnings[0].find("500 pages"), std::string::npos);
}

TEST(ConvertPrintoutDamaged, RefusedPageStopsThePrintout) {
  const Bytes spool = Concat({{12, 12, 12}, BitImage({0x80})});
  int offered = 0;
  const PrintoutResult result =
      PrintSpool(spool, PrinterKind::Epson, [&](int, const PageInk&) { return ++offered < 2; });
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(result.pages, 1);
}

TEST(ConvertPrintoutCommand, ManyPagesAndRefusals) {
  TempFolder temp;
  WriteBytes(temp / "three.prn", Concat({{'1', 12, '2', 12, '3'}}));
  const RunResult run =
      RunOrbiplot({Orbiplot().string(), "printout", "three.prn", "sheet.png"}, temp.path());
  ASSERT_EQ(run.status, 0) << run.err;
  for (int n = 1; n <= 3; ++n) {
    const std::optional<Png> page = ReadPng(temp / ("sheet-" + std::to_string(n) + ".png"));
    ASSERT_TRUE(page) << n;
    int ink = 0;
    for (std::uint8_t v : page->grey) ink += v == 0;
    EXPECT_GT(ink, 0) << n;
  }
  EXPECT_FALSE(fs::exists(temp / "sheet-4.png"));
  const RunResult pdf =
      RunOrbiplot({Orbiplot().string(), "printout", "three.prn", "sheet.pdf"}, temp.path());
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_NE(ReadText(temp / "sheet.pdf").find("/Count 3"), std::string::npos);

  WriteBytes(temp / "bad.prn", {7, 'x'});
  const RunResult warned =
      RunOrbiplot({Orbiplot().string(), "printout", "bad.prn", "bad.pdf"}, temp.path());
  EXPECT_EQ(warned.status, 0);
  EXPECT_NE(warned.err.find("bad.prn: offset 0: byte 7"), std::string::npos) << warned.err;

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"missing.prn", "x.pdf"}, 1, "missing.prn"},
      {{"three.prn", "no-such-folder/x.png"}, 1, "cannot write"},
      {{"three.prn", "no-such-folder/x.pdf"}, 1, "cannot write"},
      {{"three.prn", "x.txt"}, 2, ".pdf or .png"},
      {{"three.prn", "x.pdf", "--printer-type", "N"}, 2, "--printer-type"},
      {{"three.prn"}, 2, "usage"},
      {{"three.prn", "x.pdf", "--printer-type"}, 2, "needs a value"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {Orbiplot().string(), "printout"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult refused = RunOrbiplot(args, temp.path());
    EXPECT_EQ(refused.status, c.status) << c.args[0] << ": " << refused.err;
    EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
  }
  EXPECT_FALSE(fs::exists(temp / "x.pdf"));
}

}  // namespace

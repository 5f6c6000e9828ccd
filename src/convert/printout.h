// Printer spool files turned into printed pages: the bytes a 9-pin dot-matrix printer of
// the IBM graphics or the Epson kind understands from this program (line spacing, bit
// images, carriage return, line feed, text at 10 characters an inch) are played onto
// letter paper, and each finished page is handed on as a 360 dots-per-inch picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class PrinterKind { Ibm, Epson };

// The paper and the print line, in pixels of the page picture (360 an inch).
inline constexpr int PageDpi = 360;
inline constexpr int PageWidthPixels = 3060;   // 8.5 inches
inline constexpr int PageHeightPixels = 3960;  // 11 inches
inline constexpr int LineStartPixel = 90;      // the 8-inch print line, centred on the paper
inline constexpr int LineColumns = 480;        // bit-image columns of the print line (60 an inch)
inline constexpr int ColumnPixels = 6;         // one bit-image column, 1/60 inch
inline constexpr int PinPixels = 5;            // one pin, 1/72 inch
inline constexpr int MaxPages = 500;           // a longer printout is cut off here

// The paper advance, in 1/216 inch: one pin is 3, the page 2376.
inline constexpr int PageLengthUnits = 2376;
inline constexpr int PixelRowOfUnits(long long units) {
  return static_cast<int>(units * 5 / 3);
}

// One page of PageWidthPixels x PageHeightPixels pixels, rows from the top. Only the rows
// that received ink hold bytes (1 where ink is), so a page costs little until it is used.
class PageInk {
 public:
  PageInk() : rows_(PageHeightPixels) {}
  // The row's pixels, or nullptr when the row has no ink.
  const std::uint8_t* Row(int y) const {
    return rows_[Index(y)].empty() ? nullptr : rows_[Index(y)].data();
  }
  bool At(int x, int y) const {
    const std::uint8_t* row = Row(y);
    return row && row[x] != 0;
  }
  // The row's pixels to ink, made blank first when they are new.
  std::uint8_t* InkRow(int y) {
    std::vector<std::uint8_t>& row = rows_[Index(y)];
    if (row.empty()) row.assign(PageWidthPixels, 0);
    return row.data();
  }
  friend bool operator==(const PageInk&, const PageInk&) = default;

 private:
  static std::size_t Index(int y) { return static_cast<std::size_t>(y); }
  std::vector<std::vector<std::uint8_t>> rows_;
};

// Called with each page in order, counted from 1; false stops the printout (the page
// could not be written).
using PageSink = std::function<bool(int number, const PageInk& ink)>;

struct PrintoutResult {
  int pages = 0;                      // pages handed to the sink
  bool stopped = false;               // the sink refused a page
  std::vector<std::string> warnings;  // one per kind of thing skipped, with its offset
};

PrintoutResult PrintSpool(const std::vector<std::uint8_t>& spool, PrinterKind kind,
                          const PageSink& sink);

// What the spool's own line-spacing commands say of the printer it was made for: the IBM
// kind sends ESC "A" n followed at once by ESC "2", the Epson kind ESC "A" n alone.
enum class SpacingFound { None, Ibm, Epson, Both };
SpacingFound FindSpacingKind(const std::vector<std::uint8_t>& spool);

// The pages as 8-bit grey pictures (paper 255, ink 0).
std::vector<std::uint8_t> GreyPage(const PageInk& ink);

// Writes the pages as one PDF file of letter pages, its bytes handed to `write` as they are
// made (false from it: the file cannot be written). False with the reason in `error`.
class PdfPages {
 public:
  using Writer = std::function<bool(std::string_view bytes)>;
  explicit PdfPages(Writer write);
  ~PdfPages();
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;
  bool AddPage(const PageInk& ink, std::string& error);
  bool Finish(std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Prints the spool's pages into `pages` and finishes the PDF; `stopped` with the reason in
// `error` when a page could not be written.
PrintoutResult PrintSpoolToPdf(const std::vector<std::uint8_t>& spool, PrinterKind kind,
                               PdfPages& pages, std::string& error);

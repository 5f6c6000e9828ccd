// The PC's picture as a person sees it: the 640 x 200 pixels with the text cursor, and
// their scaling into a window or a terminal's cell area: nearest neighbour where it is
// enlarged, a shown pixel lit when any pixel it stands for is lit where it is shrunk. A
// picture shrunk to cells 5 to 7 pixels wide shows the characters the program printed in
// the small sets drawn for those cells instead, so that its text stays legible.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/console.h"

struct ViewRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// 640 x 200 bytes, lit 255, as the adapter shows the screen: the display memory in
// graphics mode; in text mode the cells drawn with the font and, when it is visible, the
// cursor lit over its cell from its start scan line to its end line (wrapping round the
// cell's foot when the start lies below the end).
std::vector<std::uint8_t> ShownPicture(const ConsoleState& console);

// The characters a person reads on the screen, cell by cell (row by row, 80 to a row): in
// text mode every cell's but the visible cursor's, which the cursor's lines cover; in
// graphics mode those the program put there (the shadow). A blank (0 or 32) for a cell
// without one.
using ShownText = std::array<std::uint8_t, TextRows * TextColumns>;
ShownText ShownCharacters(const ConsoleState& console);

// Where the picture lies in a window of width x height pixels, centred. Normally the shape
// of the PC's 4:3 monitor (each pixel 2.4 times as tall as wide), as large as fits; with
// `integerScale` the largest whole multiple k that fits (each pixel k x 2k), at least k = 1
// even where that stands beyond a smaller window.
ViewRect FitPicture(int width, int height, bool integerScale);

// The source pixel, of `sourceSize`, that destination pixel d, of `destSize`, shows: the
// one under the destination pixel's centre.
inline int SourcePixel(int d, int destSize, int sourceSize) {
  return static_cast<int>((static_cast<long long>(2 * d + 1) * sourceSize) / (2LL * destSize));
}

// The source pixels, first to last, that shown pixel d of `destSize` stands for: enlarged
// (or kept at its size), the one pixel under its centre; shrunk, every source pixel whose
// centre lies within it, so that each source pixel is shown by exactly one shown pixel and
// a line one pixel wide never falls apart.
struct SourceSpan {
  int first = 0;
  int last = -1;
  friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};
SourceSpan SourcePixels(int d, int destSize, int sourceSize);

// The shown pixels of each text column (or row): the first of them, counted from the
// view's edge, and how many; a shown pixel belongs to the cell of the source pixel under
// its centre.
struct CellSpan {
  int first = 0;
  int count = 0;
};
std::array<CellSpan, TextColumns> ShownColumns(int viewWidth);
std::array<CellSpan, TextRows> ShownRows(int viewHeight);

// Fills a width x height frame of 32-bit pixels, `pitch` pixels a row: the picture scaled
// into `view` (each shown pixel lit when any of its source pixels is), lit pixels `lit`,
// the rest of the frame `dark`; where the cells are shown 5 to 7 pixels wide and at least
// 8 tall, each of `text`'s characters 33-126 drawn from the small set of its cell's width.
void ScalePicture(const std::vector<std::uint8_t>& picture, const ShownText& text,
                  const ViewRect& view, std::uint32_t* frame, int width, int height, int pitch,
                  std::uint32_t lit, std::uint32_t dark);

// The picture, with its text, scaled to fill width x height grey pixels, lit 255.
std::vector<std::uint8_t> ScaleGrey(const std::vector<std::uint8_t>& picture, const ShownText& text,
                                    int width, int height);

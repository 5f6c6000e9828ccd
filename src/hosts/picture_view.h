// The PC's picture as a person sees it: the 640 x 200 pixels with the text cursor, and
// their scaling into a window or a terminal's cell area: nearest neighbour where it is
// enlarged, a shown pixel lit when any pixel it stands for is lit where it is shrunk.
#pragma once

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

// Fills a width x height frame of 32-bit pixels, `pitch` pixels a row: the picture scaled
// into `view` (each shown pixel lit when any of its source pixels is), lit pixels `lit`,
// the rest of the frame `dark`.
void ScalePicture(const std::vector<std::uint8_t>& picture, const ViewRect& view,
                  std::uint32_t* frame, int width, int height, int pitch, std::uint32_t lit,
                  std::uint32_t dark);

// The picture scaled to fill width x height grey pixels, lit 255.
std::vector<std::uint8_t> ScaleGrey(const std::vector<std::uint8_t>& picture, int width,
                                    int height);

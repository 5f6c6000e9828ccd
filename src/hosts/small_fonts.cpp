/*
 * Picks the drawing by width and moves it right inside a wider cell.
 */
#include "hosts/small_fonts.h"

std::optional<SmallGlyphRows> SmallGlyph(int width, int code) {
  if (code < 32 || code > 126 || width < NarrowestSmallCell || width > WidestSmallCell) {
    return std::nullopt;
  }
  const SmallFont& font = SmallFonts[width == 5 ? 0 : 1];
  SmallGlyphRows rows = font.glyphs[static_cast<std::size_t>(code - 32)];
  if (width > font.width) {
    // Bit 7 is leftmost: 7 - 6 = 1 shifts one column.
    for (std::uint8_t& row : rows) row = static_cast<std::uint8_t>(row >> (width - font.width));
  }
  return rows;
}

// The PC's printable characters drawn anew for text cells shown narrower than the PC's 8
// pixels, where shrinking the 8 x 8 glyphs would melt them ("100.1" reading "108.1", X
// like K): a set 5 pixels wide and one 6 pixels wide, kept as text art like the PC's own
// (src/hosts/font5x8.txt, font6x8.txt) and generated into the table at build time. A cell
// shown 7 pixels wide takes the 6-pixel drawing with a column of space on either side:
// where a window's cells are 6 and 7 pixels wide side by side, a word keeps one look.
// Each glyph has the PC's 8 scan lines; a taller cell shows each line as the rest of the
// picture shows it, enlarged by nearest neighbour, so that cells 8 to 16 pixels tall (and
// more) need no drawing of their own, and the text keeps the PC's proportions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

using SmallGlyphRows = std::array<std::uint8_t, 8>;  // from the top, leftmost pixel in bit 7

struct SmallFont {
  int width;
  std::array<SmallGlyphRows, 95> glyphs;  // codes 32-126
};
extern const std::array<SmallFont, 2> SmallFonts;

inline constexpr int NarrowestSmallCell = 5;
inline constexpr int WidestSmallCell = 7;

// The glyph of `code` (32-126) for a cell shown `width` pixels wide (5 to 7); nothing for
// other codes and widths.
std::optional<SmallGlyphRows> SmallGlyph(int width, int code);

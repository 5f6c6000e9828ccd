#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hosts/picture_view.h"
#include "hosts/small_fonts.h"
#include "platform/console.h"

namespace {

// A text screen holding the codes 32-126 in its first cells (row by row), as a person's
// host shows it: the picture drawn with the PC's font, and its characters.
struct TextScreen {
  std::vector<std::uint8_t> picture;
  ShownText text;
};
TextScreen PrintableCharacters() {
  ResetConsole();
  SetTextMode();
  for (int code = 32; code <= 126; ++code) PrintText(std::string(1, static_cast<char>(code)));
  const ConsoleState& console = Console();
  return {ShownPicture(console), ShownCharacters(console)};
}

// The pixels of the cell of the n-th character (from 0) in a picture of cells w x h.
std::string CellPixels(const std::vector<std::uint8_t>& grey, int n, int w, int h) {
  const int row = n / TextColumns;
  const int column = n % TextColumns;
  std::string cell;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t at =
          static_cast<std::size_t>((row * h + y) * TextColumns * w + column * w + x);
      cell += grey[at] != 0 ? '#' : '.';
    }
    cell += '\n';
  }
  return cell;
}

// The small glyph as a cell w x h shows it: each shown row the glyph's row under its
// centre.
std::string Stretched(const SmallGlyphRows& rows, int w, int h) {
  std::string cell;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t bits = rows[static_cast<std::size_t>(SourcePixel(y, h, 8))];
    for (int x = 0; x < w; ++x) cell += (bits & (0x80 >> x)) ? '#' : '.';
    cell += '\n';
  }
  return cell;
}

// In every shown cell size from 5 x 8 to 7 x 16 each printable character is drawn from the
// small set of its width, and no two of the 95 look alike.
TEST(SmallFontsTest, EveryPrintableCharacterDiffersAtEveryCellSize) {
  const TextScreen screen = PrintableCharacters();
  for (int w = NarrowestSmallCell; w <= WidestSmallCell; ++w) {
    for (int h = 8; h <= 16; ++h) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
      const std::vector<std::uint8_t> grey =
          ScaleGrey(screen.picture, screen.text, TextColumns * w, TextRows * h);
      std::map<std::string, int> seen;
      for (int code = 32; code <= 126; ++code) {
        const std::string cell = CellPixels(grey, code - 32, w, h);
        const auto [at, fresh] = seen.emplace(cell, code);
        EXPECT_TRUE(fresh) << "codes " << at->second << " and " << code << " look alike:\n" << cell;
        EXPECT_EQ(cell, Stretched(*SmallGlyph(w, code), w, h)) << "code " << code;
      }
    }
  }
}

// The glyphs keep a column of space at the right (and, 7 wide, at the left too), so that
// letters side by side never touch; the 7-pixel cells take the 6-pixel drawing.
TEST(SmallFontsTest, TheGlyphsKeepTheirSpace) {
  for (int code = 32; code <= 126; ++code) {
    for (int w = NarrowestSmallCell; w <= WidestSmallCell; ++w) {
      const std::optional<SmallGlyphRows> glyph = SmallGlyph(w, code);
      ASSERT_TRUE(glyph) << code;
      for (std::uint8_t row : *glyph) {
        EXPECT_EQ(row & (0xFF >> (w - 1)), 0) << "code " << code << ", " << w << " wide";
        if (w == 7) {
          EXPECT_EQ(row & 0x80, 0) << "code " << code;
        }
      }
      if (w == 7) {
        for (std::size_t r = 0; r < 8; ++r) {
          EXPECT_EQ((*glyph)[r], (*SmallGlyph(6, code))[r] >> 1) << "code " << code;
        }
      }
    }
  }
  EXPECT_FALSE(SmallGlyph(4, 'A'));
  EXPECT_FALSE(SmallGlyph(8, 'A'));
  EXPECT_FALSE(SmallGlyph(6, 31));
  EXPECT_FALSE(SmallGlyph(6, 127));
}

// Cells no narrower than the PC's, narrower than 5 pixels or lower than 8 keep the rule
// for the picture's own pixels: the text changes nothing there.
TEST(SmallFontsTest, OtherCellSizesKeepTheAnyLitRule) {
  const TextScreen screen = PrintableCharacters();
  for (const auto& [width, height] : {std::pair{640, 200}, {1280, 400}, {320, 200}, {480, 150}}) {
    EXPECT_EQ(ScaleGrey(screen.picture, screen.text, width, height),
              ScaleGrey(screen.picture, {}, width, height))
        << width << " x " << height;
  }
}

// In graphics mode the characters are those the program put on the cell grid; in text
// mode every cell's but the visible cursor's, whose lines the picture draws.
TEST(SmallFontsTest, TheCharactersShown) {
  ResetConsole();
  SetTextMode();
  PrintText("AB");
  SetCursor(1, 2, true);
  ShownText text = ShownCharacters(Console());
  EXPECT_EQ(text[0], 'A');
  EXPECT_EQ(text[1], 0);
  SetCursor(1, 2, false);
  EXPECT_EQ(ShownCharacters(Console())[1], 'B');

  SetGraphicsMode();
  DrawLine(0, 0, 639, 199, 1);
  SetCursor(2, 1);
  PrintText("X");
  text = ShownCharacters(Console());
  EXPECT_EQ(text[TextColumns], 'X');
  EXPECT_LE(text[0], ' ');  // a line's cell holds no character
}

// A window whose cells are 6 and 7 pixels wide side by side: each cell's columns follow
// the last, and each character is drawn in the width of its own cell.
TEST(SmallFontsTest, AWindowOfCellsOfTwoWidths) {
  const int width = 500;
  const std::array<CellSpan, TextColumns> columns = ShownColumns(width);
  int next = 0;
  for (const CellSpan& span : columns) {
    EXPECT_EQ(span.first, next);
    EXPECT_TRUE(span.count == 6 || span.count == 7) << span.count;
    next += span.count;
  }
  EXPECT_EQ(next, width);
  const std::array<CellSpan, TextRows> rows = ShownRows(375);
  EXPECT_EQ(rows[0].count, 15);

  const TextScreen screen = PrintableCharacters();
  const ViewRect view{3, 2, width, 375};
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(510) * 380, 7);
  ScalePicture(screen.picture, screen.text, view, frame.data(), 510, 380, 510, 1, 0);
  // 'X' is code 88, the 57th character: row 1, column 57 (from 1).
  const CellSpan& across = columns[56];
  const SmallGlyphRows glyph = *SmallGlyph(across.count, 'X');
  for (int j = 0; j < rows[0].count; ++j) {
    const int line = SourcePixel(j, 375, ScreenHeight);
    for (int i = 0; i < across.count; ++i) {
      const bool lit =
          frame[static_cast<std::size_t>(view.y + j) * 510 + view.x + across.first + i] != 0;
      EXPECT_EQ(lit, (glyph[static_cast<std::size_t>(line)] & (0x80 >> i)) != 0) << j << ", " << i;
    }
  }
}

}  // namespace

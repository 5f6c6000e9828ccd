#include "hosts/picture_view.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "hosts/small_fonts.h"
#include "platform/picture.h"

namespace {

constexpr int CellLines = 8;

// Sets scan line `line` (0 the top) of the text cell at (row, column), counted from 1.
void LightCellLine(std::vector<std::uint8_t>& picture, int row, int column, int line) {
  const int y = (row - 1) * CellLines + line;
  std::uint8_t* start = picture.data() + static_cast<std::size_t>(y) * ScreenWidth +
                        static_cast<std::size_t>((column - 1) * 8);
  std::memset(start, 255, 8);
}

// The source pixels that each of `destSize` shown pixels stands for.
std::vector<SourceSpan> Spans(int destSize, int sourceSize) {
  std::vector<SourceSpan> spans(static_cast<std::size_t>(std::max(destSize, 0)));
  for (int d = 0; d < destSize; ++d)
    spans[static_cast<std::size_t>(d)] = SourcePixels(d, destSize, sourceSize);
  return spans;
}

// The picture scaled into `view` of a width x height frame, one `Pixel` each.
template <typename Pixel>
void Scale(const std::vector<std::uint8_t>& picture, const ViewRect& view, Pixel* frame, int width,
           int height, int pitch, Pixel lit, Pixel dark) {
  // The source columns of every frame column; none outside the picture.
  const std::vector<SourceSpan> viewColumns = Spans(view.width, ScreenWidth);
  std::vector<SourceSpan> columns(static_cast<std::size_t>(std::max(width, 0)), SourceSpan{0, -1});
  for (int x = std::max(view.x, 0); x < std::min(view.x + view.width, width); ++x) {
    columns[static_cast<std::size_t>(x)] = viewColumns[static_cast<std::size_t>(x - view.x)];
  }
  const std::vector<SourceSpan> viewRows = Spans(view.height, ScreenHeight);
  std::vector<std::uint8_t> merged(ScreenWidth);
  SourceSpan lastSource{0, -1};
  const Pixel* lastRow = nullptr;
  for (int y = 0; y < height; ++y) {
    Pixel* row = frame + static_cast<std::ptrdiff_t>(y) * pitch;
    const bool inside = y >= view.y && y < view.y + view.height;
    const SourceSpan source =
        inside ? viewRows[static_cast<std::size_t>(y - view.y)] : SourceSpan{0, -1};
    if (lastRow != nullptr && source == lastSource) {
      // Rows of the same source rows (or the bands above and below) are alike.
      std::copy(lastRow, lastRow + width, row);
      continue;
    }
    if (source.last < source.first) {
      std::fill(row, row + width, dark);
    } else {
      // The source rows a shown row stands for, lit where any of them is.
      const std::uint8_t* pixels =
          picture.data() + static_cast<std::size_t>(source.first) * ScreenWidth;
      if (source.last > source.first) {
        std::copy(pixels, pixels + ScreenWidth, merged.begin());
        for (int r = source.first + 1; r <= source.last; ++r) {
          const std::uint8_t* more = picture.data() + static_cast<std::size_t>(r) * ScreenWidth;
          for (int c = 0; c < ScreenWidth; ++c) merged[static_cast<std::size_t>(c)] |= more[c];
        }
        pixels = merged.data();
      }
      for (int x = 0; x < width; ++x) {
        const SourceSpan c = columns[static_cast<std::size_t>(x)];
        bool any = false;
        for (int s = c.first; s <= c.last && !any; ++s) any = pixels[s] != 0;
        row[x] = any ? lit : dark;
      }
    }
    lastSource = source;
    lastRow = row;
  }
}

// The shown pixels of each of `cells` cells of 8 source pixels, out of `destSize`.
template <std::size_t Cells>
std::array<CellSpan, Cells> CellSpans(int destSize) {
  std::array<CellSpan, Cells> spans{};
  const int sourceSize = static_cast<int>(Cells) * CellLines;
  for (int d = 0; d < destSize; ++d) {
    const std::size_t cell = static_cast<std::size_t>(SourcePixel(d, destSize, sourceSize) / 8);
    if (spans[cell].count == 0) spans[cell].first = d;
    ++spans[cell].count;
  }
  return spans;
}

// The characters of `text` drawn over their cells from the small sets, where the cells are
// shown narrower than 8 pixels and no lower than 8: each shown row is the glyph's row of
// the source row under its centre, as the picture's rows are enlarged.
template <typename Pixel>
void DrawSmallText(const ShownText& text, const ViewRect& view, Pixel* frame, int width, int height,
                   int pitch, Pixel lit, Pixel dark) {
  if (view.width >= ScreenWidth || view.height < ScreenHeight) return;
  const std::array<CellSpan, TextColumns> columns = ShownColumns(view.width);
  const std::array<CellSpan, TextRows> rows = ShownRows(view.height);
  for (int row = 0; row < TextRows; ++row) {
    const CellSpan& down = rows[static_cast<std::size_t>(row)];
    for (int column = 0; column < TextColumns; ++column) {
      const int code = text[static_cast<std::size_t>(row * TextColumns + column)];
      const CellSpan& across = columns[static_cast<std::size_t>(column)];
      const std::optional<SmallGlyphRows> glyph =
          code > ' ' ? SmallGlyph(across.count, code) : std::nullopt;
      if (!glyph) continue;
      for (int j = 0; j < down.count; ++j) {
        const int y = view.y + down.first + j;
        if (y < 0 || y >= height) continue;
        const int line = SourcePixel(down.first + j, view.height, ScreenHeight) - row * CellLines;
        const std::uint8_t bits = (*glyph)[static_cast<std::size_t>(line)];
        Pixel* out = frame + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int i = 0; i < across.count; ++i) {
          const int x = view.x + across.first + i;
          if (x >= 0 && x < width) out[x] = (bits & (0x80 >> i)) ? lit : dark;
        }
      }
    }
  }
}

}  // namespace

std::array<CellSpan, TextColumns> ShownColumns(int viewWidth) {
  return CellSpans<TextColumns>(viewWidth);
}

std::array<CellSpan, TextRows> ShownRows(int viewHeight) {
  return CellSpans<TextRows>(viewHeight);
}

ShownText ShownCharacters(const ConsoleState& console) {
  ShownText text = console.cells;
  const CursorState& cursor = console.cursor;
  if (console.mode == ScreenMode::Text && cursor.visible && cursor.row >= 1 &&
      cursor.row <= TextRows && cursor.column >= 1 && cursor.column <= TextColumns) {
    text[static_cast<std::size_t>((cursor.row - 1) * TextColumns + cursor.column - 1)] = 0;
  }
  return text;
}

SourceSpan SourcePixels(int d, int destSize, int sourceSize) {
  if (destSize >= sourceSize) {
    const int s = SourcePixel(d, destSize, sourceSize);
    return {s, s};
  }
  // The source pixels whose centres lie in shown pixel d: those from the first centre at or
  // after its left edge to the last one before its right edge.
  const auto first = [&](int edge) {
    // The smallest s with (2s + 1) * destSize >= 2 * edge * sourceSize.
    const long long need = 2LL * edge * sourceSize - destSize;
    return static_cast<int>(std::max(0LL, (need + 2LL * destSize - 1) / (2LL * destSize)));
  };
  return {first(d), first(d + 1) - 1};
}

std::vector<std::uint8_t> ShownPicture(const ConsoleState& console) {
  std::vector<std::uint8_t> picture = PixelsOfBits(ScreenBits(console));
  const CursorState& cursor = console.cursor;
  if (console.mode != ScreenMode::Text || !cursor.visible) return picture;
  if (cursor.row < 1 || cursor.row > TextRows || cursor.column < 1 || cursor.column > TextColumns) {
    return picture;
  }
  const int start = std::clamp(cursor.startLine, 0, CellLines - 1);
  const int end = std::clamp(cursor.endLine, 0, CellLines - 1);
  for (int line = 0; line < CellLines; ++line) {
    const bool lit = start <= end ? line >= start && line <= end : line >= start || line <= end;
    if (lit) LightCellLine(picture, cursor.row, cursor.column, line);
  }
  return picture;
}

ViewRect FitPicture(int width, int height, bool integerScale) {
  ViewRect view;
  if (integerScale) {
    const int k = std::max(1, std::min(width / ScreenWidth, height / (2 * ScreenHeight)));
    view.width = k * ScreenWidth;
    view.height = 2 * k * ScreenHeight;
  } else if (static_cast<long long>(width) * 3 <= static_cast<long long>(height) * 4) {
    view.width = width;
    view.height = (3 * width + 2) / 4;  // 3/4 of the width, rounded
  } else {
    view.height = height;
    view.width = (4 * height + 1) / 3;  // 4/3 of the height, rounded
  }
  view.width = std::max(view.width, 1);
  view.height = std::max(view.height, 1);
  if (!integerScale) {
    view.width = std::min(view.width, std::max(width, 1));
    view.height = std::min(view.height, std::max(height, 1));
  }
  view.x = (width - view.width) / 2;
  view.y = (height - view.height) / 2;
  return view;
}

void ScalePicture(const std::vector<std::uint8_t>& picture, const ShownText& text,
                  const ViewRect& view, std::uint32_t* frame, int width, int height, int pitch,
                  std::uint32_t lit, std::uint32_t dark) {
  Scale<std::uint32_t>(picture, view, frame, width, height, pitch, lit, dark);
  DrawSmallText<std::uint32_t>(text, view, frame, width, height, pitch, lit, dark);
}

std::vector<std::uint8_t> ScaleGrey(const std::vector<std::uint8_t>& picture, const ShownText& text,
                                    int width, int height) {
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
  const ViewRect view{0, 0, width, height};
  Scale<std::uint8_t>(picture, view, grey.data(), width, height, width, 255, 0);
  DrawSmallText<std::uint8_t>(text, view, grey.data(), width, height, width, 255, 0);
  return grey;
}

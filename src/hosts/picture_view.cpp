#include "hosts/picture_view.h"

#include <algorithm>
#include <cstring>

#include "hosts/dumps.h"

namespace {

constexpr int kCellLines = 8;

// Sets scan line `line` (0 the top) of the text cell at (row, column), counted from 1.
void LightCellLine(std::vector<std::uint8_t>& picture, int row, int column, int line) {
  const int y = (row - 1) * kCellLines + line;
  std::uint8_t* start = picture.data() + static_cast<std::size_t>(y) * ScreenWidth +
                        static_cast<std::size_t>((column - 1) * 8);
  std::memset(start, 255, 8);
}

// The picture scaled into `view` of a width x height frame, one `Pixel` each.
template <typename Pixel>
void Scale(const std::vector<std::uint8_t>& picture, const ViewRect& view, Pixel* frame, int width,
           int height, int pitch, Pixel lit, Pixel dark) {
  // The source column of every frame column, -1 outside the picture.
  std::vector<int> columns(static_cast<std::size_t>(std::max(width, 0)), -1);
  for (int x = std::max(view.x, 0); x < std::min(view.x + view.width, width); ++x) {
    columns[static_cast<std::size_t>(x)] = SourcePixel(x - view.x, view.width, ScreenWidth);
  }
  int lastSource = -1;
  const Pixel* lastRow = nullptr;
  for (int y = 0; y < height; ++y) {
    Pixel* row = frame + static_cast<std::ptrdiff_t>(y) * pitch;
    const bool inside = y >= view.y && y < view.y + view.height;
    const int source = inside ? SourcePixel(y - view.y, view.height, ScreenHeight) : -1;
    if (lastRow != nullptr && source == lastSource) {
      // Rows of the same source row (or the bands above and below) are alike.
      std::copy(lastRow, lastRow + width, row);
      continue;
    }
    if (source < 0) {
      std::fill(row, row + width, dark);
    } else {
      const std::uint8_t* pixels = picture.data() + static_cast<std::size_t>(source) * ScreenWidth;
      for (int x = 0; x < width; ++x) {
        const int c = columns[static_cast<std::size_t>(x)];
        row[x] = c >= 0 && pixels[c] != 0 ? lit : dark;
      }
    }
    lastSource = source;
    lastRow = row;
  }
}

}  // namespace

std::vector<std::uint8_t> ShownPicture(const ConsoleState& console) {
  std::vector<std::uint8_t> picture = PictureDump(console);
  const CursorState& cursor = console.cursor;
  if (console.mode != ScreenMode::Text || !cursor.visible) return picture;
  if (cursor.row < 1 || cursor.row > TextRows || cursor.column < 1 || cursor.column > TextColumns) {
    return picture;
  }
  const int start = std::clamp(cursor.startLine, 0, kCellLines - 1);
  const int end = std::clamp(cursor.endLine, 0, kCellLines - 1);
  for (int line = 0; line < kCellLines; ++line) {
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

void ScalePicture(const std::vector<std::uint8_t>& picture, const ViewRect& view,
                  std::uint32_t* frame, int width, int height, int pitch, std::uint32_t lit,
                  std::uint32_t dark) {
  Scale<std::uint32_t>(picture, view, frame, width, height, pitch, lit, dark);
}

std::vector<std::uint8_t> ScaleGrey(const std::vector<std::uint8_t>& picture, int width,
                                    int height) {
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
  Scale<std::uint8_t>(picture, ViewRect{0, 0, width, height}, grey.data(), width, height, width,
                      255, 0);
  return grey;
}

// Writes a saved-plot file (a screen image file of the 640 x 200 graphics screen) from a
// small description, for test fixtures. Usage: orbi_mkplt DESCRIPTION OUTPUT
//
// The description has one command a line; blank lines and lines starting with # are
// skipped:
//   pixel X Y            lights one pixel
//   line X1 Y1 X2 Y2     lights a horizontal, vertical or diagonal run of pixels
//   box X1 Y1 X2 Y2      lights every pixel of the rectangle
//   fill X1 Y1 X2 Y2 B   every 8-pixel byte of the rectangle's rows and columns set to B
//                        (X1 and X2 rounded down to whole bytes)
//   byte OFFSET B        one byte of the display memory, also the unused ones
// The file is 253, the segment 47104, the offset 0 and the length 16384 (little-endian),
// the 16384 bytes and the end mark 26.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int Width = 640;
constexpr int Height = 200;
using Image = std::array<std::uint8_t, 16384>;

int Offset(int x, int y) {
  return 8192 * (y % 2) + 80 * (y / 2) + x / 8;
}

bool OnScreen(int x, int y) {
  return x >= 0 && x < Width && y >= 0 && y < Height;
}

void Light(Image& image, int x, int y) {
  if (!OnScreen(x, y)) return;
  image[static_cast<std::size_t>(Offset(x, y))] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

int Sign(int v) {
  return (v > 0) - (v < 0);
}

bool Fail(int lineNumber, const std::string& why) {
  std::cerr << "line " << lineNumber << ": " << why << "\n";
  return false;
}

bool Apply(Image& image, const std::string& text, int lineNumber) {
  std::istringstream in(text);
  std::string command;
  in >> command;
  if (command.empty() || command[0] == '#') return true;
  if (command == "pixel") {
    int x = 0, y = 0;
    if (!(in >> x >> y)) return Fail(lineNumber, "pixel X Y");
    Light(image, x, y);
  } else if (command == "line") {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!(in >> x1 >> y1 >> x2 >> y2)) return Fail(lineNumber, "line X1 Y1 X2 Y2");
    const int dx = Sign(x2 - x1), dy = Sign(y2 - y1);
    if (dx != 0 && dy != 0 && std::abs(x2 - x1) != std::abs(y2 - y1)) {
      return Fail(lineNumber, "only horizontal, vertical and diagonal lines");
    }
    for (int x = x1, y = y1;; x += dx, y += dy) {
      Light(image, x, y);
      if (x == x2 && y == y2) break;
    }
  } else if (command == "box") {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!(in >> x1 >> y1 >> x2 >> y2)) return Fail(lineNumber, "box X1 Y1 X2 Y2");
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) Light(image, x, y);
    }
  } else if (command == "fill") {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, b = 0;
    if (!(in >> x1 >> y1 >> x2 >> y2 >> b)) return Fail(lineNumber, "fill X1 Y1 X2 Y2 B");
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1 / 8 * 8; x <= x2; x += 8) {
        if (OnScreen(x, y))
          image[static_cast<std::size_t>(Offset(x, y))] = static_cast<std::uint8_t>(b);
      }
    }
  } else if (command == "byte") {
    int offset = 0, b = 0;
    if (!(in >> offset >> b) || offset < 0 || offset >= static_cast<int>(image.size())) {
      return Fail(lineNumber, "byte OFFSET B, OFFSET 0..16383");
    }
    image[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(b);
  } else {
    return Fail(lineNumber, "unknown command '" + command + "'");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: orbi_mkplt DESCRIPTION OUTPUT\n";
    return 2;
  }
  std::ifstream description(argv[1]);
  if (!description) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  Image image{};
  std::string line;
  int lineNumber = 0;
  while (std::getline(description, line)) {
    if (!Apply(image, line, ++lineNumber)) return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  const char header[] = {static_cast<char>(253), 0, static_cast<char>(184), 0, 0, 0, 64};
  out.write(header, sizeof header);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  out.put(26);
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}

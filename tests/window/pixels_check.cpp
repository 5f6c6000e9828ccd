// Checks of what the window and terminal hosts show, for the window and terminal tests:
//   pixels_check window SHOT.png DUMP.png [--integer] [--json DUMP.json]
//     the screenshot of the window against the headless dump of the same screen, scaled
//     as the window host scales it (the 4:3 shape, or whole multiples), letterboxed in
//     black; with --json the cell of a visible text cursor is left out (the dump does not
//     draw the cursor, the window does)
//   pixels_check terminal SHOT.png DUMP.png
//     the screenshot of a terminal showing the graphics screen in its own pixels: the
//     picture (the pixels of pure black or white; the terminal's own colours are neither)
//     fills the 80 x 25 cells, and thresholded at 128 it is the dump as the terminal host
//     scales it to that size
//   Both take the dump's text from DUMP.txt beside it: in cells shown 5 to 7 pixels wide
//   the hosts draw those characters from their small sets.
//   pixels_check cells SHOT.png ROW COLUMN ...
//     the cells (counted from 1) of a terminal's screenshot as the checks above find the
//     80 x 25 cell area: prints each cell's pixels, thresholded at 128, as rows of '#' and
//     '.', and fails when two of them are alike
//   pixels_check canvas CANVAS.png DUMP.png LIT [--json DUMP.json]
//     the web host's canvas read back from its page against the dump scaled to the
//     canvas's size as the window host scales it: each pixel exactly grey LIT where the
//     dump is lit (170 for text, 255 for graphics), black elsewhere; with --json the cell
//     of a visible text cursor is left out
//   pixels_check waiting PID READ
//     waits until the process has read READ bytes at least (what it had read before keys
//     were typed, and their bytes) and waits for the next key: every thread asleep and
//     its terminal's input all read, for 300 ms on end; status 1 when that does not come
//     within 60 seconds
//   pixels_check read PID
//     prints the bytes the process has read so far, for `waiting`
//   pixels_check close WINDOW-ID
//     asks the window to close, as its close button does
//   pixels_check unfocus
//     gives the keyboard to the root window, as if another window took it
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/picture_view.h"
#include "platform/cp437.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 200;

struct Grey {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

// A PNG file as grey pixels, or with `rgb` three bytes a pixel.
bool ReadPng(const std::string& path, Grey& image, bool rgb = false) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    std::cerr << path << ": " << png.message << '\n';
    return false;
  }
  png.format = rgb ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    std::cerr << path << ": " << png.message << '\n';
    return false;
  }
  return true;
}

// The number after "key": in a dump's JSON, or -1.
int JsonNumber(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return -1;
  return std::atoi(json.c_str() + at + key.size() + 4);
}

// The characters of the dump DUMP.png, as its DUMP.txt holds them (its 25 rows of 80, in
// UTF-8); none where there is no such file. Without the cell (row, column), when one is
// given: the visible cursor's, which the hosts draw from the picture.
ShownText DumpText(const std::string& png, int cursorRow, int cursorColumn) {
  ShownText text{};
  const std::string stem = png.size() > 4 ? png.substr(0, png.size() - 4) : png;
  std::ifstream file(stem + ".txt");
  std::string line;
  for (int row = 0; row < TextRows && std::getline(file, line); ++row) {
    std::size_t at = 0;
    for (int column = 0; column < TextColumns && at < line.size(); ++column) {
      const long c = DecodeUtf8(line, at);
      const int code = c < 0 ? 0 : UnicodeToCp437(static_cast<char32_t>(c));
      text[static_cast<std::size_t>(row * TextColumns + column)] =
          static_cast<std::uint8_t>(code < 0 ? 0 : code);
    }
  }
  if (cursorRow >= 1 && cursorRow <= TextRows && cursorColumn >= 1 && cursorColumn <= TextColumns) {
    text[static_cast<std::size_t>((cursorRow - 1) * TextColumns + cursorColumn - 1)] = 0;
  }
  return text;
}

// Whether pixel (x, y) of the window shows any pixel of the text cell (row, column).
bool ShowsCell(const ViewRect& view, int x, int y, int row, int column) {
  if (x < view.x || x >= view.x + view.width || y < view.y || y >= view.y + view.height) {
    return false;
  }
  const SourceSpan columns = SourcePixels(x - view.x, view.width, Width);
  const SourceSpan rows = SourcePixels(y - view.y, view.height, Height);
  const int cellX = 8 * (column - 1);
  const int cellY = 8 * (row - 1);
  return columns.last >= cellX && columns.first < cellX + 8 && rows.last >= cellY &&
         rows.first < cellY + 8;
}

// The cell of the text cursor where a dump's JSON shows it on a text screen; row 0 where
// it does not.
void CursorCell(const std::string& path, int& row, int& column) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const std::string json = text.str();
  row = column = 0;
  if (json.find("\"visible\": true") != std::string::npos &&
      json.find("\"mode\": \"text\"") != std::string::npos) {
    row = JsonNumber(json, "row");
    column = JsonNumber(json, "column");
  }
}

int CompareWindow(int argc, char** argv) {
  if (argc < 4) return 2;
  bool integer = false;
  int cursorRow = 0;
  int cursorColumn = 0;
  for (int i = 4; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--integer") {
      integer = true;
    } else if (option == "--json" && i + 1 < argc) {
      CursorCell(argv[++i], cursorRow, cursorColumn);
    } else {
      return 2;
    }
  }
  Grey shot;
  Grey dump;
  if (!ReadPng(argv[2], shot) || !ReadPng(argv[3], dump)) return 2;
  if (dump.width != Width || dump.height != Height) {
    std::cerr << "the dump is not 640 x 200\n";
    return 2;
  }
  // The picture as the window host shows the dump in a window of this size.
  const int W = shot.width;
  const int H = shot.height;
  const ViewRect view = FitPicture(W, H, integer);
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(W) * H);
  ScalePicture(dump.pixels, DumpText(argv[3], cursorRow, cursorColumn), view, frame.data(), W, H, W,
               1, 0);
  long differ = 0;
  std::string first;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (cursorRow > 0 && ShowsCell(view, x, y, cursorRow, cursorColumn)) continue;
      const bool expected = frame[static_cast<std::size_t>(y) * W + x] != 0;
      const bool lit = shot.pixels[static_cast<std::size_t>(y) * W + x] > 64;
      if (lit != expected) {
        if (differ == 0) {
          first =
              "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + (lit ? "lit" : "dark");
        }
        ++differ;
      }
    }
  }
  if (differ == 0) {
    std::cout << "the " << W << " x " << H << " window shows the dump at " << view.x << ", "
              << view.y << ", " << view.width << " x " << view.height << '\n';
    return 0;
  }
  std::cout << differ << " pixels of the " << W << " x " << H
            << " window differ from the dump; the first, " << first << '\n';
  return 1;
}

int CompareCanvas(int argc, char** argv) {
  if (argc != 5 && argc != 7) return 2;
  const int level = std::atoi(argv[4]);
  int cursorRow = 0;
  int cursorColumn = 0;
  if (argc == 7) {
    if (std::string(argv[5]) != "--json") return 2;
    CursorCell(argv[6], cursorRow, cursorColumn);
  }
  Grey canvas;
  Grey dump;
  if (!ReadPng(argv[2], canvas, true) || !ReadPng(argv[3], dump)) return 2;
  if (dump.width != Width || dump.height != Height) {
    std::cerr << "the dump is not 640 x 200\n";
    return 2;
  }
  const int W = canvas.width;
  const int H = canvas.height;
  const ViewRect view{0, 0, W, H};
  const std::vector<std::uint8_t> expected =
      ScaleGrey(dump.pixels, DumpText(argv[3], cursorRow, cursorColumn), W, H);
  long differ = 0;
  std::string first;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (cursorRow > 0 && ShowsCell(view, x, y, cursorRow, cursorColumn)) continue;
      const unsigned char* p = canvas.pixels.data() + 3 * (static_cast<std::size_t>(y) * W + x);
      const int want = expected[static_cast<std::size_t>(y) * W + x] != 0 ? level : 0;
      if (p[0] == want && p[1] == want && p[2] == want) continue;
      if (differ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) +
                ", not grey " + std::to_string(want);
      }
      ++differ;
    }
  }
  if (differ == 0) {
    std::cout << "the " << W << " x " << H << " canvas shows the dump\n";
    return 0;
  }
  std::cout << differ << " pixels of the " << W << " x " << H
            << " canvas differ from the dump; the first, " << first << '\n';
  return 1;
}

// Pure black or white: a pixel of the picture, never of the terminal's own colours.
bool PicturePixel(const Grey& rgb, int x, int y) {
  const unsigned char* p = rgb.pixels.data() + 3 * (static_cast<std::size_t>(y) * rgb.width + x);
  const bool black = p[0] <= 8 && p[1] <= 8 && p[2] <= 8;
  const bool white = p[0] >= 247 && p[1] >= 247 && p[2] >= 247;
  return black || white;
}

// The cell area of a terminal's screenshot: the rectangle the picture's pixels fill, which
// must be 80 x 25 cells. False, with a message, when there is none.
bool FindCellArea(const Grey& shot, int& left, int& top, int& w, int& h) {
  left = shot.width;
  top = shot.height;
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (!PicturePixel(shot, x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) {
    std::cout << "no picture in the screenshot\n";
    return false;
  }
  w = right - left + 1;
  h = bottom - top + 1;
  if (w % 80 != 0 || h % 25 != 0) {
    std::cout << "the picture, " << w << " x " << h << " at " << left << ", " << top
              << ", does not fill 80 x 25 cells\n";
    return false;
  }
  return true;
}

// Whether the shown pixel at (x, y) of the screenshot is lit.
bool ShotLit(const Grey& shot, int x, int y) {
  const unsigned char* p = shot.pixels.data() + 3 * (static_cast<std::size_t>(y) * shot.width + x);
  return (p[0] + p[1] + p[2]) / 3 >= 128;
}

int ShowCells(int argc, char** argv) {
  if (argc < 5 || argc % 2 == 0) return 2;
  Grey shot;
  if (!ReadPng(argv[2], shot, true)) return 2;
  int left = 0;
  int top = 0;
  int w = 0;
  int h = 0;
  if (!FindCellArea(shot, left, top, w, h)) return 1;
  const int cellWidth = w / TextColumns;
  const int cellHeight = h / TextRows;
  std::vector<std::string> cells;
  for (int i = 3; i + 1 < argc; i += 2) {
    const int row = std::atoi(argv[i]);
    const int column = std::atoi(argv[i + 1]);
    if (row < 1 || row > TextRows || column < 1 || column > TextColumns) return 2;
    std::string cell;
    for (int y = 0; y < cellHeight; ++y) {
      for (int x = 0; x < cellWidth; ++x) {
        cell += ShotLit(shot, left + (column - 1) * cellWidth + x, top + (row - 1) * cellHeight + y)
                    ? '#'
                    : '.';
      }
      cell += '\n';
    }
    std::cout << "row " << row << ", column " << column << ":\n" << cell;
    cells.push_back(cell);
  }
  for (std::size_t a = 0; a < cells.size(); ++a) {
    for (std::size_t b = a + 1; b < cells.size(); ++b) {
      if (cells[a] != cells[b]) continue;
      std::cout << "cells " << a + 1 << " and " << b + 1 << " are alike\n";
      return 1;
    }
  }
  return 0;
}

int CompareTerminal(int argc, char** argv) {
  if (argc != 4) return 2;
  Grey shot;
  Grey dump;
  if (!ReadPng(argv[2], shot, true) || !ReadPng(argv[3], dump)) return 2;
  if (dump.width != Width || dump.height != Height) {
    std::cerr << "the dump is not 640 x 200\n";
    return 2;
  }
  int left = 0;
  int top = 0;
  int w = 0;
  int h = 0;
  if (!FindCellArea(shot, left, top, w, h)) return 1;
  const std::vector<std::uint8_t> expected = ScaleGrey(dump.pixels, DumpText(argv[3], 0, 0), w, h);
  long differ = 0;
  std::string first;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool lit = ShotLit(shot, left + x, top + y);
      if (lit == (expected[static_cast<std::size_t>(y) * w + x] != 0)) continue;
      if (differ == 0) {
        first =
            "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + (lit ? "lit" : "dark");
      }
      ++differ;
    }
  }
  std::cout << "cells of " << w / 80 << " x " << h / 25 << " at " << left << ", " << top;
  if (differ == 0) {
    std::cout << ": the picture is the dump\n";
    return 0;
  }
  std::cout << ": " << differ << " pixels differ from the dump; the first, " << first << '\n';
  return 1;
}

// The bytes the process has read, by its own count.
long long BytesRead(const std::string& pid) {
  std::ifstream io("/proc/" + pid + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

// The text of a file under /proc; empty when it cannot be read, as when its process or
// thread has ended.
std::string ReadProcFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

// Every thread of the process asleep, and nothing left unread in its terminal's input.
bool Asleep(const std::string& pid) {
  const std::string tasks = "/proc/" + pid + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return false;
  bool asleep = true;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    // A thread that ended since the folder was read (a worker of the image encoder, say)
    // has no state left to read, and keeps nobody awake.
    const std::string text = ReadProcFile(tasks + "/" + entry->d_name + "/stat");
    if (text.empty()) continue;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'S') {
      asleep = false;
    }
  }
  closedir(dir);
  const int tty = open(("/proc/" + pid + "/fd/0").c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (tty < 0) return false;
  int waiting = 0;
  const bool read = ioctl(tty, FIONREAD, &waiting) == 0 && waiting == 0;
  close(tty);
  return asleep && read;
}

int Waiting(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string pid = argv[2];
  const long long least = std::atoll(argv[3]);
  constexpr int StepMs = 20;
  constexpr int QuietMs = 300;
  int quiet = 0;
  for (int waited = 0; waited < 60000; waited += StepMs) {
    const long long read = BytesRead(pid);
    if (read < 0) {
      std::cout << "process " << pid << " is gone\n";
      return 1;
    }
    quiet = read >= least && Asleep(pid) ? quiet + StepMs : 0;
    if (quiet >= QuietMs) return 0;
    usleep(StepMs * 1000);
  }
  std::cout << "process " << pid << " did not come to wait for a key (it has read "
            << BytesRead(pid) << " bytes of " << least << ")\n";
  return 1;
}

int CloseWindow(int argc, char** argv) {
  if (argc != 3) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  const Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

// Gives the keyboard to the root window, away from every other.
int Unfocus() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  XSetInputFocus(display, DefaultRootWindow(display), RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "window") return CompareWindow(argc, argv);
  if (command == "terminal") return CompareTerminal(argc, argv);
  if (command == "cells") return ShowCells(argc, argv);
  if (command == "canvas") return CompareCanvas(argc, argv);
  if (command == "waiting") return Waiting(argc, argv);
  if (command == "read" && argc == 3) {
    std::cout << BytesRead(argv[2]) << '\n';
    return 0;
  }
  if (command == "close") return CloseWindow(argc, argv);
  if (command == "unfocus" && argc == 2) return Unfocus();
  std::cerr << "usage: pixels_check window SHOT DUMP [--integer] [--json DUMP.json]\n"
               "       pixels_check terminal SHOT DUMP\n"
               "       pixels_check cells SHOT ROW COLUMN ...\n"
               "       pixels_check waiting PID READ\n"
               "       pixels_check read PID\n"
               "       pixels_check close WINDOW-ID\n"
               "       pixels_check unfocus\n";
  return 2;
}

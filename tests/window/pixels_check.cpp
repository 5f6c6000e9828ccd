// Checks of what the window host shows, for the window test:
//   pixels_check window SHOT.png DUMP.png [--integer] [--json DUMP.json]
//     the screenshot of the window against the headless dump of the same screen, scaled
//     as the window must scale it (the 4:3 shape, or whole multiples), letterboxed in
//     black; with --json the cell of a visible text cursor is left out (the dump does not
//     draw the cursor, the window does)
//   pixels_check close WINDOW-ID
//     asks the window to close, as its close button does
//   pixels_check unfocus
//     gives the keyboard to the root window, as if another window took it
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 200;

struct Grey {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

bool ReadPng(const std::string& path, Grey& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    std::cerr << path << ": " << png.message << '\n';
    return false;
  }
  png.format = PNG_FORMAT_GRAY;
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
      std::ifstream file(argv[++i]);
      std::stringstream text;
      text << file.rdbuf();
      const std::string json = text.str();
      if (json.find("\"visible\": true") != std::string::npos &&
          json.find("\"mode\": \"text\"") != std::string::npos) {
        cursorRow = JsonNumber(json, "row");
        cursorColumn = JsonNumber(json, "column");
      }
    } else {
      return 2;
    }
  }
  Grey shot;
  Grey dump;
  if (!ReadPng(argv[2], shot) || !ReadPng(argv[3], dump)) return 2;
  if (dump.width != kWidth || dump.height != kHeight) {
    std::cerr << "the dump is not 640 x 200\n";
    return 2;
  }
  // Where the picture must stand in a window of this size.
  const int W = shot.width;
  const int H = shot.height;
  int w = 0;
  int h = 0;
  if (integer) {
    int k = std::min(W / kWidth, H / (2 * kHeight));
    if (k < 1) k = 1;
    w = k * kWidth;
    h = 2 * k * kHeight;
  } else if (W * 3 <= H * 4) {
    w = W;
    h = (3 * W + 2) / 4;
  } else {
    h = H;
    w = (4 * H + 1) / 3;
  }
  const int x0 = (W - w) / 2;
  const int y0 = (H - h) / 2;
  long differ = 0;
  std::string first;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      bool expected = false;
      if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) {
        // The source pixel under the centre of this one.
        const int sx = static_cast<int>((2LL * (x - x0) + 1) * kWidth / (2LL * w));
        const int sy = static_cast<int>((2LL * (y - y0) + 1) * kHeight / (2LL * h));
        if (sy / 8 + 1 == cursorRow && sx / 8 + 1 == cursorColumn) continue;
        expected = dump.pixels[static_cast<std::size_t>(sy * kWidth + sx)] > 127;
      }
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
    std::cout << "the " << W << " x " << H << " window shows the dump at " << x0 << ", " << y0
              << ", " << w << " x " << h << '\n';
    return 0;
  }
  std::cout << differ << " pixels of the " << W << " x " << H
            << " window differ from the dump; the first, " << first << '\n';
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
  if (command == "close") return CloseWindow(argc, argv);
  if (command == "unfocus" && argc == 2) return Unfocus();
  std::cerr << "usage: pixels_check window SHOT DUMP [--integer] [--json DUMP.json]\n"
               "       pixels_check close WINDOW-ID\n"
               "       pixels_check unfocus\n";
  return 2;
}

// Screen image files (saved plots, SCREEN.BAS, scrn.tmp) turned into pictures: the file is
// checked as the program's loader checks it, its bytes are laid into the display memory,
// and the 640 x 200 picture is read out of it, optionally enlarged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

// The display memory a screen image file puts on the screen. `ok` is false, with a
// sentence saying why in `error`, when the bytes are not a screen image file.
struct ScreenImageRead {
  bool ok = false;
  ScreenImage display{};
  std::string error;
};

ScreenImageRead ReadScreenImageBytes(const std::vector<std::uint8_t>& bytes);

// An 8-bit grey picture, one byte a pixel, rows from the top.
struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The 640 x 200 picture of the display memory: lit pixels 255, the rest 0.
GreyPicture PictureOfDisplay(const ScreenImage& display);

// Each pixel `scale` pixels wide; `scale` tall, or with `aspect` 2.4 x `scale` tall (the
// shape of the picture on a 4:3 monitor: 640 x 480 at scale 1), rows chosen by the nearest
// source row above.
GreyPicture EnlargePicture(const GreyPicture& picture, int scale, bool aspect);
// The same; a picture handed over that needs no enlarging (scale 1, no aspect) comes back
// as it is, not copied.
GreyPicture EnlargePicture(GreyPicture&& picture, int scale, bool aspect);

// The picture as a PDF file of one page its size, a pixel a point: lit pixels white on a
// black page, as sharp at any zoom. False with the reason in `error` (cairo, loaded when
// first needed, is missing).
bool PicturePdf(const GreyPicture& picture, std::vector<std::uint8_t>& bytes, std::string& error);

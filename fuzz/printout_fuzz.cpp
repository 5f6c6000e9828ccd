// Files given to the picture and printout commands, whatever they hold: the bytes are read
// as a screen image file, and played as a printer spool on both kinds of printer. Only a
// few pages are taken from each spool, so that one run stays short.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/printout.h"
#include "convert/screen_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const ScreenImageRead image = ReadScreenImageBytes(bytes);
  if (image.ok) EnlargePicture(PictureOfDisplay(image.display), 1, true);
  for (PrinterKind kind : {PrinterKind::Epson, PrinterKind::Ibm}) {
    int pages = 0;
    PrintSpool(bytes, kind, [&](int, const PageInk& ink) {
      // Every inked row is read, as the page writers read it.
      int inked = 0;
      for (int y = 0; y < PageHeightPixels; ++y) inked += ink.Row(y) != nullptr;
      return inked <= PageHeightPixels && ++pages < 3;
    });
  }
  return 0;
}

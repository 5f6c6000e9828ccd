// The printed pages as a PDF file of letter pages, and a screen picture as a PDF of one page
// its size. Each page's ink (each lit pixel) is laid on the paper as a one-bit stencil, so
// the dots keep their sharp edges at any zoom and on any printer.
//
// cairo, with the font and X libraries it brings, is loaded only when a PDF is written:
// every other run of the program starts without it.
#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>

#include "convert/printout.h"
#include "convert/screen_picture.h"

namespace {

constexpr double PointsPerInch = 72.0;
constexpr double PageWidthPoints = PageWidthPixels * PointsPerInch / PageDpi;
constexpr double PageHeightPoints = PageHeightPixels * PointsPerInch / PageDpi;

// The cairo functions used here, found in the shared library at run time.
struct Cairo {
  decltype(&cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream = nullptr;
  decltype(&cairo_paint) paint = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_status) status = nullptr;
  decltype(&cairo_status_to_string) status_to_string = nullptr;
  decltype(&cairo_save) save = nullptr;
  decltype(&cairo_restore) restore = nullptr;
  decltype(&cairo_scale) scale = nullptr;
  decltype(&cairo_set_source_rgb) set_source_rgb = nullptr;
  decltype(&cairo_mask) mask = nullptr;
  decltype(&cairo_show_page) show_page = nullptr;
  decltype(&cairo_pattern_create_for_surface) pattern_create_for_surface = nullptr;
  decltype(&cairo_pattern_set_filter) pattern_set_filter = nullptr;
  decltype(&cairo_pattern_destroy) pattern_destroy = nullptr;
  decltype(&cairo_image_surface_create) image_surface_create = nullptr;
  decltype(&cairo_image_surface_get_data) image_surface_get_data = nullptr;
  decltype(&cairo_image_surface_get_stride) image_surface_get_stride = nullptr;
  decltype(&cairo_surface_status) surface_status = nullptr;
  decltype(&cairo_surface_flush) surface_flush = nullptr;
  decltype(&cairo_surface_mark_dirty) surface_mark_dirty = nullptr;
  decltype(&cairo_surface_finish) surface_finish = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;
  std::string error;  // why the library could not be loaded; empty when it was
};

template <typename Function>
void Find(void* library, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (!function && error.empty()) error = std::string("libcairo.so.2 has no ") + name;
}

// The library, loaded on the first call; it stays loaded until the program ends.
const Cairo& LoadCairo() {
  static const Cairo cairo = [] {
    Cairo c;
    void* library = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* reason = dlerror();
      c.error = std::string("cannot load the PDF library: ") +
                (reason ? reason : "libcairo.so.2 not found");
      return c;
    }
    Find(library, "cairo_pdf_surface_create_for_stream", c.pdf_surface_create_for_stream, c.error);
    Find(library, "cairo_paint", c.paint, c.error);
    Find(library, "cairo_create", c.create, c.error);
    Find(library, "cairo_destroy", c.destroy, c.error);
    Find(library, "cairo_status", c.status, c.error);
    Find(library, "cairo_status_to_string", c.status_to_string, c.error);
    Find(library, "cairo_save", c.save, c.error);
    Find(library, "cairo_restore", c.restore, c.error);
    Find(library, "cairo_scale", c.scale, c.error);
    Find(library, "cairo_set_source_rgb", c.set_source_rgb, c.error);
    Find(library, "cairo_mask", c.mask, c.error);
    Find(library, "cairo_show_page", c.show_page, c.error);
    Find(library, "cairo_pattern_create_for_surface", c.pattern_create_for_surface, c.error);
    Find(library, "cairo_pattern_set_filter", c.pattern_set_filter, c.error);
    Find(library, "cairo_pattern_destroy", c.pattern_destroy, c.error);
    Find(library, "cairo_image_surface_create", c.image_surface_create, c.error);
    Find(library, "cairo_image_surface_get_data", c.image_surface_get_data, c.error);
    Find(library, "cairo_image_surface_get_stride", c.image_surface_get_stride, c.error);
    Find(library, "cairo_surface_status", c.surface_status, c.error);
    Find(library, "cairo_surface_flush", c.surface_flush, c.error);
    Find(library, "cairo_surface_mark_dirty", c.surface_mark_dirty, c.error);
    Find(library, "cairo_surface_finish", c.surface_finish, c.error);
    Find(library, "cairo_surface_destroy", c.surface_destroy, c.error);
    return c;
  }();
  return cairo;
}

std::string CairoError(cairo_status_t status) {
  return LoadCairo().status_to_string(status);
}

// A one-bit mask of width x height whose pixel (x, y) is set where rowOf(y)[x] is not 0
// (rowOf gives nullptr for a row without any); false when no pixel is set (or the mask
// could not be made).
template <typename RowOf>
bool FillMask(const Cairo& c, cairo_surface_t* mask, int width, int height, RowOf rowOf) {
  if (c.surface_status(mask) != CAIRO_STATUS_SUCCESS) return false;
  bool inked = false;
  c.surface_flush(mask);
  unsigned char* data = c.image_surface_get_data(mask);
  const int stride = c.image_surface_get_stride(mask);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source = rowOf(y);
    if (!source) continue;
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      if (!source[x]) continue;
      // A1 pixels are bits of 32-bit words in the machine's order, the first pixel in the
      // least significant bit on a little-endian machine.
      const std::uint32_t bit =
          __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? (1u << (x % 32)) : (0x80000000u >> (x % 32));
      row[x / 32] |= bit;
      inked = true;
    }
  }
  c.surface_mark_dirty(mask);
  return inked;
}

// Paints the colour (grey level 0 or 1) through the mask, one mask pixel a square.
void PaintMask(const Cairo& c, cairo_t* cr, cairo_surface_t* mask, double level) {
  c.set_source_rgb(cr, level, level, level);
  cairo_pattern_t* pattern = c.pattern_create_for_surface(mask);
  c.pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  c.mask(cr, pattern);
  c.pattern_destroy(pattern);
}

cairo_status_t AppendToBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

struct PdfPages::Impl {
  Writer write;
  const Cairo& cairo = LoadCairo();
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
};

namespace {

cairo_status_t HandToWriter(void* closure, const unsigned char* data, unsigned int length) {
  const auto& write = *static_cast<const PdfPages::Writer*>(closure);
  return write(std::string_view(reinterpret_cast<const char*>(data), length))
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

PdfPages::PdfPages(Writer write) : impl_(std::make_unique<Impl>()) {
  impl_->write = std::move(write);
  const Cairo& c = impl_->cairo;
  if (!c.error.empty()) return;
  impl_->surface =
      c.pdf_surface_create_for_stream(HandToWriter, &impl_->write, PageWidthPoints, PageHeightPoints);
  impl_->cr = c.create(impl_->surface);
}

PdfPages::~PdfPages() {
  const Cairo& c = impl_->cairo;
  if (!c.error.empty()) return;
  c.destroy(impl_->cr);
  c.surface_destroy(impl_->surface);
}

bool PdfPages::AddPage(const PageInk& ink, std::string& error) {
  const Cairo& c = impl_->cairo;
  if (!c.error.empty()) {
    error = c.error;
    return false;
  }
  cairo_t* cr = impl_->cr;
  if (cairo_status_t status = c.status(cr); status != CAIRO_STATUS_SUCCESS) {
    error = CairoError(status);
    return false;
  }
  cairo_surface_t* mask =
      c.image_surface_create(CAIRO_FORMAT_A1, PageWidthPixels, PageHeightPixels);
  const bool inked =
      FillMask(c, mask, PageWidthPixels, PageHeightPixels, [&](int y) { return ink.Row(y); });
  if (inked) {
    c.save(cr);
    c.scale(cr, PointsPerInch / PageDpi, PointsPerInch / PageDpi);
    PaintMask(c, cr, mask, 0);
    c.restore(cr);
  }
  c.surface_destroy(mask);
  c.show_page(cr);
  if (cairo_status_t status = c.status(cr); status != CAIRO_STATUS_SUCCESS) {
    error = CairoError(status);
    return false;
  }
  return true;
}

bool PdfPages::Finish(std::string& error) {
  const Cairo& c = impl_->cairo;
  if (!c.error.empty()) {
    error = c.error;
    return false;
  }
  c.surface_finish(impl_->surface);
  cairo_status_t status = c.surface_status(impl_->surface);
  if (status == CAIRO_STATUS_SUCCESS) status = c.status(impl_->cr);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = CairoError(status);
    return false;
  }
  return true;
}

PrintoutResult PrintSpoolToPdf(const std::vector<std::uint8_t>& spool, PrinterKind kind,
                               PdfPages& pages, std::string& error) {
  PrintoutResult result =
      PrintSpool(spool, kind, [&](int, const PageInk& ink) { return pages.AddPage(ink, error); });
  if (!result.stopped && !pages.Finish(error)) result.stopped = true;
  return result;
}

bool PicturePdf(const GreyPicture& picture, std::vector<std::uint8_t>& bytes, std::string& error) {
  const Cairo& c = LoadCairo();
  if (!c.error.empty()) {
    error = c.error;
    return false;
  }
  bytes.clear();
  cairo_surface_t* surface =
      c.pdf_surface_create_for_stream(AppendToBytes, &bytes, picture.width, picture.height);
  cairo_t* cr = c.create(surface);
  c.set_source_rgb(cr, 0, 0, 0);
  c.paint(cr);
  cairo_surface_t* mask = c.image_surface_create(CAIRO_FORMAT_A1, picture.width, picture.height);
  const auto width = static_cast<std::size_t>(picture.width);
  if (FillMask(c, mask, picture.width, picture.height, [&](int y) {
        return picture.pixels.data() + static_cast<std::size_t>(y) * width;
      })) {
    PaintMask(c, cr, mask, 1);
  }
  c.surface_destroy(mask);
  c.show_page(cr);
  cairo_status_t status = c.status(cr);
  c.destroy(cr);
  c.surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = c.surface_status(surface);
  c.surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = CairoError(status);
    return false;
  }
  return true;
}

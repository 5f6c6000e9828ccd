// The printed pages as a PDF file of letter pages. Each page's ink is laid on the paper as
// a one-bit stencil at 360 dots an inch, so the dots keep their sharp edges at any zoom
// and on any printer.
#include <cairo-pdf.h>
#include <cairo.h>

#include "convert/printout.h"

namespace {

constexpr double PointsPerInch = 72.0;

std::string CairoError(cairo_status_t status) {
  return cairo_status_to_string(status);
}

}  // namespace

struct PdfPages::Impl {
  std::string path;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
};

PdfPages::PdfPages(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->surface = cairo_pdf_surface_create(path.c_str(), PageWidthPixels * PointsPerInch / PageDpi,
                                            PageHeightPixels * PointsPerInch / PageDpi);
  impl_->cr = cairo_create(impl_->surface);
}

PdfPages::~PdfPages() {
  cairo_destroy(impl_->cr);
  cairo_surface_destroy(impl_->surface);
}

bool PdfPages::AddPage(const PageInk& ink, std::string& error) {
  cairo_t* cr = impl_->cr;
  if (cairo_status_t status = cairo_status(cr); status != CAIRO_STATUS_SUCCESS) {
    error = impl_->path + ": " + CairoError(status);
    return false;
  }
  cairo_surface_t* mask =
      cairo_image_surface_create(CAIRO_FORMAT_A1, PageWidthPixels, PageHeightPixels);
  bool inked = false;
  if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < PageHeightPixels; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      const std::uint8_t* source = ink.data() + static_cast<std::size_t>(y) * PageWidthPixels;
      for (int x = 0; x < PageWidthPixels; ++x) {
        if (!source[x]) continue;
        // A1 pixels are bits of 32-bit words in the machine's order, the first pixel in
        // the least significant bit on a little-endian machine.
        const std::uint32_t bit = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                                      ? (1u << (x % 32))
                                      : (0x80000000u >> (x % 32));
        row[x / 32] |= bit;
        inked = true;
      }
    }
    cairo_surface_mark_dirty(mask);
  }
  if (inked) {
    cairo_save(cr);
    cairo_scale(cr, PointsPerInch / PageDpi, PointsPerInch / PageDpi);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
  }
  cairo_surface_destroy(mask);
  cairo_show_page(cr);
  if (cairo_status_t status = cairo_status(cr); status != CAIRO_STATUS_SUCCESS) {
    error = impl_->path + ": " + CairoError(status);
    return false;
  }
  return true;
}

bool PdfPages::Finish(std::string& error) {
  cairo_surface_finish(impl_->surface);
  cairo_status_t status = cairo_surface_status(impl_->surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_status(impl_->cr);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = impl_->path + ": " + CairoError(status);
    return false;
  }
  return true;
}

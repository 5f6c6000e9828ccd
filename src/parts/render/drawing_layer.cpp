#include "base/base.h"
#include "parts/render/drawing_layer.h"

GraphicsState Graphics;

namespace {

bool Finite(float v) {
  return std::isfinite(v);
}

// One axis of the coefficients: scale = (v2 - v1) / (w2 - w1), offset = v1 - scale * w1.
// A window that cannot be scaled (zero or non-finite width, or a scale that overflows) is
// answered like a division by zero.
void AxisCoefficients(float v1, float v2, float w1, float w2, Site site, float& scale,
                      float& offset) {
  const float width = w2 - w1;
  if (!Finite(width)) RaiseError(ErrorCode::DivisionByZero, site);
  scale = Divide(v2 - v1, width, site);
  const float product = scale * w1;
  offset = v1 - product;
  if (!Finite(scale) || !Finite(offset)) RaiseError(ErrorCode::DivisionByZero, site);
}

void RecomputeCoefficients() {
  const PlotRect& v = Graphics.PlotViewport;
  const PlotRect& w = Graphics.PlotWindow;
  AxisCoefficients(v.x1, v.x2, w.x1, w.x2, Site::ScaleX, Graphics.sx, Graphics.tx);
  AxisCoefficients(v.y1, v.y2, w.y1, w.y2, Site::ScaleY, Graphics.sy, Graphics.ty);
}

// A floored pixel coordinate as a whole number. Coordinates far off the screen (or not a
// number at all, after an unscalable window) are held to a range the screen layer clamps.
int PixelIndex(float floored) {
  if (std::isnan(floored)) return 0;
  if (floored < -32768.0f) return -32768;
  if (floored > 32767.0f) return 32767;
  return static_cast<int>(floored);
}

}  // namespace

void InitGraphics() {
  Graphics = GraphicsState{};
  Graphics.PlotViewport = {0, 1, 0, 1};
  Graphics.PlotWindow = {0, 1, 0, 1};
  RecomputeCoefficients();
  Graphics.ClipRect = Graphics.PlotWindow;
  Graphics.CurrentPoint = {0, 0};
  Graphics.DrawColour = 3;
}

void SetViewport(float x1, float x2, float y1, float y2) {
  Graphics.PlotViewport = {x1, x2, y1, y2};
  RecomputeCoefficients();
}

void SetViewport(const PlotRect& viewport) {
  SetViewport(viewport.x1, viewport.x2, viewport.y1, viewport.y2);
}

void SetWindow(float x1, float x2, float y1, float y2) {
  Graphics.PlotWindow = {x1, x2, y1, y2};
  Graphics.ClipRect = Graphics.PlotWindow;
  RecomputeCoefficients();
}

void SetColour(float colour) {
  if (colour >= 0.0f && colour <= 3.0f)
    Graphics.DrawColour = ToWhole(colour, console_site::ToWhole);
}

void MoveTo(float x, float y) {
  Graphics.CurrentPoint = {x, y};
}

void DrawTo(float x, float y) {
  const ClippedSegment cut = ClipSegment(Graphics.ClipRect, Graphics.CurrentPoint, {x, y});
  if (cut.accepted) {
    const Pixel from = ToPixel(cut.from.x, cut.from.y);
    const Pixel to = ToPixel(cut.to.x, cut.to.y);
    Graphics.CurrentPoint = {x, y};
    DrawLine(from.x, from.y, to.x, to.y, Graphics.DrawColour);
    return;
  }
  Graphics.CurrentPoint = {x, y};
}

Pixel ToPixel(float x, float y) {
  const float px = x * Graphics.sx;
  const float fx = px + Graphics.tx;
  const float py = y * Graphics.sy;
  const float fy = py + Graphics.ty;
  const float columnScaled = 639.0f * fx;
  const float rowScaled = 199.0f * fy;
  const int column = PixelIndex(Floor(columnScaled));
  const int rowUp = PixelIndex(Floor(rowScaled));
  return {column, 199 - rowUp};
}

PlotRect PlotAreaViewport(const PlotConfig& config) {
  const float left = static_cast<float>(config.PlotLeft);
  const float right = static_cast<float>(config.PlotRight);
  const float bottom = static_cast<float>(25 - config.PlotBottom);
  const float top = static_cast<float>(25 - config.PlotTop);
  return {left / 80.0f, right / 80.0f, bottom / 25.0f, top / 25.0f};
}

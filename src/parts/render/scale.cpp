// The frame, the grid and the axes with their tick marks, all drawn through the drawing
// layer except the ticks, which are short strokes around the pixel the last line ended on.
#include "parts/render/drawing_layer.h"

namespace {

// Saves the pen on entry and puts it back on exit (also when a handler abandons the drawing).
class KeepCurrentPoint {
 public:
  KeepCurrentPoint() : saved_(Graphics.CurrentPoint) {}
  ~KeepCurrentPoint() { Graphics.CurrentPoint = saved_; }
  KeepCurrentPoint(const KeepCurrentPoint&) = delete;
  KeepCurrentPoint& operator=(const KeepCurrentPoint&) = delete;

 private:
  PlotPoint saved_;
};

bool Within(float v, float low, float high) {
  return v >= low && v <= high;
}

// A five-pixel tick around LastPixel, across the axis; LastPixel ends where it began.
void VerticalTick() {
  DrawLineRelative(0, 2, Graphics.DrawColour);
  DrawLineRelative(0, -4, Graphics.DrawColour);
  DrawLineRelative(0, 2, Graphics.DrawColour);
}

void HorizontalTick() {
  DrawLineRelative(-2, 0, Graphics.DrawColour);
  DrawLineRelative(4, 0, Graphics.DrawColour);
  DrawLineRelative(-2, 0, Graphics.DrawColour);
}

}  // namespace

float ScaleStep(float low, float high, int divisions) {
  if (divisions <= 0) return 0;
  const float range = Floor(high - low);
  return range / static_cast<float>(divisions);
}

std::vector<float> ScalePositions(float low, float high, float step) {
  std::vector<float> positions;
  if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(low) || !std::isfinite(high)) {
    return positions;
  }
  float position = low;
  while (position <= high) {
    positions.push_back(position);
    const float next = position + step;
    if (next == position) break;  // the sum no longer moves
    position = next;
  }
  return positions;
}

void DrawFrame() {
  const KeepCurrentPoint keep;
  const PlotRect c = Graphics.ClipRect;
  MoveTo(c.x1, c.y1);
  DrawTo(c.x2, c.y1);
  DrawTo(c.x2, c.y2);
  DrawTo(c.x1, c.y2);
  DrawTo(c.x1, c.y1);
}

void DrawScale(ScaleMode mode, float stepX, float stepY, float yAxisX, float xAxisY) {
  const KeepCurrentPoint keep;
  const PlotRect c = Graphics.ClipRect;
  const bool axes = mode == ScaleMode::Axes;

  // Vertical pass: grid lines across x, or the x axis piece by piece with its ticks.
  const bool xAxisShown = Within(xAxisY, c.y1, c.y2);
  MoveTo(c.x1, xAxisY);
  for (const float x : ScalePositions(c.x1, c.x2, stepX)) {
    if (axes) {
      DrawTo(x, xAxisY);
      if (xAxisShown) VerticalTick();
    } else {
      MoveTo(x, c.y2);
      DrawTo(x, c.y1);
    }
  }
  if (axes) DrawTo(c.x2, xAxisY);

  // Horizontal pass: grid lines across y, or the y axis with its ticks.
  const bool yAxisShown = Within(yAxisX, c.x1, c.x2);
  MoveTo(yAxisX, c.y1);
  for (const float y : ScalePositions(c.y1, c.y2, stepY)) {
    if (axes) {
      DrawTo(yAxisX, y);
      if (yAxisShown) HorizontalTick();
    } else {
      MoveTo(c.x1, y);
      DrawTo(c.x2, y);
    }
  }
  if (axes) DrawTo(yAxisX, c.y2);
}

void DrawDecorations(const PlotConfig& config, const ViewRange& view) {
  const float stepX = ScaleStep(view.ViewXMin, view.ViewXMax, config.AxisDivisions);
  const float stepY = ScaleStep(view.ViewYMin, view.ViewYMax, config.AxisDivisions);
  if (config.FrameOn == 1) DrawFrame();
  if (config.GridOn == 1) DrawScale(ScaleMode::Grid, stepX, stepY, view.ViewXMin, view.ViewYMin);
  if (config.AxesOn == 1) {
    const float yAxisX = view.ViewXMin < 0 ? 0.0f : view.ViewXMin;
    const float xAxisY = view.ViewYMin < 0 ? 0.0f : view.ViewYMin;
    DrawScale(ScaleMode::Axes, stepX, stepY, yAxisX, xAxisY);
  }
}

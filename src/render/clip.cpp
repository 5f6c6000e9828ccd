// Cutting a segment to ClipRect by region codes: each end outside the rectangle is moved to
// the rectangle's edge, above first, then below, right and left, until both ends are inside
// (drawn) or both lie beyond one edge (nothing drawn).
#include "program.h"

#include "control/sites.h"
#include "render/drawing_layer.h"

namespace {

// A well-formed rectangle needs at most four cuts; the bound only ends the loop for a window
// given upside down or for coordinates that are not numbers.
constexpr int MaxCuts = 8;

// start + (delta * (edge - from)) / span: the product first, then the division, then the sum.
float Crossing(float start, float delta, float edge, float from, float span) {
  const float product = delta * (edge - from);
  const float quotient = Divide(product, span, Site::ClipDivide);
  return start + quotient;
}

PlotPoint EdgeCrossing(int code, PlotPoint p1, PlotPoint p2) {
  const PlotRect& c = Graphics.ClipRect;
  const float dx = p2.x - p1.x;
  const float dy = p2.y - p1.y;
  if (code >= RegionAbove) return {Crossing(p1.x, dx, c.y2, p1.y, dy), c.y2};
  if (code >= RegionBelow) return {Crossing(p1.x, dx, c.y1, p1.y, dy), c.y1};
  if (code >= RegionRight) return {c.x2, Crossing(p1.y, dy, c.x2, p1.x, dx)};
  return {c.x1, Crossing(p1.y, dy, c.x1, p1.x, dx)};
}

}  // namespace

int RegionCode(PlotPoint p) {
  const PlotRect& c = Graphics.ClipRect;
  int code = 0;
  if (p.x < c.x1) code += RegionLeft;
  if (p.x > c.x2) code += RegionRight;
  if (p.y < c.y1) code += RegionBelow;
  if (p.y > c.y2) code += RegionAbove;
  return code;
}

ClippedSegment ClipSegment(PlotPoint from, PlotPoint to) {
  int code1 = RegionCode(from);
  int code2 = RegionCode(to);
  for (int cuts = 0; cuts <= MaxCuts; ++cuts) {
    if (code1 == 0 && code2 == 0) return {true, from, to};
    if ((code1 & code2) != 0) break;
    if (code1 != 0) {
      from = EdgeCrossing(code1, from, to);
      code1 = RegionCode(from);
    } else {
      to = EdgeCrossing(code2, from, to);
      code2 = RegionCode(to);
    }
  }
  return {false, from, to};
}

// Cutting a segment to the clip rectangle by region codes: each end outside the rectangle
// is moved to the rectangle's edge, above first, then below, right and left, until both
// ends are inside (drawn) or both lie beyond one edge (nothing drawn).
#include "base/base.h"
#include "parts/render/clip.h"

namespace {

// A well-formed rectangle needs at most four cuts; the bound only ends the loop for a window
// given upside down or for coordinates that are not numbers.
constexpr int MaxCuts = 8;

// Where the segment from (a1, b1) to (a2, b2) meets the edge b = edge, along a:
// a1 + ((a2 - a1) * (edge - b1)) / (b2 - b1), the product first, then the division, then
// the sum. Far-off values (beyond about 1E+19) whose 32-bit differences or product overflow
// would put the cut anywhere; for them the same crossing is worked out with more range.
float Crossing(float a1, float a2, float edge, float b1, float b2) {
  const float delta = a2 - a1;
  const float span = b2 - b1;
  const float product = delta * (edge - b1);
  if (std::isfinite(delta) && std::isfinite(span) && std::isfinite(product)) {
    const float quotient = Divide(product, span, Site::ClipDivide);
    return a1 + quotient;
  }
  const double wideSpan = static_cast<double>(b2) - b1;
  if (wideSpan == 0 || !std::isfinite(wideSpan)) return a1;
  const double wideDelta = static_cast<double>(a2) - a1;
  const double crossing = a1 + wideDelta * (static_cast<double>(edge) - b1) / wideSpan;
  const double largest = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(crossing, -largest, largest));
}

PlotPoint EdgeCrossing(const PlotRect& c, int code, PlotPoint p1, PlotPoint p2) {
  if (code >= RegionAbove) return {Crossing(p1.x, p2.x, c.y2, p1.y, p2.y), c.y2};
  if (code >= RegionBelow) return {Crossing(p1.x, p2.x, c.y1, p1.y, p2.y), c.y1};
  if (code >= RegionRight) return {c.x2, Crossing(p1.y, p2.y, c.x2, p1.x, p2.x)};
  return {c.x1, Crossing(p1.y, p2.y, c.x1, p1.x, p2.x)};
}

}  // namespace

int RegionCode(const PlotRect& c, PlotPoint p) {
  int code = 0;
  if (p.x < c.x1) code += RegionLeft;
  if (p.x > c.x2) code += RegionRight;
  if (p.y < c.y1) code += RegionBelow;
  if (p.y > c.y2) code += RegionAbove;
  return code;
}

ClippedSegment ClipSegment(const PlotRect& clip, PlotPoint from, PlotPoint to) {
  int code1 = RegionCode(clip, from);
  int code2 = RegionCode(clip, to);
  for (int cuts = 0; cuts <= MaxCuts; ++cuts) {
    if (code1 == 0 && code2 == 0) return {true, from, to};
    if ((code1 & code2) != 0) break;
    if (code1 != 0) {
      from = EdgeCrossing(clip, code1, from, to);
      code1 = RegionCode(clip, from);
    } else {
      to = EdgeCrossing(clip, code2, from, to);
      code2 = RegionCode(clip, to);
    }
  }
  return {false, from, to};
}

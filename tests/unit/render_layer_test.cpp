// The drawing layer: plot-area layout, the pixel mapping, colours, unscalable windows, and
// the cutting of segments to the window.
#include <algorithm>
#include <cmath>
#include <limits>

#include "render_test_support.h"

#include "base/sites.h"

namespace {

using render_test::AreaBottom;
using render_test::AreaLeft;
using render_test::AreaRight;
using render_test::AreaTop;
using render_test::LitCount;
using render_test::RenderTest;
using render_test::WidestArea;

// Checks the drawing path from window coordinates to lit pixels: window and viewport together fix
// the scale, ToPixel applies it, ClipSegment cuts a segment to the clip rectangle, and MoveTo and
// DrawTo draw from the pen position. These calls share the Graphics state and the screen, so a
// test first sets the layout, through Layer or through InitGraphics with SetViewport and
// SetWindow, and draws afterwards. Results are read back from the Graphics fields, LastPixel and
// the lit pixels. The cutting tests go from segments worked out by hand to pseudo-random ones,
// which OnSegment measures independently in double precision.
class RenderLayerTest : public RenderTest {};

// ---- Layout and pixel mapping ----

TEST_F(RenderLayerTest, WidestAreaMapsWindowCornersOntoItsEdgePixels) {
  Layer(WidestArea(), 1, 37, 0, 500);
  EXPECT_EQ(ToPixel(1, 0), (Pixel{AreaLeft, AreaBottom}));
  EXPECT_EQ(ToPixel(37, 500), (Pixel{AreaRight, AreaTop}));
  EXPECT_EQ(ToPixel(1, 500), (Pixel{AreaLeft, AreaTop}));
  EXPECT_EQ(ToPixel(37, 0), (Pixel{AreaRight, AreaBottom}));
}

struct EdgeCase {
  int edge;  // text column or row
  int pixel;
};

// The form's limits: columns 2, 3, 77, 78 and rows 3, 4, 21, 22.
TEST_F(RenderLayerTest, FormLimitColumnsLandOnTheirPixels) {
  // The right edge stays at column 78 here, so a left edge of 77 leaves an area one column wide.
  // The pixel is the floor of 639 * column / 80: column 2 gives 15.975, so 15, and column 77 gives
  // 615.0375, so 615.
  const EdgeCase lefts[] = {{2, 15}, {3, 23}, {77, 615}};
  const EdgeCase rights[] = {{3, 23}, {77, 615}, {78, 623}};
  for (const EdgeCase& left : lefts) {
    PlotConfig config = WidestArea();
    config.PlotLeft = left.edge;
    Layer(config, 1, 1000, -20, 30);
    EXPECT_EQ(ToPixel(1, 0).x, left.pixel) << "left column " << left.edge;
  }
  for (const EdgeCase& right : rights) {
    PlotConfig config = WidestArea();
    config.PlotLeft = 2;
    config.PlotRight = right.edge;
    Layer(config, 1, 1000, -20, 30);
    EXPECT_EQ(ToPixel(1000, 0).x, right.pixel) << "right column " << right.edge;
  }
}

TEST_F(RenderLayerTest, FormLimitRowsLandOnTheirPixels) {
  // Rows are floored counting up from the bottom and then turned over. Top row 4 gives 199 * 21 /
  // 25 = 167.16, floored to 167, and 199 - 167 = 32. Flooring after the turn would give 31.
  const EdgeCase tops[] = {{3, 24}, {4, 32}, {21, 168}};
  const EdgeCase bottoms[] = {{4, 32}, {21, 168}, {22, 176}};
  for (const EdgeCase& top : tops) {
    PlotConfig config = WidestArea();
    config.PlotTop = top.edge;
    Layer(config, 1, 37, 0, 500);
    EXPECT_EQ(ToPixel(1, 500).y, top.pixel) << "top row " << top.edge;
  }
  for (const EdgeCase& bottom : bottoms) {
    PlotConfig config = WidestArea();
    config.PlotTop = 3;
    config.PlotBottom = bottom.edge;
    Layer(config, 1, 37, 0, 500);
    EXPECT_EQ(ToPixel(1, 0).y, bottom.pixel) << "bottom row " << bottom.edge;
  }
}

// Every edge the form accepts lands on pixel 8c - 1 (columns) or 8r (rows).
TEST_F(RenderLayerTest, EveryFormEdgeLandsOnTheCellBoundary) {
  // Each pass uses the narrowest area, one column wide, so an error in either edge shows against a
  // span of 8 pixels. The formula holds because 639 * c / 80 is 8c - c / 80, which lies less than
  // one below 8c for these columns.
  for (int c = 2; c <= 77; ++c) {
    PlotConfig config = WidestArea();
    config.PlotLeft = c;
    config.PlotRight = c + 1;
    Layer(config, 1, 37, 0, 500);
    EXPECT_EQ(ToPixel(1, 0).x, 8 * c - 1) << "left column " << c;
    EXPECT_EQ(ToPixel(37, 0).x, 8 * (c + 1) - 1) << "right column " << c + 1;
  }
  // The same for an area one row high. Counted from the top, the unrounded row is 8r - r / 25;
  // flooring before the turn rounds it up to 8r as long as r stays below 25.
  for (int r = 3; r <= 21; ++r) {
    PlotConfig config = WidestArea();
    config.PlotTop = r;
    config.PlotBottom = r + 1;
    Layer(config, 1, 37, 0, 500);
    EXPECT_EQ(ToPixel(1, 500).y, 8 * r) << "top row " << r;
    EXPECT_EQ(ToPixel(1, 0).y, 8 * (r + 1)) << "bottom row " << r + 1;
  }
}

TEST_F(RenderLayerTest, ViewportFractionsComeFromTheTextGrid) {
  // Rows 3 and 22 add up to 25, so these two fractions come out the same whether counted from the
  // top or the bottom. The direction is pinned by the row tests above, which use uneven edges.
  const PlotRect v = PlotAreaViewport(WidestArea());
  EXPECT_FLOAT_EQ(v.x1, 2.0f / 80.0f);
  EXPECT_FLOAT_EQ(v.x2, 78.0f / 80.0f);
  EXPECT_FLOAT_EQ(v.y1, 3.0f / 25.0f);
  EXPECT_FLOAT_EQ(v.y2, 22.0f / 25.0f);
}

TEST_F(RenderLayerTest, InitGraphicsMapsTheUnitWindowOntoTheWholeScreen) {
  // Window, pen and colour are first moved away from their starting values, so the checks below
  // fail if InitGraphics leaves one of them as it was.
  SetWindow(5, 6, 5, 6);
  MoveTo(3, 4);
  SetColour(0);
  InitGraphics();
  EXPECT_EQ(Graphics.PlotWindow, (PlotRect{0, 1, 0, 1}));
  EXPECT_EQ(Graphics.ClipRect, Graphics.PlotWindow);
  EXPECT_EQ(Graphics.CurrentPoint, (PlotPoint{0, 0}));
  EXPECT_EQ(Graphics.DrawColour, 3);
  // Factors 639 and 199, floored before the row is turned upside down.
  EXPECT_EQ(ToPixel(0, 0), (Pixel{0, 199}));
  EXPECT_EQ(ToPixel(1, 1), (Pixel{639, 0}));
}

TEST_F(RenderLayerTest, SetViewportKeepsTheClipRectangle) {
  InitGraphics();
  // The window is set while the viewport is still the whole screen. The later SetViewport must
  // therefore work out the scale again from the stored window, yet leave the clip rectangle in
  // window units.
  SetWindow(1, 37, 0, 500);
  SetViewport(PlotAreaViewport(WidestArea()));
  EXPECT_EQ(Graphics.ClipRect, (PlotRect{1, 37, 0, 500}));
  EXPECT_EQ(ToPixel(1, 0), (Pixel{AreaLeft, AreaBottom}));
}

TEST_F(RenderLayerTest, SetColourTakesOnlyZeroToThree) {
  struct Case {
    float start;
    float colour;
    int expected;
  };
  // The range is tested before rounding: 3.2 would round to 3 but is refused, so colour 1 stays.
  // Accepted values go to the nearest whole number, 2.6 to 3 and 1.4 to 1, and the half 2.5 goes
  // up to 3. Out-of-range cases run from two different starting colours to show that the old
  // colour is kept, not replaced by a fixed one.
  const Case cases[] = {{3, 4, 3}, {1, 4, 1},    {3, -1, 3}, {0, -1, 0},   {1, 2.6f, 3},
                        {3, 0, 0}, {3, 1.4f, 1}, {0, 3, 3},  {1, 3.2f, 1}, {3, 2.5f, 3}};
  for (const Case& c : cases) {
    InitGraphics();
    SetColour(c.start);
    SetColour(c.colour);
    EXPECT_EQ(Graphics.DrawColour, c.expected) << c.start << " then " << c.colour;
  }
}

// ---- Windows that cannot be scaled ----

struct BadWindow {
  const char* what;
  float x1, x2, y1, y2;
  // The axis whose scale is expected to fail. Each case spoils one axis and leaves the other
  // scalable, so the site tells which of the two raised the error.
  Site site;
};

TEST_F(RenderLayerTest, UnscalableWindowsRaiseDivisionByZero) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const BadWindow cases[] = {
      {"single point", 1, 1, 0, 10, Site::ScaleX},
      {"one whole part", 1, 37, 12, 12, Site::ScaleY},
      {"width overflows", -3e38f, 3e38f, 0, 10, Site::ScaleX},
      {"height overflows", 1, 37, -3e38f, 3e38f, Site::ScaleY},
      {"infinite edge", 1, inf, 0, 10, Site::ScaleX},
      {"not a number", 1, 37, nan, 10, Site::ScaleY},
  };
  for (const BadWindow& c : cases) {
    // The unit window is restored for each case, so edges left by the case before cannot make
    // SetViewport fail outside the try block.
    InitGraphics();
    SetViewport(PlotAreaViewport(WidestArea()));
    try {
      // A width such as 3e38 - (-3e38) = 6e38 exceeds the largest float and becomes infinite. It
      // is reported with the same error code as a width of zero.
      SetWindow(c.x1, c.x2, c.y1, c.y2);
      ADD_FAILURE() << c.what << ": no error raised";
    } catch (const UnhandledError& e) {
      EXPECT_EQ(e.code, ErrorCode::DivisionByZero) << c.what;
      EXPECT_EQ(e.site, OperationSite(c.site)) << c.what;
    }
  }
}

TEST_F(RenderLayerTest, NarrowButFiniteWindowsScale) {
  InitGraphics();
  SetViewport(PlotAreaViewport(WidestArea()));
  // Just above 2^24 neighbouring floats are 2 apart, so this window is only two float steps wide,
  // but its width of 4 is still exact and not zero.
  EXPECT_NO_THROW(SetWindow(16777216, 16777220, 0, 0.5f));
  EXPECT_NO_THROW(SetWindow(1, 1.5f, -1e-30f, 1e-30f));
  EXPECT_EQ(ToPixel(1, 1e-30f), (Pixel{AreaLeft, AreaTop}));
}

// ---- Region codes and cutting ----

TEST_F(RenderLayerTest, RegionCodesUseStrictComparisons) {
  Layer(WidestArea(), 0, 10, 0, 10);
  struct Case {
    PlotPoint p;
    int code;
  };
  // The codes are 1 for left, 2 for right, 4 for below and 8 for above, and a corner region is the
  // sum of two: (-1, 11) gives 1 + 8 = 9. A point exactly on the border has code 0 and counts as
  // inside, which lets a freshly cut end pass.
  const Case cases[] = {
      {{5, 5}, 0},   {{0, 0}, 0},     {{10, 10}, 0},   {{-1, 5}, 1},   {{11, 5}, 2},
      {{5, -1}, 4},  {{5, 11}, 8},    {{-1, 11}, 9},   {{11, 11}, 10}, {{-1, -1}, 5},
      {{11, -1}, 6}, {{0, 10.5f}, 8}, {{-0.1f, 0}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegionCode(Graphics.ClipRect, c.p), c.code) << "(" << c.p.x << ", " << c.p.y << ")";
  }
}

TEST_F(RenderLayerTest, SegmentWhollyAboveDrawsNothingButMovesThePen) {
  Layer(WidestArea(), 0, 10, 0, 10);
  DrawLine(600, 190, 600, 190, 0);  // a known LastPixel, nothing lit
  MoveTo(2, 12);
  DrawTo(8, 15);
  EXPECT_EQ(LitCount(), 0);
  // A rejected segment leaves the last pixel alone, while the pen still moves to the uncut end, so
  // the next DrawTo starts from the right place.
  EXPECT_EQ(LastPixel(), (Pixel{600, 190}));
  EXPECT_EQ(Graphics.CurrentPoint, (PlotPoint{8, 15}));
}

TEST_F(RenderLayerTest, SegmentsWhollyToOneSideAreRejected) {
  Layer(WidestArea(), 0, 10, 0, 10);
  // The first three segments have both ends beyond the same edge. The last has codes 1 and 8,
  // which share no side, so the end codes alone cannot reject it: on y = x + 13 the top is crossed
  // at x = -3 and the left edge at y = 13, both outside.
  const PlotPoint segments[][2] = {
      {{-5, 1}, {-1, 9}},  // left
      {{11, 1}, {20, 9}},  // right
      {{1, -5}, {9, -1}},  // below
      {{-5, 8}, {3, 16}},  // from the left to above, passing outside the corner
  };
  for (const auto& s : segments) {
    EXPECT_FALSE(ClipSegment(Graphics.ClipRect, s[0], s[1]).accepted);
  }
  EXPECT_EQ(LitCount(), 0);
}

TEST_F(RenderLayerTest, SegmentFromInsideToAboveIsCutAtTheTop) {
  Layer(WidestArea(), 0, 10, 0, 10);
  const ClippedSegment cut = ClipSegment(Graphics.ClipRect, {5, 5}, {5, 20});
  ASSERT_TRUE(cut.accepted);
  EXPECT_EQ(cut.from, (PlotPoint{5, 5}));
  EXPECT_EQ(cut.to, (PlotPoint{5, 10}));

  MoveTo(5, 5);
  DrawTo(5, 20);
  const Pixel bottom = ToPixel(5, 5);
  EXPECT_EQ(ToPixel(5, 10).y, AreaTop);
  EXPECT_EQ(LastPixel(), (Pixel{bottom.x, AreaTop}));
  // The pen keeps the uncut end. Storing the cut point (5, 10) instead would bend the next
  // segment.
  EXPECT_EQ(Graphics.CurrentPoint, (PlotPoint{5, 20}));
  EXPECT_EQ(render_test::LitRowsInColumn(bottom.x).size(),
            static_cast<std::size_t>(bottom.y - AreaTop + 1));
  EXPECT_TRUE(render_test::AllLit(bottom.x, AreaTop, bottom.x, bottom.y));
  EXPECT_EQ(LitCount(), bottom.y - AreaTop + 1);
}

TEST_F(RenderLayerTest, SegmentsLeavingTheWindowAreCutAtThatEdge) {
  Layer(WidestArea(), 0, 10, 0, 10);
  struct Case {
    PlotPoint from, to, cutTo;
  };
  // The last three lines meet a corner exactly. From (2, 4) to (12, -1) the bottom is reached
  // after 4/5 of the way, at x = 2 + 10 * 4/5 = 10, which is on the right border and so needs no
  // second cut.
  const Case cases[] = {
      {{5, 5}, {5, -10}, {5, 0}},    // below
      {{5, 5}, {20, 5}, {10, 5}},    // right
      {{5, 5}, {-10, 5}, {0, 5}},    // left
      {{5, 5}, {15, 15}, {10, 10}},  // through the corner: the top cut lands on it
      {{2, 4}, {12, -1}, {10, 0}},   // below and right: cut at the bottom first
      {{8, 6}, {-2, 11}, {0, 10}},   // above and left: cut at the top first
  };
  for (const Case& c : cases) {
    const ClippedSegment cut = ClipSegment(Graphics.ClipRect, c.from, c.to);
    ASSERT_TRUE(cut.accepted);
    EXPECT_EQ(cut.from, c.from);
    EXPECT_EQ(cut.to, c.cutTo) << c.to.x << "," << c.to.y;
  }
}

TEST_F(RenderLayerTest, CornerRegionIsCutAtTheTopThenAtTheLeft) {
  Layer(WidestArea(), 0, 10, 0, 10);
  EXPECT_EQ(RegionCode(Graphics.ClipRect, {-10, 12}), RegionLeft + RegionAbove);
  const ClippedSegment cut = ClipSegment(Graphics.ClipRect, {-10, 12}, {5, 5});
  ASSERT_TRUE(cut.accepted);
  // The top cut leaves x near -5.71 (still left); the left cut then puts it on x = 0
  // at y = 10 - 5 * (40 / 7) / (75 / 7) = 7.33.
  EXPECT_EQ(cut.from.x, 0.0f);
  EXPECT_NEAR(cut.from.y, 22.0f / 3.0f, 1e-4);
  EXPECT_EQ(cut.to, (PlotPoint{5, 5}));

  // From above the corner straight into the window: the top cut alone suffices.
  const ClippedSegment top = ClipSegment(Graphics.ClipRect, {-5, 15}, {5, 5});
  ASSERT_TRUE(top.accepted);
  EXPECT_EQ(top.from, (PlotPoint{0, 10}));
}

TEST_F(RenderLayerTest, BothEndsOutsideAreBothCut) {
  Layer(WidestArea(), 0, 10, 0, 10);
  const ClippedSegment cut = ClipSegment(Graphics.ClipRect, {-5, 5}, {15, 5});
  ASSERT_TRUE(cut.accepted);
  EXPECT_EQ(cut.from, (PlotPoint{0, 5}));
  EXPECT_EQ(cut.to, (PlotPoint{10, 5}));
  MoveTo(-5, 5);
  DrawTo(15, 5);
  const int row = ToPixel(0, 5).y;
  EXPECT_EQ(render_test::LitColumnsInRow(row).size(),
            static_cast<std::size_t>(AreaRight - AreaLeft + 1));
  EXPECT_EQ(LastPixel(), (Pixel{AreaRight, row}));
}

TEST_F(RenderLayerTest, ZeroLengthSegmentLightsOnePixelOnlyWhenInside) {
  Layer(WidestArea(), 0, 10, 0, 10);
  // Both ends lie to the right, code 2, so the segment must be rejected although it has no length
  // or direction to cut along.
  MoveTo(12, 5);
  DrawTo(12, 5);
  EXPECT_EQ(LitCount(), 0);

  MoveTo(5, 5);
  DrawTo(5, 5);
  EXPECT_EQ(LitCount(), 1);
  EXPECT_TRUE(PixelAt(ToPixel(5, 5).x, ToPixel(5, 5).y));
  EXPECT_EQ(LastPixel(), ToPixel(5, 5));

  // On the border counts as inside.
  MoveTo(10, 10);
  DrawTo(10, 10);
  EXPECT_TRUE(PixelAt(AreaRight, AreaTop));
}

TEST_F(RenderLayerTest, FarOffValuesAreCutWhereTheLineCrosses) {
  // The 32-bit product of the first cut overflows; the diagonal still crosses the window
  // from corner to corner.
  Layer(WidestArea(), 0, 10, 0, 10);
  // Each end is cut at the bottom or top first. That cut sets y to the edge itself, hence the
  // exact checks on y, while x is computed and may be off by rounding.
  const ClippedSegment cut = ClipSegment(Graphics.ClipRect, {-1e25f, -1e25f}, {1e25f, 1e25f});
  ASSERT_TRUE(cut.accepted);
  EXPECT_NEAR(cut.from.x, 0, 1e-3);
  EXPECT_EQ(cut.from.y, 0);
  EXPECT_NEAR(cut.to.x, 10, 1e-3);
  EXPECT_EQ(cut.to.y, 10);
  // A line that passes far outside the window stays out.
  EXPECT_FALSE(ClipSegment(Graphics.ClipRect, {2.4e38f, -1.6e38f}, {-2.1e38f, 1.7e30f}).accepted);
}

TEST_F(RenderLayerTest, UpsideDownWindowDrawsNothingAndEnds) {
  // A view form can give a minimum x above the maximum: no point is inside.
  Layer(WidestArea(), 40, 1, 0, 10);
  // With the edges swapped, x below 40 is left and x above 1 is right, so x = 20 has code 3 and no
  // x has code 0. The third segment starts with codes 5 and 10, which share nothing; cutting to y
  // = 0 and y = 10 gives x = 12 and x = 36, both with code 3, and the loop can stop.
  const PlotPoint ends[][2] = {{{3, 5}, {50, 5}}, {{20, 5}, {20, 6}}, {{0, -5}, {60, 20}}};
  for (const auto& s : ends) {
    EXPECT_FALSE(ClipSegment(Graphics.ClipRect, s[0], s[1]).accepted);
  }
  EXPECT_EQ(LitCount(), 0);
}

TEST_F(RenderLayerTest, HugeValuesStayOnTheScreenLayer) {
  Layer(WidestArea(), 1, 3, 0, 10);
  MoveTo(1, -3.4e38f);
  // The height of this segment, 6.8e38, does not fit a float. It crosses the window near x = 1.5,
  // and the next DrawTo starts from its uncut end far above.
  DrawTo(2, 3.4e38f);
  DrawTo(3, 5);
  // The steep segment is cut to the window at both ends; nothing leaves the plot area.
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (PixelAt(x, y)) {
        EXPECT_TRUE(x >= AreaLeft && x <= AreaRight && y >= AreaTop && y <= AreaBottom)
            << x << "," << y;
      }
    }
  }
  EXPECT_GT(LitCount(), 0);
}

// Whether p lies on the segment a-b, up to the rounding of 32-bit cuts.
bool OnSegment(PlotPoint p, PlotPoint a, PlotPoint b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double px = static_cast<double>(p.x) - a.x;
  const double py = static_cast<double>(p.y) - a.y;
  const double length = std::hypot(dx, dy);
  // A segment without length would divide by zero below, so only its one point counts.
  if (length == 0) return p == a;
  // Distance from the line, and position along it, both relative to the segment's length.
  const double off = std::fabs(dx * py - dy * px) / length;
  const double along = (dx * px + dy * py) / (length * length);
  // The slack grows with the coordinates of a as well as with the length, because float rounding
  // is relative to the size of the values: a short segment far from the origin has coarse points
  // too.
  const double slack = 1e-5 * (length + std::fabs(a.x) + std::fabs(a.y));
  return off <= slack && along >= -1e-5 && along <= 1 + 1e-5;
}

// Many segments of every kind against several windows: whatever is accepted lies inside
// the window, and nothing drawn leaves the plot area.
TEST_F(RenderLayerTest, CutSegmentsStayInsideTheWindow) {
  // A fixed seed and wrapping unsigned arithmetic give the same segments on each run, so a failure
  // can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;  // 0 <= x < 1
  };
  const float scales[] = {1, 10, 1000, 1e6f, 1e30f, 3e38f};
  auto coordinate = [&](float low, float high) {
    const double span = static_cast<double>(high) - low;
    const float r = next();
    // About a fifth of the coordinates fall exactly on an edge, where the strict comparisons
    // matter and where random values would hardly ever land.
    if (r < 0.1f) return low;  // on the border
    if (r < 0.2f) return high;
    const float scale = scales[static_cast<int>(next() * 6) % 6];
    // Values read from data are finite: at most the largest 32-bit float.
    const double v = low + (next() * 3.0 - 1.0) * span * (scale / 10.0);
    // The clamp comes before the conversion, since a double beyond the float range cannot be
    // converted with a defined result. With scale 10 the values reach from one span below the low
    // edge to one span above the high edge.
    return static_cast<float>(std::clamp(v, -3.4e38, 3.4e38));
  };
  const PlotRect windows[] = {{0, 10, 0, 10}, {1, 1000, -20, 30}, {-3e30f, 3e30f, 1, 2}};
  for (const PlotRect& w : windows) {
    // The screen is cleared for each window, so the pixel scan after the loop judges the segments
    // of this window alone.
    ResetConsole();
    SetGraphicsMode();
    Layer(WidestArea(), w.x1, w.x2, w.y1, w.y2);
    for (int i = 0; i < 3000; ++i) {
      const PlotPoint from{coordinate(w.x1, w.x2), coordinate(w.y1, w.y2)};
      const PlotPoint to{coordinate(w.x1, w.x2), coordinate(w.y1, w.y2)};
      const ClippedSegment cut = ClipSegment(Graphics.ClipRect, from, to);
      if (cut.accepted) {
        EXPECT_EQ(RegionCode(Graphics.ClipRect, cut.from), 0)
            << from.x << "," << from.y << " " << to.x << "," << to.y;
        EXPECT_EQ(RegionCode(Graphics.ClipRect, cut.to), 0)
            << from.x << "," << from.y << " " << to.x << "," << to.y;
        EXPECT_TRUE(OnSegment(cut.from, from, to))
            << cut.from.x << "," << cut.from.y << " off " << from.x << "," << from.y << " " << to.x
            << "," << to.y;
        EXPECT_TRUE(OnSegment(cut.to, from, to)) << cut.to.x << "," << cut.to.y << " off " << from.x
                                                 << "," << from.y << " " << to.x << "," << to.y;
      }
      MoveTo(from.x, from.y);
      DrawTo(to.x, to.y);
      // This holds for accepted and rejected segments alike.
      EXPECT_EQ(Graphics.CurrentPoint, to);
    }
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        if (!PixelAt(x, y)) continue;
        // A fatal check ends the test at the first stray pixel, where a whole stray line would
        // otherwise report each of its pixels.
        ASSERT_TRUE(x >= AreaLeft && x <= AreaRight && y >= AreaTop && y <= AreaBottom)
            << x << "," << y << " in window " << w.x1 << ".." << w.x2;
      }
    }
  }
}

}  // namespace

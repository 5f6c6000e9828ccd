// Frame, grid and axes: step sizes, positions by repeated addition, and the pixels drawn.
#include "render_test_support.h"

namespace {

using render_test::AllLit;
using render_test::AreaBottom;
using render_test::AreaLeft;
using render_test::AreaRight;
using render_test::AreaTop;
using render_test::LitColumnsInRow;
using render_test::LitCount;
using render_test::LitRowsInColumn;
using render_test::RenderTest;
using render_test::WidestArea;

class RenderScaleTest : public RenderTest {
 protected:
  // Draws the decorations of the widest area over the view, as the plot command does.
  void Decorate(const ViewRange& view, int frame, int grid, int axes) {
    PlotConfig config = WidestArea();
    config.FrameOn = frame;
    config.GridOn = grid;
    config.AxesOn = axes;
    config.AxisDivisions = grid == 1 ? 5 : 10;
    Layer(config, view.ViewXMin, view.ViewXMax, view.ViewYMin, view.ViewYMax);
    DrawDecorations(config, view);
  }
};

// The tick columns two pixels below the bottom edge, and tick rows two left of the left edge.
constexpr int BelowBottom = AreaBottom + 2;
constexpr int LeftOfLeft = AreaLeft - 2;

TEST_F(RenderScaleTest, StepsFloorTheRangeBeforeDividing) {
  struct Case {
    float low, high;
    int divisions;
    float step;
  };
  const Case cases[] = {
      {1, 37, 10, 3.6f},    {0, 500, 10, 50}, {-3.5f, 10, 10, 1.3f}, {1, 1000, 10, 99.9f},
      {-20, 30, 10, 5},     {0, 100, 5, 20},  {0, 0.5f, 10, 0},      {1, 1.9f, 5, 0},
      {0.5f, 14, 10, 1.3f}, {1, 37, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleStep(c.low, c.high, c.divisions), c.step)
        << c.low << ".." << c.high << " / " << c.divisions;
  }
}

TEST_F(RenderScaleTest, PositionsByRepeatedAddition) {
  struct Case {
    float low, high, step;
    std::size_t count;
    float first, last;
  };
  const Case cases[] = {
      {1, 37, 3.6f, 11, 1, 37},            // the high edge is reached
      {1, 1000, 99.9f, 10, 1, 900.1f},     // the sum passes 1000 before the 11th
      {-3.5f, 10, 1.3f, 11, -3.5f, 9.5f},  // none at 10
      {-20, 30, 5, 11, -20, 30},           // exact steps
      {0, 500, 50, 11, 0, 500},
      {16777216, 16777220, 0.4f, 1, 16777216, 16777216},  // sticks at once
  };
  for (const Case& c : cases) {
    const std::vector<float> p = ScalePositions(c.low, c.high, c.step);
    ASSERT_EQ(p.size(), c.count) << c.low << ".." << c.high << " by " << c.step;
    EXPECT_EQ(p.front(), c.first);
    EXPECT_NEAR(p.back(), c.last, 1e-3);
    EXPECT_LE(p.back(), c.high);
  }
}

TEST_F(RenderScaleTest, StepsThatCannotAdvanceGiveNoOrFewPositions) {
  EXPECT_TRUE(ScalePositions(0, 0.5f, 0).empty());
  EXPECT_TRUE(ScalePositions(10, 1, -0.9f).empty());
  EXPECT_TRUE(ScalePositions(0, 10, std::numeric_limits<float>::quiet_NaN()).empty());
  EXPECT_TRUE(ScalePositions(0, 10, std::numeric_limits<float>::infinity()).empty());
  // A sum that moves for a while and then sticks ends at the position it sticks at.
  const std::vector<float> p = ScalePositions(16777200, 16777300, 0.6f);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back() + 0.6f, p.back());
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_GT(p[i], p[i - 1]);
}

TEST_F(RenderScaleTest, FrameAloneIsTheBorderOfThePlotArea) {
  Decorate({1, 37, 0, 500}, 1, 0, 0);
  EXPECT_TRUE(AllLit(AreaLeft, AreaTop, AreaRight, AreaTop));
  EXPECT_TRUE(AllLit(AreaLeft, AreaBottom, AreaRight, AreaBottom));
  EXPECT_TRUE(AllLit(AreaLeft, AreaTop, AreaLeft, AreaBottom));
  EXPECT_TRUE(AllLit(AreaRight, AreaTop, AreaRight, AreaBottom));
  const int width = AreaRight - AreaLeft + 1;
  const int height = AreaBottom - AreaTop + 1;
  EXPECT_EQ(LitCount(), 2 * width + 2 * height - 4);
}

TEST_F(RenderScaleTest, FrameKeepsThePen) {
  Layer(WidestArea(), 1, 37, 0, 500);
  MoveTo(7, 70);
  DrawFrame();
  EXPECT_EQ(Graphics.CurrentPoint, (PlotPoint{7, 70}));
  DrawScale(ScaleMode::Axes, 3.6f, 50, 1, 0);
  EXPECT_EQ(Graphics.CurrentPoint, (PlotPoint{7, 70}));
}

TEST_F(RenderScaleTest, GridWithoutFrameStillDrawsTheLowEdges) {
  // x 1..37 by 5 divisions: 7.2 apart, 6 lines, the last at 37 (the right edge);
  // y 0..500: 100 apart, 6 lines, the last at 500 (the top edge).
  Decorate({1, 37, 0, 500}, 0, 1, 0);
  EXPECT_TRUE(AllLit(AreaLeft, AreaTop, AreaLeft, AreaBottom));
  EXPECT_TRUE(AllLit(AreaLeft, AreaBottom, AreaRight, AreaBottom));
  // A row between two horizontal lines crosses every vertical line once.
  const int between = (ToPixel(1, 0).y + ToPixel(1, 100).y) / 2;
  EXPECT_EQ(LitColumnsInRow(between).size(), 6u);
  const int aside = (ToPixel(1, 0).x + ToPixel(8.2f, 0).x) / 2;
  EXPECT_EQ(LitRowsInColumn(aside).size(), 6u);
  // Nothing outside the plot area.
  EXPECT_TRUE(LitColumnsInRow(AreaTop - 1).empty());
  EXPECT_TRUE(LitColumnsInRow(AreaBottom + 1).empty());
}

TEST_F(RenderScaleTest, GridWhoseLastLineMissesTheHighEdge) {
  // y 0..13.5 by 5: 2.6 apart, the last line at 13; the top edge is lit only where the six
  // vertical lines (0, 100, ..., 500) start.
  Decorate({0, 500, 0, 13.5f}, 0, 1, 0);
  EXPECT_EQ(LitColumnsInRow(AreaTop).size(), 6u);
  EXPECT_TRUE(AllLit(AreaRight, AreaTop, AreaRight, AreaBottom));
  const int lastLine = ToPixel(0, 13).y;
  EXPECT_GT(lastLine, AreaTop);
  EXPECT_TRUE(AllLit(AreaLeft, lastLine, AreaRight, lastLine));
  int horizontal = 0;
  for (int y = AreaTop; y <= AreaBottom; ++y) {
    horizontal += LitColumnsInRow(y).size() == static_cast<std::size_t>(AreaRight - AreaLeft + 1);
  }
  EXPECT_EQ(horizontal, 6);
}

TEST_F(RenderScaleTest, AxesOnTheLowEdgesCarryElevenTicksEach) {
  Decorate({1, 37, 0, 500}, 0, 0, 1);
  // The x axis along the bottom edge, the y axis up the left edge.
  EXPECT_TRUE(AllLit(AreaLeft, AreaBottom, AreaRight, AreaBottom));
  EXPECT_TRUE(AllLit(AreaLeft, AreaTop, AreaLeft, AreaBottom));
  // Ticks reach two pixels beyond the edge: 11 below the bottom, 11 left of the left edge.
  const std::vector<int> tickColumns = LitColumnsInRow(BelowBottom);
  ASSERT_EQ(tickColumns.size(), 11u);
  EXPECT_EQ(tickColumns.front(), AreaLeft);
  EXPECT_EQ(tickColumns.back(), AreaRight);
  const std::vector<int> tickRows = LitRowsInColumn(LeftOfLeft);
  ASSERT_EQ(tickRows.size(), 11u);
  EXPECT_EQ(tickRows.front(), AreaTop);
  EXPECT_EQ(tickRows.back(), AreaBottom);
  // Each tick is five pixels across its axis.
  for (const int x : tickColumns) EXPECT_TRUE(AllLit(x, AreaBottom - 2, x, AreaBottom + 2));
  for (const int y : tickRows) EXPECT_TRUE(AllLit(AreaLeft - 2, y, AreaLeft + 2, y));
}

TEST_F(RenderScaleTest, AxesAcrossTheMiddle) {
  Decorate({1, 37, -20, 30}, 0, 0, 1);
  const int axisRow = ToPixel(1, 0).y;
  ASSERT_GT(axisRow, AreaTop);
  ASSERT_LT(axisRow, AreaBottom);
  EXPECT_TRUE(AllLit(AreaLeft, axisRow, AreaRight, axisRow));
  EXPECT_EQ(LitColumnsInRow(axisRow + 2).size(), 11u);
  EXPECT_EQ(LitColumnsInRow(axisRow - 2).size(), 11u);
  // The y ticks at -20, -15, ..., 30, from the bottom edge to the top edge.
  const std::vector<int> tickRows = LitRowsInColumn(LeftOfLeft);
  ASSERT_EQ(tickRows.size(), 11u);
  EXPECT_EQ(tickRows.front(), AreaTop);
  EXPECT_EQ(tickRows.back(), AreaBottom);
  for (int v = -20; v <= 30; v += 5) {
    EXPECT_TRUE(PixelAt(LeftOfLeft, ToPixel(1, static_cast<float>(v)).y)) << v;
  }
  // Nothing along the bottom edge: the x axis lies at 0.
  EXPECT_TRUE(LitColumnsInRow(BelowBottom).empty());
}

TEST_F(RenderScaleTest, TicksByFlooredStepStopBeforeTheTopEdge) {
  Decorate({1, 37, -3.5f, 10}, 0, 0, 1);
  const std::vector<int> tickRows = LitRowsInColumn(LeftOfLeft);
  ASSERT_EQ(tickRows.size(), 11u);
  EXPECT_EQ(tickRows.back(), AreaBottom);  // -3.5 at the bottom edge
  EXPECT_GT(tickRows.front(), AreaTop);    // none at 10
  EXPECT_EQ(tickRows.front(), ToPixel(1, 9.5f).y);
  // The y axis itself still reaches the top edge.
  EXPECT_TRUE(AllLit(AreaLeft, AreaTop, AreaLeft, AreaBottom));
}

TEST_F(RenderScaleTest, ZeroStepSkipsOnlyItsOwnPass) {
  // y 0..0.5: the y step is 0, so no y ticks; the y axis is still carried to the top.
  Decorate({1, 37, 0, 0.5f}, 0, 0, 1);
  EXPECT_TRUE(LitRowsInColumn(LeftOfLeft).empty());
  EXPECT_TRUE(AllLit(AreaLeft, AreaTop, AreaLeft, AreaBottom));
  EXPECT_EQ(LitColumnsInRow(BelowBottom).size(), 11u);
  EXPECT_TRUE(AllLit(AreaLeft, AreaBottom, AreaRight, AreaBottom));
}

TEST_F(RenderScaleTest, ZeroStepGridDrawsNoLinesOfThatPass) {
  Decorate({1, 37, 0, 0.5f}, 0, 1, 0);
  // Only the vertical lines: six columns, and no horizontal line at the bottom.
  const int middle = (AreaTop + AreaBottom) / 2;
  EXPECT_EQ(LitColumnsInRow(middle).size(), 6u);
  EXPECT_EQ(LitColumnsInRow(AreaBottom).size(), 6u);
}

TEST_F(RenderScaleTest, StickingSumDrawsOneTick) {
  // y 16777216..16777220: step 0.4 does not move the sum, so the pass draws the tick at the
  // low edge and ends. (So far from zero the scaling itself is coarse: the edge lands where
  // the 32-bit offset puts it.)
  Decorate({1, 37, 16777216, 16777220}, 0, 0, 1);
  const std::vector<int> tickRows = LitRowsInColumn(LeftOfLeft);
  ASSERT_EQ(tickRows.size(), 1u);
  EXPECT_EQ(tickRows.front(), ToPixel(1, 16777216).y);
}

TEST_F(RenderScaleTest, AxisOutsideTheWindowHasNoTicks) {
  // y -50..-10: the x axis at 0 lies above the window. Only the y axis and its ticks.
  Decorate({1, 37, -50, -10}, 0, 0, 1);
  const int height = AreaBottom - AreaTop + 1;
  EXPECT_TRUE(AllLit(AreaLeft, AreaTop, AreaLeft, AreaBottom));
  EXPECT_EQ(LitRowsInColumn(LeftOfLeft).size(), 11u);
  EXPECT_EQ(LitCount(), height + 11 * 4);

  // x -30..-5: the y axis at 0 lies right of the window.
  ResetConsole();
  SetGraphicsMode();
  Decorate({-30, -5, 0, 500}, 0, 0, 1);
  const int width = AreaRight - AreaLeft + 1;
  EXPECT_TRUE(AllLit(AreaLeft, AreaBottom, AreaRight, AreaBottom));
  EXPECT_EQ(LitColumnsInRow(BelowBottom).size(), 11u);  // step floor(25) / 10 = 2.5
  EXPECT_EQ(LitCount(), width + 11 * 4);
}

}  // namespace

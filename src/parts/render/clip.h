// Cutting a line to a rectangle by region codes: the plot's lines to the window.
#pragma once

// A rectangle by its edges: left, right, bottom, top.
struct PlotRect {
  float x1 = 0;
  float x2 = 0;
  float y1 = 0;
  float y2 = 0;
  friend constexpr bool operator==(const PlotRect&, const PlotRect&) = default;
};

struct PlotPoint {
  float x = 0;
  float y = 0;
  friend constexpr bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// Where a point lies against the rectangle: the sum of the edges it is beyond.
inline constexpr int RegionLeft = 1;
inline constexpr int RegionRight = 2;
inline constexpr int RegionBelow = 4;
inline constexpr int RegionAbove = 8;
int RegionCode(const PlotRect& clip, PlotPoint p);

struct ClippedSegment {
  bool accepted = false;  // false: nothing of the segment lies inside
  PlotPoint from;
  PlotPoint to;
};
ClippedSegment ClipSegment(const PlotRect& clip, PlotPoint from, PlotPoint to);

// The plot's drawing layer: data coordinates mapped onto the plot area, every line cut to
// the plot window, the frame, grid and axes, and the data line's text.
//
// All numbers are 32-bit floats and every operation is rounded on its own, in the order
// written here: the pixel a line lands on depends on it.
#pragma once

#include <string>
#include <vector>

#include "base/program_state.h"
#include "parts/render/clip.h"
#include "platform/console.h"

struct GraphicsState {
  PlotRect PlotViewport;  // screen fractions: 0..1 across, 0 (bottom)..1 (top) up
  PlotRect PlotWindow;    // data coordinates at the viewport's edges
  PlotRect ClipRect;      // every line is cut to it; equal to PlotWindow after SetWindow
  // fraction x = x * sx + tx, fraction y = y * sy + ty
  float sx = 1;
  float tx = 0;
  float sy = 1;
  float ty = 0;
  PlotPoint CurrentPoint;  // the start of the next DrawTo
  int DrawColour = 3;      // odd lights pixels, even clears them
};

extern GraphicsState Graphics;

// ---- Scaling and lines ----
void InitGraphics();
void SetViewport(float x1, float x2, float y1, float y2);
void SetViewport(const PlotRect& viewport);
// A window of zero width or height, or one whose width, height or scale is not a finite
// number, raises 11 at Site::ScaleX / Site::ScaleY.
void SetWindow(float x1, float x2, float y1, float y2);
void SetColour(float colour);  // 0..3 rounded; anything else is ignored
void MoveTo(float x, float y);
void DrawTo(float x, float y);  // the part inside ClipRect (ClipSegment); the pen goes to (x, y)
Pixel ToPixel(float x, float y);
// The plot area's edges on the 80 x 25 text grid as screen fractions.
PlotRect PlotAreaViewport(const PlotConfig& config);

// ---- Frame, grid and axes ----
enum class ScaleMode { Grid, Axes };

// floor(high - low) / divisions; 0 when divisions is not positive.
float ScaleStep(float low, float high, int divisions);
// The grid line or tick positions of one pass: from low by repeated addition of step while
// the position is not above high. A step that is 0 (or not a positive number) gives none; a
// step too small to move the running sum ends the pass at the position it sticks at.
std::vector<float> ScalePositions(float low, float high, float step);

void DrawFrame();
void DrawScale(ScaleMode mode, float stepX, float stepY, float yAxisX, float xAxisY);
// Frame, grid and axes as PlotConfig asks for them, over the current window.
void DrawDecorations(const PlotConfig& config, const ViewRange& view);
// The series as one connected line: x the point number, y its value.
void DrawSeries();

// ---- The data line (row 24) ----
std::string DataLineText();

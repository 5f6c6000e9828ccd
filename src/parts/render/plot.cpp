// The drawing of a plot: the graphics screen, frame, grid or axes, the series, the clean
// copy of the picture, the data line on row 24, and the wait for the next command.
#include "base/base.h"
#include "parts/render/drawing_layer.h"
#include "parts/render/render.h"

namespace {

constexpr int PlotScreenKeys = KeySet(F1, F2, F3, F4, F5, F6, F7, F9, F10);
constexpr FunctionKey DataLineKey = F10;
constexpr int DataLineRow = 24;
constexpr int DataLineBlanks = 78;

void SetKeys(int mask) {
  State.LiveKeyMask = mask;
  ShowKeyBar();
}

std::string NumberText(float x) {
  return NumberForm(x) + ' ';
}

float Increment(float low, float high, int divisions) {
  if (divisions <= 0) return 0;
  const float range = high - low;
  return range / static_cast<float>(divisions);
}

}  // namespace

void DrawSeries() {
  const int count = std::clamp(State.PointCount, 0, MaxPointSlots - 1);
  if (count < 1) return;
  MoveTo(1, State.PointValues[1]);
  for (int i = 2; i <= count; ++i) DrawTo(static_cast<float>(i), State.PointValues[i]);
}

std::string DataLineText() {
  const ViewRange& v = State.ViewRange;
  const int divisions = State.PlotConfig.AxisDivisions;
  std::string text = "X-axis: ";
  text += NumberText(v.ViewXMin);
  text += " to ";
  text += NumberText(v.ViewXMax);
  text += " inc: ";
  text += NumberText(Increment(v.ViewXMin, v.ViewXMax, divisions));
  text += "   Y-axis: ";
  text += NumberText(v.ViewYMin);
  text += " to ";
  text += NumberText(v.ViewYMax);
  text += " inc: ";
  text += NumberText(Increment(v.ViewYMin, v.ViewYMax, divisions));
  return text;
}

void ToggleDataLine() {
  SetCursor(DataLineRow, 1, false);
  if (State.DataLineState > 0) {
    PrintText(std::string(DataLineBlanks, ' '));
  } else {
    PrintText(DataLineText());
  }
  State.DataLineState = -State.DataLineState;
}

void DrawPlotPicture() {
  const ViewRange view = State.ViewRange;
  SetWindow(view.ViewXMin, view.ViewXMax, view.ViewYMin, view.ViewYMax);
  SetColour(3);
  DrawDecorations(State.PlotConfig, view);
  DrawSeries();
}

namespace {

// The graphics screen for a plot: for a new one the plot area PlotConfig gives.
void StartPlotScreen(PlotArea area) {
  if (area == PlotArea::FromConfig) {
    InitGraphics();
    SetViewport(PlotAreaViewport(State.PlotConfig));
  }
  SetGraphicsMode();
  State.LabelModeActive = 0;
}

void PrintDataLine() {
  SetCursor(DataLineRow, 1, false);
  PrintText(DataLineText());
}

}  // namespace

void DrawPlotScreen(bool dataLine) {
  StartPlotScreen(PlotArea::FromConfig);
  DrawPlotPicture();
  // What of a long data line would run on into row 25 lies under DrawPlot's keys.
  if (dataLine) PrintAtHidden(DataLineRow, 1, DataLineText().substr(0, TextColumns));
}

void DrawPlot(PlotArea area) {
  StartPlotScreen(area);
  SetKeys(MenuKeyOnly);
  DrawPlotPicture();

  SetKeys(NoKeys);
  CopyToCleanImage();
  PrintDataLine();

  BindKeyTrap(DataLineKey, ToggleDataLine);
  KeyTrapOn(DataLineKey);
  State.DataLineState = 1;
  State.PlotDrawn = 1;
  SetKeys(PlotScreenKeys);
  MenuWait();
}

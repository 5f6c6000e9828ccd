// F1: the start of a plot run, up to the data file chooser; the plot chain goes on from
// there.
#include "parts/data/data.h"
#include "top/top.h"

void PlotRunReset() {
  State.PlotDrawn = 0;
  KeyTrapOff(F10);
  State.LiveKeyMask = MenuKeyOnly;
  State.PlotLoaded = 0;
  ShowKeyBar();
  // Only a plot on the graphics screen is cleared away here; from the text screens the
  // chooser draws its own screen.
  if (Console().mode != ScreenMode::Text) SetTextMode();
  State.LabelModeActive = 0;
  State.SeriesMin = 1000000;
  State.SeriesMax = -1000000;
  State.PointCount = 0;
}

void PlotCommand() {
  PlotRunReset();
  State.DataFileKind = DataFileKind::Report;
  State.ChooserPrompt = "Which file do you want to plot:";
  ChooseDataFile();
  ContinuePlotCommand();
}

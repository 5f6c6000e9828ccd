// The data series both readers fill, its progress lines, and the messages with which the
// readers give up.
#include "program.h"

#include "control/control.h"
#include "control/program_state.h"
#include "data/data.h"
#include "data/readers.h"

int PointCapacity() {
  return std::clamp(State.MaxPoints, 0, MaxPointSlots - 1);
}

void AddPointValue(float value) {
  if (State.PointCount >= PointCapacity()) return;
  ++State.PointCount;
  State.PointValues[static_cast<std::size_t>(State.PointCount)] = value;
  // The first value sets both ends of the range, so that the range is always one the data
  // has, whatever the reset values were.
  if (State.PointCount == 1) {
    State.SeriesMax = value;
    State.SeriesMin = value;
    return;
  }
  if (value > State.SeriesMax) State.SeriesMax = value;
  if (value < State.SeriesMin) State.SeriesMin = value;
}

void ShowProgress() {
  SetCursor(10, 25, false);
  PrintText(" number of data points = ");
  PrintNumber(static_cast<float>(State.PointCount));
  SetCursor(12, 25, false);
  PrintText(" maximum value         = ");
  PrintNumber(State.SeriesMax);
  PrintText("      ");
  SetCursor(14, 25, false);
  PrintText(" minimum value         = ");
  PrintNumber(State.SeriesMin);
  PrintText("      ");
}

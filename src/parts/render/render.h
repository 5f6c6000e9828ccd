// Plot rendering: the drawing layer, frame, grid and axes, the series and the data line.
#pragma once

#include <string>

// Where a plot is drawn: in the plot area PlotConfig gives (a new plot), or in the one the
// plot on the screen was drawn in (the view menu's re-plot with new ranges).
enum class PlotArea { FromConfig, Kept };

// Draws the plot on the graphics screen, keeps its clean copy, writes the data line and
// continues in MenuWait with the plot screen's keys.
[[noreturn]] void DrawPlot(PlotArea area);
// The frame, grid or axes and the series over ViewRange, in the plot area set last, on the
// graphics screen as it stands: the picture alone, without keys or data line.
void DrawPlotPicture();
// A new plot's screen as DrawPlot leaves it, rows 1-24, without its keys, its clean copy or
// the wait: the graphics screen, the picture in the plot area PlotConfig gives and, with
// `dataLine`, the data line on row 24. Row 25, where DrawPlot shows its keys, stays blank,
// also under a data line longer than the row.
void DrawPlotScreen(bool dataLine);
void ToggleDataLine();  // F10

// Plot rendering: the drawing layer, frame, grid and axes, the series and the data line.
#pragma once

#include <string>

// Draws the plot and continues in MenuWait. The plot command enters at step 1, the view
// menu's re-plot at step 2 (keeping the previous viewport).
[[noreturn]] void DrawPlot(int fromStep = 1);
void ToggleDataLine();  // F10
// Writes the screen to SCREEN.BAS on the data drive and reads it back into CleanPlotImage.
void CopyToCleanImage();

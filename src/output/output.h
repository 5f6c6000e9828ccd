// Plot output: save and load, screen printing, label mode.
#pragma once

void SavePlot();  // F2
void LoadPlot();  // F3
void PrintScreen();  // F4
void LabelMode();  // F6
void ToggleLabelCursor();

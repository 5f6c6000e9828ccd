// Plot output: save and load, screen printing, label mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

void SavePlot();     // F2
void LoadPlot();     // F3
void PrintScreen();  // F4
void LabelMode();    // F6
void ToggleLabelCursor();

// ---- Label mode ----
// The label cursor cell's top-left pixel: LabelX 0..632, LabelY 0..192.
extern int LabelX;
extern int LabelY;
// One key of label mode's key loop (a key as PollKey gives it).
void LabelKey(std::string_view key);
// Writes the glyph of `code` (32..126) from TextTable over the cursor cell.
void PutGlyph(int code);
// Puts the cursor cell back as CleanPlotImage has it.
void EraseLabelCell();
// 8 while Scroll Lock is on, 1 while it is off.
int ReadLabelStep();

// ---- Save ----
// Whether a typed name (already cut at its first point) can name a saved plot.
bool IsAcceptablePlotName(std::string_view name);

// ---- Printing ----
// Sends a strip (an 8 x 200 ImageBlock) as 400 dot columns, bottom screen row first,
// each byte twice; returns 0, or the printer's fault bits at the first byte refused.
int PrintStrip(const ImageBlock& strip);

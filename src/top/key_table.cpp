// The key table: which command each function key runs while it is live, and its label on
// row 25. The base's key bar draws and binds from it.
#include "parts/output/output.h"
#include "parts/render/render.h"
#include "top/top.h"

namespace {

const KeyTable Commands = {{
    {PlotCommand, "1-Plot", 1},
    {SavePlot, "2-Save", 9},
    {LoadPlot, "3-Load", 17},
    {PrintScreen, "4-Print", 25},
    {ViewMenu, "5-View", 33},
    {LabelMode, "6-Label", 41},
    {ToggleKeyRow, "7-Kyoff", 49},
    {RefuseKey, "", 0},
    {MainMenu, "9-Menu", 65},
    {ToggleDataLine, "10-Data", 73},
}};

}  // namespace

const KeyTable& CommandKeys() {
  return Commands;
}

// Shared set-up for the plot rendering tests: a cleared graphics screen, the program state
// at its start values and a drawing layer over a chosen plot area and window.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/program_state.h"
#include "platform/pc.h"
#include "parts/render/drawing_layer.h"
#include "test_pc.h"

namespace render_test {

// The widest plot area the configuration form allows: rows 3..22, columns 2..78, which
// spans pixel columns 15..623 and pixel rows 24..176.
inline PlotConfig WidestArea() {
  PlotConfig config;
  config.PlotTop = 3;
  config.PlotBottom = 22;
  config.PlotLeft = 2;
  config.PlotRight = 78;
  config.AxisDivisions = 10;
  return config;
}
inline constexpr int AreaLeft = 15;
inline constexpr int AreaRight = 623;
inline constexpr int AreaTop = 24;
inline constexpr int AreaBottom = 176;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_pc::ResetPc();
    test_pc::ResetProgram();
    SetGraphicsMode();
  }
  void TearDown() override { test_pc::ResetPc(); }

  // The drawing layer as the plot command sets it up, over `config` and the window.
  static void Layer(const PlotConfig& config, float x1, float x2, float y1, float y2) {
    InitGraphics();
    SetViewport(PlotAreaViewport(config));
    SetWindow(x1, x2, y1, y2);
    SetColour(3);
  }
};

inline int LitCount() {
  int lit = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) lit += PixelAt(x, y) ? 1 : 0;
  }
  return lit;
}

// The lit rows of one pixel column, top to bottom.
inline std::vector<int> LitRowsInColumn(int x) {
  std::vector<int> rows;
  for (int y = 0; y < ScreenHeight; ++y) {
    if (PixelAt(x, y)) rows.push_back(y);
  }
  return rows;
}

// The lit columns of one pixel row, left to right.
inline std::vector<int> LitColumnsInRow(int y) {
  std::vector<int> columns;
  for (int x = 0; x < ScreenWidth; ++x) {
    if (PixelAt(x, y)) columns.push_back(x);
  }
  return columns;
}

// Whether every pixel of the rectangle x1..x2, y1..y2 (ends included) is lit.
inline bool AllLit(int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (!PixelAt(x, y)) return false;
    }
  }
  return true;
}

}  // namespace render_test

// The series, the data line and its toggle, and the clean copy of the picture.
#include <filesystem>
#include <functional>
#include <string>

#include "render_test_support.h"

#include "base/sites.h"
#include "platform/files.h"
#include "parts/render/render.h"

namespace {

using render_test::AreaBottom;
using render_test::AreaLeft;
using render_test::AreaRight;
using render_test::AreaTop;
using render_test::LitColumnsInRow;
using render_test::LitCount;
using render_test::RenderTest;
using render_test::WidestArea;

// Checks plotting against what reaches the display: tests put points in State, set a window with
// Layer, call the drawing code, then read back pixels, characters or display memory. The fixtures
// build on each other. The first fills the series and reads the screen, the next adds a temporary
// folder mapped as drive A for the clean copy, and the last prepares a full configuration for
// DrawPlot. State, Graphics and the display are shared with the code under test, so each test sets
// its range, points and configuration before it draws.
class RenderPlotTest : public RenderTest {
 protected:
  void Series(std::initializer_list<float> values) {
    State.PointCount = 0;
    for (const float v : values) State.PointValues[++State.PointCount] = v;
  }
  static std::string Row(int row) {
    std::string text;
    for (int column = 1; column <= TextColumns; ++column) {
      text += static_cast<char>(ReadScreenChar(row, column));
    }
    return text;
  }
  static bool PixelRowsDark(int top, int bottom) {
    for (int y = top; y <= bottom; ++y) {
      if (!LitColumnsInRow(y).empty()) return false;
    }
    return true;
  }
};

// ---- The series ----

TEST_F(RenderPlotTest, TwoPointsAreOneSegment) {
  Series({100, 400});
  Layer(WidestArea(), 1, 2, 0, 500);
  DrawSeries();
  const Pixel from = ToPixel(1, 100);
  const Pixel to = ToPixel(2, 400);
  EXPECT_EQ(from.x, AreaLeft);
  EXPECT_EQ(to.x, AreaRight);
  EXPECT_TRUE(PixelAt(from.x, from.y));
  EXPECT_TRUE(PixelAt(to.x, to.y));
  EXPECT_EQ(LastPixel(), to);
  // A line of long axis x: one pixel in each column.
  EXPECT_EQ(LitCount(), AreaRight - AreaLeft + 1);
}

// Point 3 is 30 in a window ending at 10. From 8 at x 2, the line rises 22 per unit and meets the
// top at about x 2.09; coming down it re-enters at about x 3.91. The pen still ends at the uncut
// last point, 5 and 2.
TEST_F(RenderPlotTest, SpikeIsCutAtTheTopEdge) {
  Series({2, 8, 30, 8, 2});
  Layer(WidestArea(), 1, 5, 0, 10);
  DrawSeries();
  EXPECT_TRUE(PixelRowsDark(0, AreaTop - 1));
  // The line reaches the top edge on the way up and on the way down, and is missing
  // between: the two cut ends on row 24 lie on either side of point 3's column.
  const std::vector<int> top = LitColumnsInRow(AreaTop);
  ASSERT_EQ(top.size(), 2u);
  const int spike = ToPixel(3, 10).x;
  EXPECT_LT(top[0], spike);
  EXPECT_GT(top[1], spike);
  EXPECT_TRUE(render_test::LitRowsInColumn(spike).empty());
  EXPECT_EQ(Graphics.CurrentPoint, (PlotPoint{5, 2}));
}

TEST_F(RenderPlotTest, SeriesWhollyAboveTheWindowDrawsNothing) {
  Series({20, 30, 25, 40});
  Layer(WidestArea(), 1, 4, 0, 10);
  // Puts the last pixel at a known place without lighting anything, so the later check can tell
  // that DrawSeries left it alone.
  DrawLine(3, 3, 3, 3, 0);
  DrawSeries();
  EXPECT_EQ(LitCount(), 0);
  EXPECT_EQ(LastPixel(), (Pixel{3, 3}));
}

TEST_F(RenderPlotTest, PointsOutsideTheXRangeLeaveTheLineAtTheEdges) {
  Series({5, 5, 5, 5, 5, 5});
  // The window covers x 2 to 4 while the points run from 1 to 6, so the flat line enters and
  // leaves through the side edges and fills exactly one row.
  Layer(WidestArea(), 2, 4, 0, 10);
  DrawSeries();
  const int row = ToPixel(3, 5).y;
  const std::vector<int> lit = LitColumnsInRow(row);
  EXPECT_EQ(lit.size(), static_cast<std::size_t>(AreaRight - AreaLeft + 1));
  EXPECT_EQ(lit.front(), AreaLeft);
  EXPECT_EQ(lit.back(), AreaRight);
  EXPECT_EQ(LitCount(), AreaRight - AreaLeft + 1);
}

TEST_F(RenderPlotTest, NoPointsOrOnePointDrawNothing) {
  Layer(WidestArea(), 1, 37, 0, 500);
  Series({});
  DrawSeries();
  Series({250});
  DrawSeries();
  EXPECT_EQ(LitCount(), 0);
  // A single point draws nothing but still moves the pen to it.
  EXPECT_EQ(Graphics.CurrentPoint, (PlotPoint{1, 250}));
}

// ---- The data line ----

struct LineCase {
  ViewRange view;
  int divisions;
  const char* text;
};

// Increments here are the plain range over the divisions: -3.5 to 10 by 10 gives 13.5 / 10 = 1.35.
// The tick step floors the range first and would give 1.3. Numbers that are not negative carry a
// leading blank, and fractions drop the zero before the point.
TEST_F(RenderPlotTest, DataLineShowsRangesAndUnflooredIncrements) {
  const LineCase cases[] = {
      {{1, 37, 0, 500}, 10, "X-axis:  1  to  37  inc:  3.6    Y-axis:  0  to  500  inc:  50 "},
      {{1, 37, -3.5f, 10},
       10,
       "X-axis:  1  to  37  inc:  3.6    Y-axis: -3.5  to  10  inc:  1.35 "},
      {{1, 1000, -20, 30},
       5,
       "X-axis:  1  to  1000  inc:  199.8    Y-axis: -20  to  30  inc:  10 "},
      {{-5, 5, 0.25f, 0.75f},
       10,
       "X-axis: -5  to  5  inc:  1    Y-axis:  .25  to  .75  inc:  .05 "},
  };
  for (const LineCase& c : cases) {
    State.ViewRange = c.view;
    State.PlotConfig.AxisDivisions = c.divisions;
    EXPECT_EQ(DataLineText(), c.text);
  }
  State.ViewRange = cases[0].view;
  State.PlotConfig.AxisDivisions = 10;
  EXPECT_EQ(DataLineText().size(), 63u);
}

TEST_F(RenderPlotTest, DataLineTogglesBetweenBlanksAndTheSameText) {
  State.ViewRange = {1, 37, 0, 500};
  State.PlotConfig.AxisDivisions = 10;
  const std::string text = DataLineText();
  SetCursor(24, 1, false);
  PrintText(text);
  // Printing the text by hand does not record that it is shown; 1 marks it as visible, so the
  // first toggle blanks it.
  State.DataLineState = 1;
  ASSERT_EQ(Row(24).substr(0, text.size()), text);
  // Text row 24 covers pixel rows 23 * 8 = 184 to 191.
  ASSERT_FALSE(PixelRowsDark(184, 191));
  // Taken by value, so the last comparison is against the picture as it was before both toggles.
  const ScreenImage shown = DisplayMemory();

  ToggleDataLine();
  EXPECT_EQ(State.DataLineState, -1);
  EXPECT_EQ(Row(24).substr(0, 78), std::string(78, ' '));
  EXPECT_TRUE(PixelRowsDark(184, 191));
  EXPECT_FALSE(CursorVisible());

  ToggleDataLine();
  EXPECT_EQ(State.DataLineState, 1);
  EXPECT_EQ(Row(24).substr(0, text.size()), text);
  EXPECT_EQ(DisplayMemory(), shown);
}

TEST_F(RenderPlotTest, DataLineTextFollowsTheCurrentRange) {
  State.ViewRange = {1, 37, 0, 500};
  State.PlotConfig.AxisDivisions = 10;
  State.DataLineState = -1;
  // Changed while the line is hidden, so the toggle has to build its text from the new range: (25
  // - 5) / 10 = 2 and (200 - 100) / 10 = 10.
  State.ViewRange = {5, 25, 100, 200};
  ToggleDataLine();
  const std::string expected = "X-axis:  5  to  25  inc:  2    Y-axis:  100  to  200  inc:  10 ";
  EXPECT_EQ(Row(24).substr(0, expected.size()), expected);
}

// ---- The clean copy ----

class RenderCopyTest : public RenderPlotTest {
 protected:
  void SetUp() override {
    RenderPlotTest::SetUp();
    MapDrive('A', folder_.Path().string(), false);
    State.DataDrive = 'A';
  }
  // A framed series on the screen, and a clean copy that differs from it.
  void DrawAPlot() {
    Series({2, 8, 30, 8, 2});
    Layer(WidestArea(), 1, 5, 0, 10);
    DrawFrame();
    DrawSeries();
    // A fill pattern unlike the drawn screen, so a copy that never happened cannot pass as equal.
    State.CleanPlotImage.fill(0x55);
  }
  test_pc::TempFolder folder_;
};

TEST_F(RenderCopyTest, CopyWritesScreenBasAndReadsItBack) {
  DrawAPlot();
  CopyToCleanImage();

  EXPECT_EQ(State.CleanPlotImage, DisplayMemory());
  std::filesystem::path file;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) file = entry.path();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.filename().string(), "SCREEN.BAS");
  const std::string bytes = test_pc::ReadHostFile(file);
  // Seven header bytes, 16384 bytes of picture and one closing byte. Asserted first because the
  // comparison below reads the file's bytes without a bounds check of its own.
  ASSERT_EQ(bytes.size(), 16392u);
  // The explicit length is needed because the literal contains zero bytes, and the first would
  // otherwise end the string.
  EXPECT_EQ(bytes.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 26);
  const ScreenImage& screen = DisplayMemory();
  EXPECT_TRUE(std::equal(screen.begin(), screen.end(), bytes.begin() + 7,
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
}

TEST_F(RenderCopyTest, CopyReplacesTheOldFile) {
  Layer(WidestArea(), 1, 5, 0, 10);
  DrawFrame();
  CopyToCleanImage();
  // Blanks the screen, so the second copy has different contents from the first.
  SetGraphicsMode();
  CopyToCleanImage();
  EXPECT_EQ(State.CleanPlotImage, ScreenImage{});
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    ++files;
  EXPECT_EQ(files, 1);
}

// A drive the host will not let be written keeps the copy in memory, silently: mapped
// read-only, or a folder standing under the copy's name.
TEST_F(RenderCopyTest, AnUnwritableDriveKeepsTheCopyInMemory) {
  const std::string bas = folder_.Path().string() + "/SCREEN.BAS";
  const std::vector<std::function<void()>> unwritable = {
      [&] { MapDrive('A', folder_.Path().string(), true); },
      [&] { std::filesystem::create_directory(bas); },
  };
  for (std::size_t i = 0; i < unwritable.size(); ++i) {
    SCOPED_TRACE(i);
    // Undoes the read-only mapping left by the first round, so the second fails only because of
    // the folder.
    MapDrive('A', folder_.Path().string(), false);
    unwritable[i]();
    DrawAPlot();
    CopyToCleanImage();
    EXPECT_EQ(State.CleanPlotImage, DisplayMemory());
    // Holds both when nothing was created and when the name belongs to a directory.
    EXPECT_EQ(std::filesystem::is_regular_file(bas), false);
    std::filesystem::remove(bas);
    SetGraphicsMode();
  }
}

// The write-protect tab set while the program runs is answered as every write is.
TEST_F(RenderCopyTest, TheWriteProtectTabIsRaised) {
  // Unlike a drive mapped read-only, which is passed over silently, this protection surfaces as an
  // error carrying its code and site.
  SetDriveProtected('A', true);
  try {
    CopyToCleanImage();
    ADD_FAILURE() << "no error raised";
  } catch (const UnhandledError& e) {
    EXPECT_EQ(e.code, ErrorCode::DiskWriteProtected);
    EXPECT_EQ(e.site, OperationSite(Site::CopySaveImage));
  }
}

// ---- The whole plot ----

class DrawPlotTest : public RenderCopyTest {
 protected:
  void SetUp() override {
    RenderCopyTest::SetUp();
    Series({2, 8, 30, 8, 2});
    State.PlotConfig = WidestArea();
    State.PlotConfig.FrameOn = 1;
    State.PlotConfig.AxesOn = 1;
    State.ViewRange = {1, 5, 0, 10};
  }
  // The display memory of text rows 1-23, above the data line and the key bar.
  static std::vector<std::uint8_t> PlotRows() {
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 23 * 8; ++y) {
      for (int x = 0; x < ScreenWidth; x += 8) {
        // One byte holds eight pixels, hence the step of 8. Going through the offset function
        // lists the bytes from top to bottom, however display memory orders its rows.
        rows.push_back(DisplayMemory()[static_cast<std::size_t>(ScreenImageOffset(x, y))]);
      }
    }
    return rows;
  }
  static std::vector<std::uint8_t> Plotted(PlotArea area) {
    // DrawPlot leaves by throwing GoToMenuWait, so the exception is the normal end and the picture
    // is read afterwards.
    EXPECT_THROW(DrawPlot(area), GoToMenuWait);
    return PlotRows();
  }
};

// The picture drawn alone, without keys, clean copy or data line, is the plot's.
TEST_F(DrawPlotTest, ThePictureAloneIsThePlotsPicture) {
  const std::vector<std::uint8_t> plot = Plotted(PlotArea::FromConfig);
  // Clears the first plot away, so the match can come only from the new drawing.
  SetGraphicsMode();
  InitGraphics();
  SetViewport(PlotAreaViewport(State.PlotConfig));
  DrawPlotPicture();
  EXPECT_EQ(PlotRows(), plot);
  // Rules out two blank pictures comparing equal.
  EXPECT_GT(LitCount(), 0);
}

// A new plot takes its area from PlotConfig; a re-plot keeps the area it was drawn in.
TEST_F(DrawPlotTest, AReplotKeepsThePlotArea) {
  const std::vector<std::uint8_t> wide = Plotted(PlotArea::FromConfig);
  // Moves the left edge between plots: Kept must ignore it, and the following FromConfig must pick
  // it up. The first plot has to come before, since it sets the area that is kept.
  State.PlotConfig.PlotLeft = 40;
  EXPECT_EQ(Plotted(PlotArea::Kept), wide);
  EXPECT_NE(Plotted(PlotArea::FromConfig), wide);
}

}  // namespace

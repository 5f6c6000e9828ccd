// The plot-configuration form: where the plot area lies on the text grid, the grid, axes
// and frame switches, and the three questions (save as default, save for this file, view
// menu). Sets PlotConfig, and ViewRange when the view menu is not asked for.
#include "base/base.h"
#include "parts/forms/forms.h"

namespace {

constexpr FormLine ConfigLines[] = {
    {"Top edge of plot      (3-21) [", 9, 7, 37, 39, "  ", 'N'},
    {"Bottom edge of plot   (4-22) [", 11, 7, 37, 39, "  ", 'N'},
    {"Left edge of plot     (2-77) [", 13, 7, 37, 39, "  ", 'N'},
    {"Right edge of plot    (3-78) [", 15, 7, 37, 39, "  ", 'N'},
    {"Grid (Y/N)                    [", 17, 7, 38, 39, " ", '?'},
    {"Axes (Y/N)                    [", 19, 7, 38, 39, " ", '?'},
    {"Frame (Y/N)                   [", 21, 7, 38, 39, " ", '?'},
    {"Default configuration? (Y/N) [", 9, 44, 74, 75, "N", '?'},
    {"Save for this file? (Y/N)    [", 11, 44, 74, 75, "N", '?'},
    {"View menu? (Y/N)             [", 13, 44, 74, 75, "Y", '?'},
};
constexpr int ConfigFieldCount = 10;

struct EdgeLimits {
  int smallest;
  int largest;
};
constexpr EdgeLimits TopEdge{3, 21};
constexpr EdgeLimits BottomEdge{4, 22};
constexpr EdgeLimits LeftEdge{2, 77};
constexpr EdgeLimits RightEdge{3, 78};
enum ConfigItem { Top, Bottom, Left, Right, Grid, Axes, Frame };

// The cells each checked item is read from: row, first column, width. An edge is read from
// columns 37 and 38 of its row, whatever its field's width.
struct ItemCells {
  int row;
  int column;
  int width;
};
constexpr ItemCells CheckedCells[ConfigItems] = {
    {9, 37, 2}, {11, 37, 2}, {13, 37, 2}, {15, 37, 2}, {17, 38, 1}, {19, 38, 1}, {21, 38, 1},
};

// The code of character i of a text; a blank past its end.
int CodeAt(std::string_view text, std::size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
}

// A blank character is skipped, so "5 ", " 5" and "05" all read as 5. Both blank: no entry.
std::optional<int> ReadEdge(std::string_view text) {
  const int first = CodeAt(text, 0);
  const int second = CodeAt(text, 1);
  if (first == ' ' && second == ' ') return std::nullopt;
  if (first == ' ') return second - 48;
  if (second == ' ') return first - 48;
  return 10 * (first - 48) + (second - 48);
}

bool OutsideLimits(int value, const EdgeLimits& limits) {
  return value > limits.largest || value < limits.smallest;
}

// A failure whose message the form shows, or with `shown` false keeps unshown.
AcceptResult Fail(int field, int message, bool shown = true) {
  AcceptResult result{false, field, {}, {}};
  (shown ? result.message : result.unshown) = ValidationMessage(message);
  return result;
}

// Reads one edge into `target` (0 when it has no entry) and checks its limits. The left and
// right edges fail without a message on the form.
std::optional<AcceptResult> CheckEdge(std::string_view text, const EdgeLimits& limits,
                                      int field, bool withMessages, int& target) {
  const std::optional<int> edge = ReadEdge(text);
  target = edge.value_or(0);
  if (!edge) return Fail(field, 3, withMessages);
  if (OutsideLimits(*edge, limits)) return Fail(field, 6, withMessages);
  return std::nullopt;
}

bool IsYes(std::string_view text) {
  return CodeAt(text, 0) == 'Y';
}

bool CellHolds(int row, int column, char c) {
  return ReadScreenChar(row, column) == c;
}

}  // namespace

void SetDefaultViewRange() {
  State.ViewRange.ViewXMin = 1;
  State.ViewRange.ViewXMax = static_cast<float>(State.PointCount);
  State.ViewRange.ViewYMin = Floor(State.SeriesMin);
  State.ViewRange.ViewYMax = Floor(State.SeriesMax);
}

std::vector<FormField> ConfigFormFields() {
  return FormLineFields(ConfigLines);
}

void DrawConfigForm() {
  PrintAt(3, 23, "PLOT CONFIGURATION MENU FOR : ");
  PrintText(State.DataFileBase);
  DrawFormLines(ConfigLines);
  PrintAt(5, 23, "Push 'F10' to accept configuration");
}

ConfigTexts ConfigTextsFromScreen() {
  ConfigTexts texts;
  for (int i = 0; i < ConfigItems; ++i) {
    const ItemCells& cells = CheckedCells[i];
    texts[static_cast<std::size_t>(i)] = CellText(cells.row, cells.column, cells.width);
  }
  return texts;
}

AcceptResult CheckConfigTexts(const ConfigTexts& texts, PlotConfig& config) {
  if (auto failed = CheckEdge(texts[Top], TopEdge, 1, true, config.PlotTop)) return *failed;
  if (auto failed = CheckEdge(texts[Bottom], BottomEdge, 2, true, config.PlotBottom)) {
    return *failed;
  }
  if (config.PlotTop >= config.PlotBottom) return Fail(2, 4);
  if (auto failed = CheckEdge(texts[Left], LeftEdge, 3, false, config.PlotLeft)) return *failed;
  if (auto failed = CheckEdge(texts[Right], RightEdge, 4, false, config.PlotRight)) {
    return *failed;
  }
  if (config.PlotRight <= config.PlotLeft) return Fail(4, 5);

  config.GridOn = IsYes(texts[Grid]) ? 1 : 0;
  config.AxesOn = IsYes(texts[Axes]) ? 1 : 0;
  if (config.GridOn == 1 && config.AxesOn == 1) return Fail(6, 7);
  config.FrameOn = IsYes(texts[Frame]) ? 1 : 0;
  config.AxisDivisions = config.GridOn == 1 ? 5 : 10;
  return {};
}

AcceptResult ConfigAcceptCheck(std::vector<FormField>&) {
  const ConfigTexts texts = ConfigTextsFromScreen();
  const AcceptResult checked = CheckConfigTexts(texts, State.PlotConfig);
  if (!checked.passed) return checked;
  // The questions count as answered no only when their cell holds "N".
  if (!CellHolds(9, 74, 'N')) SaveDefaultConfig(texts);
  if (!CellHolds(11, 74, 'N')) SaveFileConfig(texts);
  if (!CellHolds(13, 74, 'N')) {
    RunViewForm();
  } else {
    SetDefaultViewRange();
  }
  return {};
}

void ConfigurePlot() {
  SetTextMode();
  State.LiveKeyMask = FormKeys;
  State.FieldCount = ConfigFieldCount;
  std::vector<FormField> fields = ConfigFormFields();
  ClearScreen();
  LoadConfig(fields);
  ShowKeyBar();
  DrawConfigForm();
  RunForm(fields, ConfigAcceptCheck);
}

// The view form: the ranges (or a minimum and a spacing) of both axes, kept per data file
// in BASE.vue. Sets ViewRange.
#include "base/base.h"
#include "parts/forms/forms.h"
#include "parts/forms/text_file.h"

namespace {

constexpr const char* BlankRange = "       ";
constexpr FormLine ViewLines[] = {
    {"Minimum x-value [", 9, 11, 28, 35, BlankRange, 'W'},
    {"Maximum x-value [", 11, 11, 28, 35, BlankRange, 'W'},
    {"OR x-axis spacing [", 11, 40, 59, 66, BlankRange, 'N'},
    {"Minimum y-value [", 13, 11, 28, 35, BlankRange, 'W'},
    {"Maximum y-value [", 15, 11, 28, 35, BlankRange, 'W'},
    {"OR y-axis spacing [", 15, 40, 59, 66, BlankRange, 'N'},
    {"Save for this file (Y/N) [", 17, 11, 37, 38, "N", '?'},
};
constexpr int ViewFieldCount = 7;

enum ViewFieldNumber { MinX = 1, MaxX, SpacingX, MinY, MaxY, SpacingY, SaveAnswer };

// Range field `number` (from 1) of the texts as a number; the minima and maxima are signed.
FieldNumber ReadViewText(const ViewTexts& texts, int number) {
  const std::size_t i = static_cast<std::size_t>(number - 1);
  return ParseFieldNumber(texts[i], ViewLines[i].type == 'W');
}

AcceptResult Fail(int field, int message) {
  return {false, field, ValidationMessage(message)};
}

float Saturated(float x) {
  const float largest = std::numeric_limits<float>::max();
  return std::clamp(x, -largest, largest);
}

}  // namespace

FieldNumber ParseFieldNumber(std::string_view text, bool isSigned) {
  // Whole entries of up to seven digits are exact either way; longer ones (only from a
  // hand-edited view file) are summed wide and saturate instead of overflowing.
  double value = 0;
  double place = 1;
  int blanks = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    const int c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      ++blanks;
    } else if (isSigned && c == '-') {
      value = -value;
      break;
    } else if (isSigned && c == '+') {
      continue;
    } else {
      value += (c - 48) * place;
      place *= 10;
    }
  }
  const double largest = std::numeric_limits<float>::max();
  return {static_cast<float>(std::clamp(value, -largest, largest)), blanks == 7};
}

std::string ViewFileName() {
  return std::string(1, State.DataDrive) + ":" + DataFileStem() + ".vue";
}

std::vector<FormField> ViewFormFields() {
  return FormLineFields(ViewLines);
}

void DrawViewForm() {
  PrintAt(3, 29, "Viewing Menu for : ");
  PrintText(State.DataFileBase);
  DrawFormLines(ViewLines);
  PrintAt(21, 11, "total # points = ");
  PrintNumber(static_cast<float>(State.PointCount));
  PrintText("  low value = ");
  PrintNumber(State.SeriesMin);
  PrintText(" high value = ");
  PrintNumber(State.SeriesMax);
  PrintAt(5, 23, "Push 'F10' to accept configuration");
}

void LoadViewFile(std::vector<FormField>& fields) {
  try {
    OpenInput(FileChannel, ViewFileName(), Site::ViewOpen);
  } catch (const Fallback& fallback) {
    if (fallback.site != OperationSite(Site::ViewOpen)) throw;
    return;
  }
  FillViewFields(fields, ReadLine(FileChannel, Site::ViewRead));
  Close(FileChannel, Site::ViewClose);
}

void FillViewFields(std::vector<FormField>& fields, std::string_view line) {
  const std::vector<std::string> items = SplitItems(line, ViewRangeItems);
  for (int i = 0; i < ViewRangeItems && i < static_cast<int>(fields.size()); ++i) {
    const std::string& item = items[static_cast<std::size_t>(i)];
    fields[static_cast<std::size_t>(i)].text = item.empty() ? std::string(BlankRange) : item;
  }
}

void SaveViewFile(const std::vector<FormField>& fields) {
  std::string line;
  for (int i = 0; i < ViewRangeItems && i < static_cast<int>(fields.size()); ++i) {
    if (i > 0) line += ',';
    line += fields[static_cast<std::size_t>(i)].text;
  }
  WriteTextFileSafely(
      ViewFileName(), line,
      {Site::ViewSaveOpen, Site::ViewSaveWrite, Site::ViewSaveClose, Site::ViewSaveReplace});
}

ViewTexts ViewTextsFromScreen(const std::vector<FormField>& fields) {
  ViewTexts texts;
  for (int i = 0; i < ViewRangeItems && i < static_cast<int>(fields.size()); ++i) {
    const FormField& field = fields[static_cast<std::size_t>(i)];
    texts[static_cast<std::size_t>(i)] =
        CellText(field.row, field.column, static_cast<int>(field.text.size()));
  }
  return texts;
}

AcceptResult CheckViewTexts(const ViewTexts& texts, ViewRange& range) {
  const FieldNumber minX = ReadViewText(texts, MinX);
  range.ViewXMin = minX.empty ? 1.0F : minX.value;
  const FieldNumber maxX = ReadViewText(texts, MaxX);
  range.ViewXMax = maxX.value;
  const FieldNumber minY = ReadViewText(texts, MinY);
  range.ViewYMin = minY.empty ? State.SeriesMin : minY.value;
  const FieldNumber maxY = ReadViewText(texts, MaxY);
  range.ViewYMax = maxY.value;
  const FieldNumber spacingX = ReadViewText(texts, SpacingX);
  const FieldNumber spacingY = ReadViewText(texts, SpacingY);

  if (!maxX.empty && range.ViewXMin >= range.ViewXMax) return Fail(MinX, 8);
  if (!maxY.empty && range.ViewYMin >= range.ViewYMax) return Fail(MinY, 9);
  if (!maxX.empty && !spacingX.empty) return Fail(MaxX, 10);
  if (!maxY.empty && !spacingY.empty) return Fail(MaxY, 11);

  // One spacing is one axis division: the maximum lies AxisDivisions spacings further on.
  const auto divisions = static_cast<float>(State.PlotConfig.AxisDivisions);
  if (maxX.empty) {
    range.ViewXMax = spacingX.empty ? static_cast<float>(State.PointCount)
                                    : Saturated(range.ViewXMin + spacingX.value * divisions);
  }
  if (maxY.empty) {
    range.ViewYMax =
        spacingY.empty ? State.SeriesMax : Saturated(range.ViewYMin + spacingY.value * divisions);
  }
  // A range whose two ends are equal cannot be plotted. Made so by what the user typed, it is
  // refused here; an axis left wholly blank has its ends from a series without spread, which
  // the drawing answers as it does when the view menu is not asked for.
  const bool xTyped = !(minX.empty && maxX.empty && spacingX.empty);
  const bool yTyped = !(minY.empty && maxY.empty && spacingY.empty);
  if (xTyped && range.ViewXMin == range.ViewXMax) return Fail(MinX, 8);
  if (yTyped && range.ViewYMin == range.ViewYMax) return Fail(MinY, 9);
  return {};
}

AcceptResult ViewAcceptCheck(std::vector<FormField>& fields) {
  const AcceptResult checked = CheckViewTexts(ViewTextsFromScreen(fields), State.ViewRange);
  if (!checked.passed) return checked;
  const FormField& save = fields[SaveAnswer - 1];
  if (ReadScreenChar(save.row, save.column) != 'N') SaveViewFile(fields);
  return {};
}

void RunViewForm() {
  SetTextMode();
  KeyTrapOff(F10);
  State.LiveKeyMask = FormKeys;
  // The form's keys are armed before the view file is read: a press remembered from the
  // screen before (F1 pressed on the plot screen, say) must not run that screen's command
  // in the middle of the read, with the view file still open.
  ArmKeys();
  State.FieldCount = ViewFieldCount;
  std::vector<FormField> fields = ViewFormFields();
  LoadViewFile(fields);
  ClearScreen();
  ShowKeyBar();
  DrawViewForm();
  RunForm(fields, ViewAcceptCheck);
}

// Fill-in forms: the form engine, the plot-configuration form and its files, the view form
// and its files. The checks of both forms are also functions of the texts of their items,
// which the forms read from their cells.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_state.h"

struct FormField {
  int row = 0;
  int column = 0;
  std::string text;  // fixed width: its length
  char fill = ' ';
  char type = 'N';  // 'N' numeric, 'W' signed numeric, '?' yes/no
};

// The result of an accept check: passed, or the field in error (1-based) and an optional
// message (empty: the bell and the cursor placement only). Where the form shows no message,
// `unshown` says what failed all the same, for a run without keys to say it.
struct AcceptResult {
  bool passed = true;
  int field = 0;
  std::string message;
  std::string unshown = {};
};
using AcceptCheck = AcceptResult (*)(std::vector<FormField>& fields);

// ---- The form engine ----
// Runs the form until its accept check passes (F9 leaves it for the main menu). A field
// whose text would run past column 79 is first cut to end there, so that the cursor can
// always stand one cell behind it. The buffers always hold what their cells show.
void RunForm(std::vector<FormField>& fields, AcceptCheck accept);
// What RunForm does first: each field cut to end at column 79 at the latest, printed at its
// place in order, and then every buffer set to what its cells show (a field printed later
// may cover cells of an earlier one).
void LayFormFields(std::vector<FormField>& fields);
// Row 25, columns 1-40: 40 blanks from row 25, column 1.
void ClearMessageArea();
inline constexpr int MessageRow = 25;
inline constexpr int MessageWidth = 40;
inline constexpr int LastFieldColumn = 79;

// One line of a form's table: its prompt, the columns of prompt, field and closing bracket
// on its row, and the field's start text and type.
struct FormLine {
  const char* prompt;
  int row;
  int promptColumn;
  int fieldColumn;
  int bracketColumn;
  const char* start;
  char type;
};
// The fields of the lines, in their order, each filled with blanks.
std::vector<FormField> FormLineFields(std::span<const FormLine> lines);
// Each line's prompt and closing bracket.
void DrawFormLines(std::span<const FormLine> lines);
// The characters of `width` screen cells from (row, column): what the checks read.
std::string CellText(int row, int column, int width);

// ---- The plot-configuration form ----
// After reading: the configuration form, the view form if asked for; sets PlotConfig and
// ViewRange. Returns when accepted; the caller draws.
void ConfigurePlot();
// The ten fields with their built-in start values.
std::vector<FormField> ConfigFormFields();
// Draws title, prompts and brackets of the configuration form (the screen already cleared).
void DrawConfigForm();
// The checks on the form's cells, then the three questions: save as default, save for this
// file, and the view form (or the default ViewRange).
AcceptResult ConfigAcceptCheck(std::vector<FormField>& fields);

// The view the form sets when the view menu is not asked for: x from 1 to PointCount, y
// from the floor of SeriesMin to the floor of SeriesMax.
void SetDefaultViewRange();

// What the configuration checks read: the top, bottom, left and right edges (two
// characters each: a blank is skipped, so "5 ", " 5" and "05" are all 5) and the grid, axes
// and frame switches (one character, "Y" for yes). A character a text lacks counts as a
// blank.
inline constexpr int ConfigItems = 7;
using ConfigTexts = std::array<std::string, ConfigItems>;
// The form's own texts: the cells the checks read.
ConfigTexts ConfigTextsFromScreen();
// Checks the texts in the form's order and sets `config` as far as they pass; the first
// failure is the result, with its field and message as the form shows them.
AcceptResult CheckConfigTexts(const ConfigTexts& texts, PlotConfig& config);

// ---- Configuration files ----
// "X:BASE.ORB" and "X:pmconfig.orb" on DataDrive.
std::string ConfigFileName();
std::string DefaultConfigFileName();
// Fields 1-7 from this data file's configuration file, else from the default one; a
// missing pair leaves the fields as they are.
void LoadConfig(std::vector<FormField>& fields);
// The seven items joined by commas, written as the default file or this data file's own.
// The form passes the texts its cells show (ConfigTextsFromScreen).
void SaveDefaultConfig(const ConfigTexts& texts);
void SaveFileConfig(const ConfigTexts& texts);

// ---- The view form and view files ----
// The view form: its file read, the form run until its ranges are accepted, its file
// saved if asked for; sets ViewRange. The view menu (F5) and the configuration form's view
// question run it.
void RunViewForm();
std::vector<FormField> ViewFormFields();
void DrawViewForm();
// The checks on the form's cells, then the save question.
AcceptResult ViewAcceptCheck(std::vector<FormField>& fields);

// What the view checks read: minimum x, maximum x, x spacing, minimum y, maximum y and y
// spacing, each as the characters of its field.
inline constexpr int ViewRangeItems = 6;
using ViewTexts = std::array<std::string, ViewRangeItems>;
// The form's own texts: the cells of its six range fields.
ViewTexts ViewTextsFromScreen(const std::vector<FormField>& fields);
// Fills `range` from the texts, what is left blank from the series (PointCount, SeriesMin,
// SeriesMax) and PlotConfig's AxisDivisions, and checks it; the first failure is the
// result, with its field and message as the form shows them.
AcceptResult CheckViewTexts(const ViewTexts& texts, ViewRange& range);
// "X:BASE.vue" on DataDrive.
std::string ViewFileName();
void LoadViewFile(std::vector<FormField>& fields);
// The six range fields as a view file's line fills them: the items before its first five
// commas and all after them, an empty item a blank field.
void FillViewFields(std::vector<FormField>& fields, std::string_view line);
void SaveViewFile(const std::vector<FormField>& fields);

// A number read from a field's characters as its cells show them (ViewTextsFromScreen),
// right to left: blanks skipped, a "-" in a signed field negates and stops, a "+" in a
// signed field skipped; empty when exactly seven blanks were seen. Saturates at the largest
// 32-bit float.
struct FieldNumber {
  float value = 0;
  bool empty = false;
};
FieldNumber ParseFieldNumber(std::string_view text, bool isSigned);

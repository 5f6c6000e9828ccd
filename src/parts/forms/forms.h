// Fill-in forms: the form engine, the plot-configuration form and its files, the view form
// and its files.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FormField {
  int row = 0;
  int column = 0;
  std::string text;  // fixed width: its length
  char fill = ' ';
  char type = 'N';  // 'N' numeric, 'W' signed numeric, '?' yes/no
};

// The result of an accept check: passed, or the field in error (1-based) and an optional
// message (empty: the bell and the cursor placement only).
struct AcceptResult {
  bool passed = true;
  int field = 0;
  std::string message;
};
using AcceptCheck = AcceptResult (*)(std::vector<FormField>& fields);

// ---- The form engine ----
// Runs the form until its accept check passes (F9 leaves it for the main menu). A field
// whose text would run past column 79 is first cut to end there, so that the cursor can
// always stand one cell behind it. The buffers always hold what their cells show.
void RunForm(std::vector<FormField>& fields, AcceptCheck accept);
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

// ---- The plot-configuration form ----
// After reading: the configuration form, the view form if asked for; sets PlotConfig and
// ViewRange. Returns when accepted; the caller draws.
void ConfigurePlot();
// The ten fields with their built-in start values.
std::vector<FormField> ConfigFormFields();
// Draws title, prompts and brackets of the configuration form (the screen already cleared).
void DrawConfigForm();
AcceptResult ConfigAcceptCheck(std::vector<FormField>& fields);

// ---- Configuration files ----
// "X:BASE.ORB" and "X:pmconfig.orb" on DataDrive.
std::string ConfigFileName();
std::string DefaultConfigFileName();
// Fields 1-7 from this data file's configuration file, else from the default one; a
// missing pair leaves the fields as they are.
void LoadConfig(std::vector<FormField>& fields);
// The seven items as the screen shows them, joined by commas.
std::string ConfigLineFromScreen();
void SaveDefaultConfig();
void SaveFileConfig();

// ---- The view form and view files ----
// F5, and the configuration form's view question. Re-plots itself when PlotDrawn is 1.
void ViewMenu();
std::vector<FormField> ViewFormFields();
void DrawViewForm();
AcceptResult ViewAcceptCheck(std::vector<FormField>& fields);
// "X:BASE.vue" on DataDrive.
std::string ViewFileName();
void LoadViewFile(std::vector<FormField>& fields);
void SaveViewFile(const std::vector<FormField>& fields);

// A number read from a field's screen cells, right to left: blanks skipped, a "-" in a
// signed field negates and stops, a "+" in a signed field skipped; empty when exactly
// seven blanks were seen. Saturates at the largest 32-bit float.
struct FieldNumber {
  float value = 0;
  bool empty = false;
};
FieldNumber ParseFieldNumber(int row, int column, int width, bool isSigned);

// ---- Shared by both file kinds ----
// Items 1..count-1 are the texts before each of the first count-1 commas, the last item
// all that follows; missing items are empty.
std::vector<std::string> SplitItems(std::string_view line, int count);
// DataFileBase without the blanks that fill it to 8 characters.
std::string DataFileStem();

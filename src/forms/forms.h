// Fill-in forms: the form engine, the plot-configuration form and its files, the view form
// and its files.
#pragma once

#include <string>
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

// Runs the form until its accept check passes (F9 leaves it for the main menu).
void RunForm(std::vector<FormField>& fields, AcceptCheck accept);

// After reading: the configuration form, the view form if asked for; sets PlotConfig and
// ViewRange. Returns when accepted; the caller draws.
void ConfigurePlot();
// F5, and the configuration form's view question. Re-plots itself when PlotDrawn is 1.
void ViewMenu();

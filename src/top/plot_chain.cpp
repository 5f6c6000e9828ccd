// The plot command after the file chooser: the data file's name, then the database branch
// or the report branch, each going on to the configuration form and the drawing.
#include "base/guard.h"

#include "base/base.h"
#include "base/program_state.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"
#include "parts/forms/forms.h"
#include "parts/render/render.h"

void ReadDatabase() {
  ReadDatabaseSeries();
  ConfigurePlot();
  DrawPlot();
}

void ContinuePlotCommand() {
  State.DataFileName = DataDriveFileName(State.DataFileBase, DataFileExtension(State.DataFileKind));
  if (State.DataFileKind == DataFileKind::Database) {
    ReadDatabase();
    return;
  }
  ChooseReportField();
  ClearScreen();
  PrintAtHidden(1, 1, "Report: " + State.DataFileBase, true);
  PrintAtHidden(2, 1, "Field : " + State.FieldName, true);
  State.LiveKeyMask = 256;
  ShowKeyBar();
  ReadReport();
  ConfigurePlot();
  DrawPlot();
}

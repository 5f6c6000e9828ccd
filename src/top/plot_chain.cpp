// The plot command after the file chooser, and the view menu's re-plot: where a reader's
// series goes on to the configuration form and the accepted form to the drawing.
#include "parts/data/data.h"
#include "parts/forms/forms.h"
#include "parts/render/render.h"
#include "top/top.h"

void ReadDatabase() {
  ReadDatabaseSeries();
  ConfigurePlot();
  DrawPlot(PlotArea::FromConfig);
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
  State.LiveKeyMask = MenuKeyOnly;
  ShowKeyBar();
  ReadReport();
  ConfigurePlot();
  DrawPlot(PlotArea::FromConfig);
}

void ViewMenu() {
  RunViewForm();
  if (State.PlotDrawn == 1) DrawPlot(PlotArea::Kept);
}

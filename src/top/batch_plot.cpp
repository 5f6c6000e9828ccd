// orbiplot plot's run: the field read by the data file's own reader, the configuration and
// the view laid on their forms and checked there, and the plot screen drawn, all without a
// key.
#include "parts/data/data.h"
#include "parts/forms/forms.h"
#include "parts/render/render.h"
#include "top/batch.h"
#include "top/top.h"

namespace {

// The configuration without any configuration file.
constexpr std::array<std::string_view, ConfigItems> DefaultConfigItems = {"3", "22", "2", "78",
                                                                          "N", "N",  "Y"};

// The series of the field the request names, read as the plot command reads it once its
// choosers have chosen.
void ReadSeries(std::string_view field) {
  PlotRunReset();
  if (State.DataFileKind == DataFileKind::Report) {
    const std::vector<ReportFieldName> fields = ReportFields();
    std::vector<std::string> names;
    for (const ReportFieldName& f : fields) names.push_back(f.name);
    const ReportFieldName& chosen = fields[MatchFieldName(names, field)];
    State.FieldName = chosen.name;
    ChosenReportColumn = chosen.column;
    ReadReport();
    return;
  }
  const DatabaseFiles files = OpenDatabase();
  std::vector<std::string> names;
  for (const DatabaseField& f : files.fields) names.push_back(f.name);
  const DatabaseField& chosen = files.fields[MatchFieldName(names, field)];
  State.FieldName = chosen.name;
  ReadDatabaseValues(files, chosen);
}

// A failed check's words: its message, or the one the form keeps unshown.
void GiveUpUnlessPassed(const AcceptResult& result) {
  if (result.passed) return;
  GiveUpRun(result.message.empty() ? result.unshown : result.message);
}

// The configuration form's first seven fields as the files and the request fill them, laid
// on the form as it stands before F10, and checked.
void Configure(const PlotRequest& request) {
  std::vector<FormField> fields = ConfigFormFields();
  for (std::size_t i = 0; i < ConfigItems; ++i) fields[i].text = DefaultConfigItems[i];
  LoadConfig(fields);
  for (std::size_t i = 0; i < ConfigItems; ++i) {
    if (request.config[i]) fields[i].text = *request.config[i];
  }
  SetTextMode();
  ClearScreen();
  DrawConfigForm();
  LayFormFields(fields);
  GiveUpUnlessPassed(CheckConfigTexts(ConfigTextsFromScreen(), State.PlotConfig));
}

// The view form's range fields from the request's line or the view file, laid on the form,
// filled from the series and checked; the default view without either.
void View(const PlotRequest& request) {
  if (request.view == PlotView::Default) {
    SetDefaultViewRange();
    return;
  }
  std::vector<FormField> fields = ViewFormFields();
  if (request.view == PlotView::Line) {
    // Each item as if typed into its field from the first place: the rest of the field's
    // blanks stay, so that an item of blanks leaves the field empty.
    const std::vector<FormField> blank = fields;
    FillViewFields(fields, request.viewLine);
    for (std::size_t i = 0; i < ViewRangeItems; ++i) {
      std::string& text = fields[i].text;
      text.resize(std::max(text.size(), blank[i].text.size()), ' ');
    }
  } else {
    LoadViewFile(fields);
  }
  SetTextMode();
  ClearScreen();
  DrawViewForm();
  LayFormFields(fields);
  GiveUpUnlessPassed(CheckViewTexts(ViewTextsFromScreen(fields), State.ViewRange));
}

}  // namespace

ScreenImage PlotWithoutKeys(const PlotRequest& request) {
  ReadSeries(request.field);
  Configure(request);
  View(request);
  DrawPlotScreen(request.dataLine);
  return DisplayMemory();
}

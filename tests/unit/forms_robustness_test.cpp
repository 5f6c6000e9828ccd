// Configuration and view files of any content: whatever a hand-edited or damaged file
// holds, the forms show it without a failure, every buffer stays what its cells show, the
// cursor stays on the screen, and the checks decide on what is shown.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "forms_test_support.h"

namespace {

using forms_test::Completes;
using forms_test::Press;

// Lines with what a file written by hand or by another program may hold.
std::vector<std::string> AwkwardLines() {
  std::vector<std::string> lines = {
      "",
      ",,,,,,,,,,,,,,,,,,,,",
      "\a\a,\a,\t\t,\x7f\x80\xff,Y\a,N\x1b,Y\x08",
      "\n\n,\n,12\n,3,Y,N,Y",
      std::string(255, ','),
      std::string(255, '9'),
      "9999999999999999999999999999999999999999999999999999,1,2,3,4,5,6",
      "-,-,-,-,-,-,-",
      "+,+,+,+,+,+,+",
      "  ,  ,  ,  , , , ",
      "99,99,99,99,Y,Y,Y",
  };
  // A fixed series of pseudo-random lines (the same in every run).
  std::uint32_t seed = 12345;
  for (int n = 0; n < 40; ++n) {
    std::string line;
    const int length = static_cast<int>(seed % 120);
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245U + 12345U;
      const auto byte = static_cast<char>((seed >> 16) & 0xff);
      // A line ends at CR; byte 26 ends the file; bytes 0 are dropped.
      if (byte == '\r' || byte == 26 || byte == 0) continue;
      line += (seed >> 8) % 3 == 0 ? ',' : byte;
    }
    seed = seed * 1103515245U + 12345U;
    lines.push_back(line);
  }
  return lines;
}

// Edits every field a little: Delete, a digit, a sign, a Y, and F10 on the way.
const char* const EditKeys =
    "<Del>5-Y<Right><Right><Del><Enter><Del>7<Enter>y<Enter><Del><Enter>n<Enter>"
    "<Del><Del>1<Enter>Y<Enter><Up><Left><BS><F10><Down><Down>2<F10>";

bool BuffersShowCells(const std::vector<FormField>& fields) {
  for (const FormField& field : fields) {
    if (field.column + static_cast<int>(field.text.size()) - 1 > LastFieldColumn) return false;
    for (std::size_t i = 0; i < field.text.size(); ++i) {
      const int shown = ReadScreenChar(field.row, field.column + static_cast<int>(i));
      if (shown != static_cast<unsigned char>(field.text[i])) return false;
    }
  }
  return true;
}

bool buffersHeld = true;

// Records whether the buffers showed their cells each time F10 was pressed, then refuses.
AcceptResult Watch(std::vector<FormField>& fields) {
  buffersHeld = buffersHeld && BuffersShowCells(fields);
  return {false, 1, ""};
}

// What the accept check may answer after any file: it passes, or names a field of the form;
// the view form's ranges are finite whatever it answers, and never empty once it passes.
void ConfigCheckAnswers(std::vector<FormField>& fields) {
  const AcceptResult result = ConfigAcceptCheck(fields);
  if (!result.passed) {
    EXPECT_GE(result.field, 1);
    EXPECT_LE(result.field, static_cast<int>(fields.size()));
  }
}

void ViewCheckAnswers(std::vector<FormField>& fields) {
  const AcceptResult result = ViewAcceptCheck(fields);
  const ViewRange& range = State.ViewRange;
  for (float end : {range.ViewXMin, range.ViewXMax, range.ViewYMin, range.ViewYMax}) {
    EXPECT_TRUE(std::isfinite(end));
  }
  if (result.passed) {
    EXPECT_NE(range.ViewXMin, range.ViewXMax);
    EXPECT_NE(range.ViewYMin, range.ViewYMax);
  } else {
    EXPECT_GE(result.field, 1);
    EXPECT_LE(result.field, static_cast<int>(fields.size()));
  }
}

// A form and the file it starts from.
struct FormCase {
  const char* name;
  const char* file;
  std::vector<FormField> (*fields)();
  void (*load)(std::vector<FormField>& fields);
  void (*checkAnswers)(std::vector<FormField>& fields);
};

const FormCase FormCases[] = {
    {"Configuration", "SALES.ORB", ConfigFormFields, LoadConfig, ConfigCheckAnswers},
    {"View", "SALES.VUE", ViewFormFields, LoadViewFile, ViewCheckAnswers},
};

class RobustnessTest : public forms_test::FormsTest,
                       public ::testing::WithParamInterface<FormCase> {};

TEST_P(RobustnessTest, AnyLineOfItsFileGivesAWorkingForm) {
  const FormCase& form = GetParam();
  State.PointCount = 12;
  State.SeriesMin = -3;
  State.SeriesMax = 8;
  State.PlotConfig.AxisDivisions = 5;
  for (const std::string& line : AwkwardLines()) {
    SCOPED_TRACE(::testing::PrintToString(line));
    ResetConsole();
    ResetKeyboard();
    PutFile(form.file, line + "\r\n");
    std::vector<FormField> fields = form.fields();
    form.load(fields);
    buffersHeld = true;
    Press(EditKeys);
    EXPECT_FALSE(Completes([&] { RunForm(fields, Watch); }));
    EXPECT_TRUE(buffersHeld);
    EXPECT_TRUE(BuffersShowCells(fields));
    EXPECT_LE(Console().cursor.column, 80);
    // The real check, on what is shown.
    form.checkAnswers(fields);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, RobustnessTest, ::testing::ValuesIn(FormCases),
                         forms_test::CaseName<FormCase>);

}  // namespace

// orbiplot plot against the interactive program: each case is typed into the headless
// host (the field chosen, the configuration and view forms filled, a dump taken once the
// plot stands) and given to the plot command on its command line. Where the interactive
// run plots, the picture's rows 0-191 are its screen's, pixel for pixel, and row 25 is
// blank; where it stops at a message, the command says the same words and exits with 1,
// writing nothing. The data folder is never written.
#include <sys/stat.h>

#include <set>

#include "../../tools/mkdb.h"
#include "convert_test_support.h"

namespace {

using namespace convert_test;

// 24 text rows of 8 pixel rows are 192. The other 8 of the picture's 200 rows are row 25, which
// the tests check for black in the command's picture alone and do not compare with the screen.
constexpr int PlotRows = 192;  // text rows 1-24

// Both folders lie in the source tree, so the runs must leave them as they were: Interactive
// mounts its drive read-only, and ExpectSameAsInteractive compares the listings taken before and
// after.
const fs::path Examples = fs::path(ORBI_SOURCE_DIR) / "examples";
const fs::path Scenarios = fs::path(ORBI_SOURCE_DIR) / "tests" / "scenarios";

// ---- Key scripts ----

// The configuration form filled by typing (its fields blank, no configuration file): the
// seven items, the two save questions left at N, the view menu question answered.
std::string TypedConfig(const std::vector<std::string>& items, bool viewMenu) {
  // An empty item adds a bare <Enter>, which leaves that field blank. After the items come two
  // <Enter> for the save questions, then Y or N for the view menu, and <F10> accepts the form.
  std::string keys;
  for (const std::string& item : items) keys += item + "<Enter>";
  return keys + "<Enter><Enter>" + (viewMenu ? "Y" : "N") + "<F10>";
}
// The form as a configuration file filled it, accepted as it stands.
std::string FileConfig(bool viewMenu) {
  std::string keys;
  // Nine are needed to reach the view menu question: seven items and two save questions. One more
  // or one less would put the Y or N into the wrong field.
  for (int i = 0; i < 9; ++i) keys += "<Enter>";
  return keys + (viewMenu ? "Y" : "N") + "<F10>";
}
// The order is top, bottom, left, right, grid, axes, frame. The first four are what --layout
// takes; the last three match --grid, --axes and --frame.
const std::vector<std::string> DefaultLayout = {"3", "22", "2", "78", "N", "N", "Y"};
// Built from DefaultLayout when the program starts, so it must stay below it: objects of one
// source file are initialised in the order they are defined.
const std::string Defaults = TypedConfig(DefaultLayout, false);

// The view form's six range fields typed from their start (a blank item: left blank).
std::string TypedView(const std::vector<std::string>& items) {
  // The order is minimum, maximum and spacing for x, then the same three for y, as in --view. So
  // {"1", "37", "", "0", "500", ""} is the typed form of "1,37,,0,500,".
  std::string keys;
  for (const std::string& item : items) keys += item + "<Enter>";
  return keys + "<F10>";
}

// ---- Runs ----

struct Screen {
  // Decides which way ExpectSameAsInteractive goes: true compares pictures, false looks for the
  // command's words among the rows.
  bool plotted = false;
  std::vector<std::string> rows;  // text rows 1-25, UTF-8
  std::optional<Png> picture;
};

// Names of the folder's direct entries, sorted by the set so that two listings compare with ==.
// The iterator throws if the folder does not exist, so it has to be made first.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The interactive program on drive A (read-only), `file` chosen by its base name, `field`
// typed (unless the file stops the run before its field chooser), then `keys`; the screen
// at the first key wait after them.
Screen Interactive(const fs::path& drive, const std::string& file, const std::string& field,
                   const std::string& keys, const TempFolder& work) {
  // The part before the first point, SALES for SALES.LST. A name without a point is taken whole,
  // since find then gives npos.
  const std::string base = file.substr(0, file.find('.'));
  // With no field not even an <Enter> is typed: the run has already stopped at its message, and a
  // stray key could dismiss it before the dump.
  const std::string typed = field.empty() ? "" : field + "<Enter>";
  // The dump request comes last, so it shows what the earlier keys led to, a plot or a message.
  // Its name, plot, gives the three files read below: plot.txt, plot.json and plot.png.
  WriteText(work / "keys",
            "a<Enter>n<Enter><F1>" + base + "<Enter>" + typed + keys + "{dump plot}");
  // The key file and the dump folder are named relative to the work folder, which is where both
  // are written and read by this function.
  const RunResult run =
      RunOrbiplot({Orbiplot().string(), "--host", "headless", "--keys", "keys", "--drive",
                   "A=" + drive.string() + ",ro", "--dump-dir", "dumps"},
                  work.path());
  // This has to be an EXPECT: the ASSERT macros return without a value, which a function returning
  // Screen cannot do.
  EXPECT_EQ(run.status, 0) << run.err;
  Screen screen;
  const std::string text = ReadText(work / "dumps" / "plot.txt");
  // Splits at each newline without adding an empty row after the last one. For "ab\ncd\n" start
  // goes 0, 3, 6, and 6 is the size, so two rows result. A last line with no newline is kept as
  // well, and npos then ends the loop.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    screen.rows.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  // The plot stands on the graphics screen; a message there ("Cannot plot this field") waits
  // for a key.
  screen.plotted =
      ReadText(work / "dumps" / "plot.json").find("\"graphics\"") != std::string::npos &&
      text.find("press any key") == std::string::npos;
  screen.picture = ReadPng(work / "dumps" / "plot.png");
  return screen;
}

// What one run of the plot command left behind: its status and messages, the picture it wrote, and
// the folder it wrote into.
struct Batch {
  RunResult run;
  std::optional<Png> picture;
  std::set<std::string> outFolder;  // what the output folder holds afterwards
};

// The output name is relative to the work folder. Runs that share a work folder share its out
// folder too, so outFolder also lists what earlier runs left there; give such runs different names
// if both pictures matter.
Batch Plot(const fs::path& dataFile, const std::string& field, std::vector<std::string> args,
           const TempFolder& work, const std::string& out = "out/plot.png") {
  // Does nothing if the folder is already there, so a test can call this repeatedly. It makes out
  // alone and no deeper folder, which the test with out/none/plot.png relies on.
  fs::create_directories(work / "out");
  std::vector<std::string> line = {
      Orbiplot().string(), "plot", dataFile.string(), field, "-o", out};
  // The case's options go after the file, the field and -o, so an empty list runs the command with
  // its own defaults.
  line.insert(line.end(), args.begin(), args.end());
  Batch batch;
  batch.run = RunOrbiplot(line, work.path());
  // Read whatever the exit status was. Callers assert that the picture is there before they look
  // into it.
  batch.picture = ReadPng(work / out);
  batch.outFolder = Listing(work / "out");
  return batch;
}

std::string TrimmedRight(std::string text) {
  // A text of blanks alone gives npos, and npos + 1 wraps to 0, so everything is erased. "AB  "
  // gives 1 + 1 = 2 and keeps "AB".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Whether a row of the screen shows the words as a message: the words, then nothing, or a
// point or a blank that goes on to the rest of the message.
bool RowSays(const std::string& row, const std::string& words) {
  // Empty words must fail here: WordsOf gives "" for a message of the wrong shape, and an empty
  // text would otherwise be found at the start of a row. rfind with position 0 looks at the start
  // of the row and nowhere else.
  if (words.empty() || row.rfind(words, 0) != 0) return false;
  // The character after the words must end them, so a command that says just the first part of a
  // longer word does not pass: "No ent" does not match "No entry for this field", while "No entry"
  // does.
  return row.size() == words.size() || row[words.size()] == '.' || row[words.size()] == ' ';
}

// The words of "orbiplot: FILE: WORDS\n".
std::string WordsOf(const std::string& err, const std::string& file) {
  // The file must be spelled as it was on the command line, with its folder, because the command
  // repeats it that way.
  const std::string prefix = "orbiplot: " + file + ": ";
  // Any other shape gives "", which RowSays refuses, so a malformed message fails the case.
  if (err.rfind(prefix, 0) != 0 || err.empty() || err.back() != '\n') return "";
  // The first newline must be the last character: the whole of the error output is one line.
  if (err.find('\n') != err.size() - 1) return "";
  // Takes off the prefix and the newline. For "orbiplot: A.LST: words\n" the prefix is 17 of 23
  // characters, which leaves 23 - 17 - 1 = 5.
  return err.substr(prefix.size(), err.size() - prefix.size() - 1);
}

// ---- The cases ----

struct PlotCase {
  // Also becomes the test's name through CaseName, so two names in one suite must still differ
  // once their blanks and points are turned into underscores.
  std::string name;
  fs::path drive;
  std::string file;
  std::string field;
  // These and the keys are two spellings of one choice. Change one and the other must follow, or
  // the two runs are asked for different plots.
  std::vector<std::string> args;  // the plot command's options
  std::string keys;               // what the interactive run types after the field
  // The default lets the case tables leave this member out of their braces.
  bool beforeField = false;       // the file stops the interactive run before its field
};

// Every field of every example file, the default layout typed on the form.
std::vector<PlotCase> ExampleCases() {
  // Field names are spelled as the files have them, blanks included, because the same text is
  // typed in the chooser and given as the command's argument.
  const struct {
    const char* file;
    std::vector<const char*> fields;
  } examples[] = {
      {"MONTHLY.LST", {"MONTH", "YEAR", "UNITS", "GROSS AMOUNT", "AMOUNT"}},
      {"REGIONS.LST", {"REGION", "QUARTER", "AMOUNT", "ORDERS"}},
      {"WEEKLY.LST", {"WEEK", "CASH SALES", "CARD SALES", "RETURNS"}},
      {"ORDERS.DTA", {"CUSTOMER", "MONTH", "UNITS", "SALES", "SALESTAX"}},
      {"BUDGET.DTA", {"DEPARTMENT", "MONTH", "BUDGET", "ACTUAL"}},
  };
  std::vector<PlotCase> cases;
  for (const auto& example : examples) {
    for (const char* field : example.fields) {
      // The command gets no options while the form gets the default layout typed in, so these
      // cases also hold the command's own defaults to 3,22,2,78 with a frame and neither grid nor
      // axes.
      cases.push_back(
          {std::string(example.file) + " " + field, Examples, example.file, field, {}, Defaults});
    }
  }
  return cases;
}

// The layout and the view given on the command line, and the view cases of the scenario
// tests (their drives), each also typed on the forms.
std::vector<PlotCase> OptionCases() {
  const fs::path viewChecks = Scenarios / "forms" / "view_checks" / "drive";
  const fs::path oneRecord = Scenarios / "forms" / "view_blank_one_record" / "drive";
  const fs::path textColumn = Scenarios / "forms" / "view_blank_text_column" / "drive";
  const fs::path emptyRange = Scenarios / "forms" / "view_empty_range" / "drive";
  const fs::path wideDataLine =
      Scenarios / "render" / "data_line_wider_than_the_row" / "drive";
  const std::string withView = TypedConfig(DefaultLayout, true);
  return {
      // The data line's tail, which would run on into row 25, lies under the keys there.
      {"data line wider than the row", wideDataLine, "HUGE.LST", "VALUE", {}, FileConfig(false)},
      {"layout grid no frame",
       Examples,
       "MONTHLY.LST",
       "AMOUNT",
       {"--layout", "5,20,10,70", "--grid", "--no-frame"},
       TypedConfig({"5", "20", "10", "70", "Y", "N", "N"}, false)},
      {"layout axes",
       Examples,
       "WEEKLY.LST",
       "RETURNS",
       {"--layout=4,21,3,77", "--axes"},
       TypedConfig({"4", "21", "3", "77", "N", "Y", "Y"}, false)},
      {"layout one digit edges",
       Examples,
       "ORDERS.DTA",
       "SALES",
       {"--layout", "9,12,5,9"},
       TypedConfig({"9", "12", "5", "9", "N", "N", "Y"}, false)},
      {"layout bottom above top",
       Examples,
       "MONTHLY.LST",
       "UNITS",
       {"--layout", "10,5,2,78"},
       TypedConfig({"10", "5", "2", "78", "N", "N", "Y"}, false)},
      {"layout top outside",
       Examples,
       "MONTHLY.LST",
       "UNITS",
       {"--layout", "1,22,2,78"},
       TypedConfig({"1", "22", "2", "78", "N", "N", "Y"}, false)},
      {"layout top empty",
       Examples,
       "MONTHLY.LST",
       "UNITS",
       {"--layout", ",22,2,78"},
       TypedConfig({"", "22", "2", "78", "N", "N", "Y"}, false)},
      {"layout left over right",
       Examples,
       "MONTHLY.LST",
       "UNITS",
       {"--layout", "3,22,50,40"},
       TypedConfig({"3", "22", "50", "40", "N", "N", "Y"}, false)},
      // SALES.ORB has axes on.
      {"grid over axes from the file",
       viewChecks,
       "SALES.LST",
       "SALES",
       {"--grid"},
       "<Enter><Enter><Enter><Enter>Y<Enter><Enter><Enter><Enter><Enter>N<F10>"},
      {"grid instead of axes from the file",
       viewChecks,
       "SALES.LST",
       "SALES",
       {"--grid", "--no-axes"},
       "<Enter><Enter><Enter><Enter>Y<Enter>N<Enter><Enter><Enter><Enter>N<F10>"},
      {"no frame over the file",
       viewChecks,
       "SALES.LST",
       "SALES",
       {"--no-frame"},
       "<Enter><Enter><Enter><Enter><Enter><Enter>N<Enter><Enter><Enter>N<F10>"},
      {"no data line", Examples, "MONTHLY.LST", "AMOUNT", {"--no-data-line"}, Defaults + "<F10>"},
      {"view both ranges",
       Examples,
       "MONTHLY.LST",
       "UNITS",
       {"--view", "1,37,,0,500,"},
       withView + TypedView({"1", "37", "", "0", "500", ""})},
      {"view minima and spacings",
       Examples,
       "MONTHLY.LST",
       "AMOUNT",
       {"--view", "1,,4,0,,100"},
       withView + TypedView({"1", "", "4", "0", "", "100"})},
      {"view all blank",
       Examples,
       "WEEKLY.LST",
       "CASH SALES",
       {"--view", ",,,,,"},
       withView + TypedView({"", "", "", "", "", ""})},
      {"view negative minimum",
       Examples,
       "WEEKLY.LST",
       "RETURNS",
       {"--view", "-5,20,,-500,,50"},
       withView + TypedView({"-5", "20", "", "-500", "", "50"})},
      {"view x equal",
       viewChecks,
       "SALES.LST",
       "SALES",
       {"--view", "5,5,,,,"},
       FileConfig(true) + TypedView({"5", "5", "", "", "", ""})},
      {"view max and spacing x",
       viewChecks,
       "SALES.LST",
       "SALES",
       {"--view", ",5,2,,,"},
       FileConfig(true) + TypedView({"", "5", "2", "", "", ""})},
      {"view y equal",
       viewChecks,
       "SALES.LST",
       "SALES",
       {"--view", ",,,5,5,"},
       FileConfig(true) + TypedView({"", "", "", "5", "5", ""})},
      {"view max and spacing y",
       viewChecks,
       "SALES.LST",
       "SALES",
       {"--view", ",,,,50,3"},
       FileConfig(true) + TypedView({"", "", "", "", "50", "3"})},
      {"view one record x spacing zero",
       oneRecord,
       "SALES.LST",
       "SALES",
       {"--view", ",,0,,,"},
       FileConfig(true) + TypedView({"", "", "0", "", "", ""})},
      {"view one record blank",
       oneRecord,
       "SALES.LST",
       "SALES",
       {"--view", ",,,,,"},
       FileConfig(true) + TypedView({"", "", "", "", "", ""})},
      {"view text column y spacing zero",
       textColumn,
       "STAFF.LST",
       "CITY",
       {"--view", ",,,,,0"},
       FileConfig(true) + TypedView({"", "", "", "", "", "0"})},
      {"view text column blank",
       textColumn,
       "STAFF.LST",
       "CITY",
       {"--view", ",,,,,"},
       FileConfig(true) + TypedView({"", "", "", "", "", ""})},
      {"view min at point count",
       emptyRange,
       "SALES.LST",
       "SALES",
       {"--view", "10,,,,,"},
       FileConfig(true) + TypedView({"10", "", "", "", "", ""})},
      {"view spacing zero",
       emptyRange,
       "SALES.LST",
       "SALES",
       {"--view", ",,0,,,"},
       FileConfig(true) + TypedView({"", "", "0", "", "", ""})},
      {"view round trip",
       emptyRange,
       "SALES.LST",
       "SALES",
       {"--view", "2,9,,10,,"},
       FileConfig(true) + TypedView({"2", "9", "", "10", "", ""})},
      // An item of blanks is typed into its field: the field stays empty.
      {"view item of blanks",
       Examples,
       "MONTHLY.LST",
       "UNITS",
       {"--view", "1,   ,,0,  ,"},
       withView + TypedView({"1", "   ", "", "0", "  ", ""})},
      {"view signed blanks",
       emptyRange,
       "SALES.LST",
       "SALES",
       {"--view", "  -1,   9,,+ 1,,"},
       FileConfig(true) + TypedView({"  -1", "   9", "", "+ 1", "", ""})},
  };
}

// The interactive run is the model: it goes first, and its screen decides which checks the
// command's run has to meet. A failed ASSERT leaves this function but not its caller, so a loop
// over cases goes on to the next.
void ExpectSameAsInteractive(const PlotCase& c) {
  TempFolder work;
  // Taken before either run, so that the comparison below covers both of them.
  const std::set<std::string> before = Listing(c.drive);
  const Screen screen = Interactive(c.drive, c.file, c.beforeField ? "" : c.field, c.keys, work);
  const Batch batch = Plot(c.drive / c.file, c.field, c.args, work);
  EXPECT_EQ(Listing(c.drive), before);
  if (screen.plotted) {
    // A failed run is reported here with its message, before the missing picture would be.
    ASSERT_EQ(batch.run.status, 0) << batch.run.err;
    EXPECT_EQ(batch.run.err, "");
    ASSERT_TRUE(screen.picture && batch.picture);
    // The size is checked before the loops, which read every position of a 640 by 200 picture.
    ASSERT_EQ(batch.picture->width, 640);
    ASSERT_EQ(batch.picture->height, 200);
    // Counts instead of a check per pixel: a wrong picture gives one failure with a number, not up
    // to 128,000 of them.
    int differ = 0, lit = 0, lowRow = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (y < PlotRows) {
          differ += batch.picture->At(x, y) != screen.picture->At(x, y);
          lit += batch.picture->At(x, y) != 0;
        } else {
          lowRow += batch.picture->At(x, y) != 0;
        }
      }
    }
    EXPECT_EQ(differ, 0);
    // Two black pictures would agree in every pixel, so some pixel has to be lit.
    EXPECT_GT(lit, 0);
    EXPECT_EQ(lowRow, 0);
    // The picture is the one file left, with no temporary file beside it.
    EXPECT_EQ(batch.outFolder, std::set<std::string>{"plot.png"});
    return;
  }
  EXPECT_EQ(batch.run.status, 1) << batch.run.err;
  const std::string words = WordsOf(batch.run.err, (c.drive / c.file).string());
  const bool shown = std::any_of(screen.rows.begin(), screen.rows.end(),
                                 [&](const std::string& row) { return RowSays(row, words); });
  // The screen is put together for the report by a lambda that runs only when the check fails,
  // because the streamed part of an EXPECT is not evaluated otherwise.
  EXPECT_TRUE(shown) << "said: " << batch.run.err << "screen:\n"
                     << [&] {
                          std::string all;
                          for (const std::string& row : screen.rows)
                            all += TrimmedRight(row) + "\n";
                          return all;
                        }();
  // Plot made this folder itself, so anything in it would come from the command.
  EXPECT_TRUE(batch.outFolder.empty());
}

// GoogleTest finds this by argument lookup, so it must stay in the namespace of PlotCase. Without
// it a failing case would be shown as raw bytes.
void PrintTo(const PlotCase& c, std::ostream* out) {
  *out << c.name;
}

class PlotAgainstInteractive : public testing::TestWithParam<PlotCase> {};

TEST_P(PlotAgainstInteractive, SamePixelsOrSameWords) {
  ExpectSameAsInteractive(GetParam());
}

// --view-file takes the data file's own view file; without one it is the blank form.
TEST(PlotViewFile, TheDataFilesViewFileOrTheBlankForm) {
  TempFolder drive;
  const fs::path from = Scenarios / "forms" / "view_roundtrip";
  fs::copy_file(from / "drive" / "SALES.LST", drive / "SALES.LST");
  const std::string typedView = TypedConfig(DefaultLayout, true) + "<F10>";
  ExpectSameAsInteractive(
      {"no view file", drive.path(), "SALES.LST", "SALES", {"--view-file"}, typedView});
  fs::copy_file(from / "model" / "drive" / "SALES.VUE", drive / "sales.vue");
  ExpectSameAsInteractive(
      {"view file", drive.path(), "SALES.LST", "SALES", {"--view-file"}, typedView});
  // A view file is read as the view form reads it: an item of three blanks is a field of
  // three characters, which counts as 0, not empty (unlike --view's items, typed).
  WriteText(drive / "sales.vue", "1,   ,,0,,\r\n\x1a");
  ExpectSameAsInteractive(
      {"view file blank item", drive.path(), "SALES.LST", "SALES", {"--view-file"}, typedView});
  {
    TempFolder work;
    const Batch blankItem = Plot(drive / "SALES.LST", "SALES", {"--view-file"}, work);
    EXPECT_EQ(WordsOf(blankItem.run.err, (drive / "SALES.LST").string()),
              "Minimum x must be less than maximum x");
  }
  fs::copy_file(from / "model" / "drive" / "SALES.VUE", drive / "sales.vue",
                fs::copy_options::overwrite_existing);
  // The view file is what made the difference.
  TempFolder work;
  const Batch withFile = Plot(drive / "SALES.LST", "SALES", {"--view-file"}, work, "out/a.png");
  const Batch without = Plot(drive / "SALES.LST", "SALES", {}, work, "out/b.png");
  ASSERT_TRUE(withFile.picture && without.picture);
  EXPECT_NE(withFile.picture->grey, without.picture->grey);
}

std::string CaseName(const testing::TestParamInfo<PlotCase>& info) {
  std::string name;
  // GoogleTest takes letters, digits and underscores in a test name: "MONTHLY.LST GROSS AMOUNT"
  // becomes MONTHLY_LST_GROSS_AMOUNT. The cast is needed because isalnum is undefined for a
  // negative char.
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, PlotAgainstInteractive, testing::ValuesIn(ExampleCases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Options, PlotAgainstInteractive, testing::ValuesIn(OptionCases()),
                         CaseName);

// ---- The command line and the failures the interactive program has no screen for ----

class PlotCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work / "data");
    // AMOUNT and ALSO both begin with A, which makes the field name "A" ambiguous in a later test.
    // The TOTAL line is what NOTOTAL.LST lacks.
    WriteText(work / "data" / "SALES.LST",
              "SALES\r\n\r\nMONTH   AMOUNT   ALSO\r\n-----   ------   ----\r\nJAN       10   1\r\n"
              "FEB       20   2\r\nMAR       15   3\r\nTOTAL     45\r\n");
    WriteText(work / "data" / "NOTOTAL.LST",
              "SALES\r\n\r\nMONTH   AMOUNT\r\n-----   ------\r\nJAN       10\r\n");
    WriteText(work / "data" / "NOHDR.DTA", "x");
    fs::create_directory(work / "data" / "FOLDER.LST");
    // Nine letters before the point, one more than a DOS name allows.
    WriteText(work / "data" / "LONGNAME1.LST", "");
    WriteText(work / "data" / "SALES.TXT", "");
    // The same data under another name, so that the configuration file next to it does not touch
    // the tests that use SALES.LST.
    WriteText(work / "data" / "GRID.LST", ReadText(work / "data" / "SALES.LST"));
    // The items stand in the order of DefaultLayout: grid Y, axes N, frame Y. The file is valid by
    // itself and conflicts only once --axes is added.
    WriteText(work / "data" / "GRID.ORB", "3,22,2,78,Y,N,Y\r\n");
  }
  Batch Run(const std::string& file, const std::string& field, std::vector<std::string> args,
            const std::string& out = "out/plot.png") {
    return Plot(work / "data" / file, field, std::move(args), work, out);
  }
  // GoogleTest makes a new fixture for each test, so the folders start fresh every time.
  TempFolder work;
};

TEST_F(PlotCommandTest, ABadCommandLineIsExitStatus2) {
  // Nearly every line names a good file and field, so the option is the one thing wrong. The
  // --view lists have five items, seven, a fraction, a negative spacing and eight digits. These
  // --layout values fail by their form; well-formed edges outside the limits exit with 1 and
  // belong to the next test.
  const struct {
    std::vector<std::string> line;  // after "orbiplot plot"
    const char* says;
  } cases[] = {
      {{}, "needs the data file and the field"},
      {{"data/SALES.LST"}, "needs the data file and the field"},
      {{"data/SALES.LST", "AMOUNT", "more", "-o", "out/plot.png"}, "needs the data file"},
      {{"data/SALES.LST", "AMOUNT"}, "needs -o OUT.png or -o OUT.pdf"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.gif"}, "-o names a .png or a .pdf file"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot"}, "-o names a .png or a .pdf file"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--grid", "--axes"},
       "--grid and --axes cannot both be given"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--frame", "--no-frame"},
       "--frame and --no-frame contradict"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--view", "1,2,,,,", "--view-file"},
       "--view and --view-file cannot both be given"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--view", "1,2,,,"}, "--view takes six"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--view", "1,2,,,,,"},
       "--view takes six"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--view", "1.5,,,,,"},
       "--view takes six"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--view", ",,-2,,,"}, "--view takes six"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--view", "12345678,,,,,"},
       "--view takes six"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--layout", "100,22,2,78"},
       "--layout takes four edges"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--layout", "3,22,2"},
       "--layout takes four edges"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--layout", "3,22,2,7x"},
       "--layout takes four edges"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--scale", "17"}, "--scale takes"},
      {{"data/SALES.LST", "AMOUNT", "-o", "out/plot.png", "--colour"}, "unknown option '--colour'"},
      {{"data/LONGNAME1.LST", "AMOUNT", "-o", "out/plot.png"}, "no DOS name"},
      {{"data/SALES.TXT", "AMOUNT", "-o", "out/plot.png"}, "neither a report listing"},
      {{"data/", "AMOUNT", "-o", "out/plot.png"}, "no DOS name"},
  };
  // These runs do not go through Plot, so the folder is made here. Without it Listing would throw,
  // and a command that wrongly wrote would have nowhere to write.
  fs::create_directories(work / "out");
  for (const auto& c : cases) {
    std::vector<std::string> line = {Orbiplot().string(), "plot"};
    line.insert(line.end(), c.line.begin(), c.line.end());
    const RunResult run = RunOrbiplot(line, work.path());
    EXPECT_EQ(run.status, 2) << c.says;
    // Usage errors begin with "orbiplot plot: ", while failures with exit status 1 begin with
    // "orbiplot: " and the file.
    EXPECT_EQ(run.err.rfind("orbiplot plot: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: orbiplot plot DATAFILE FIELD -o OUT.png|OUT.pdf"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(Listing(work / "out").empty()) << c.says;
  }
}

TEST_F(PlotCommandTest, AFailureSaysWhyAndWritesNothing) {
  mkdb::Write(mkdb::ParseText("name BROKEN\nfield A 4\nrecord 1\nrecord 2\nindex 1 0\n"),
              (work / "data").string());
  mkdb::Write(mkdb::ParseText("name SHOP\nfield ITEM 10\nfield QTY 4\nfield QUOTA 4\n"
                              "record A | 1 | 2\nrecord B | 3 | 4\n"),
              (work / "data").string());
  const struct {
    const char* file;
    const char* field;
    std::vector<std::string> args;
    std::string words;
    const char* out = "out/plot.png";
  } cases[] = {
      {"MISSING.LST", "AMOUNT", {}, "cannot read: No such file or directory"},
      {"FOLDER.LST", "AMOUNT", {}, "cannot read: it is a folder"},
      // A field that chooses none or several: the file's fields on the next line.
      {"SALES.LST", "PRICE", {}, "no field named \"PRICE\"\nthe fields are: MONTH, AMOUNT, ALSO"},
      {"SALES.LST", "A", {}, "field \"A\" is not unique\nthe fields are: MONTH, AMOUNT, ALSO"},
      {"SHOP.DTA", "PRICE", {}, "no field named \"PRICE\"\nthe fields are: ITEM, QTY, QUOTA"},
      {"SHOP.DTA", "q", {}, "field \"q\" is not unique\nthe fields are: ITEM, QTY, QUOTA"},
      {"NOTOTAL.LST", "AMOUNT", {}, "This does not appear to be a RECORDA file"},
      {"NOHDR.DTA", "A", {}, "No .HDR file for NOHDR    ... cannot plot this file"},
      {"BROKEN.DTA", "A", {}, "Index file is corrupted"},
      // The edge checks the form answers with the bell alone.
      {"SALES.LST", "AMOUNT", {"--layout", "3,22,,78"}, "No entry for this field"},
      {"SALES.LST", "AMOUNT", {"--layout", "3,22,1,78"}, "Entry is outside defined limit"},
      {"SALES.LST", "AMOUNT", {"--layout", "3,22,2,79"}, "Entry is outside defined limit"},
      {"SALES.LST", "AMOUNT", {"--layout", "3,22,2,"}, "No entry for this field"},
      {"GRID.LST", "AMOUNT", {"--axes"}, "Axis and Grid cannot both be Yes"},
  };
  for (const auto& c : cases) {
    const Batch batch = Run(c.file, c.field, c.args, c.out);
    EXPECT_EQ(batch.run.status, 1) << c.words;
    EXPECT_EQ(batch.run.err,
              "orbiplot: " + (work / "data" / c.file).string() + ": " + c.words + "\n");
    EXPECT_TRUE(batch.outFolder.empty()) << c.words;
  }
}

TEST_F(PlotCommandTest, AnOutputThatCannotBeWritten) {
  // Plot makes out but not out/none, so the output's folder is missing when the command wants to
  // write.
  const Batch missingFolder = Run("SALES.LST", "AMOUNT", {}, "out/none/plot.png");
  EXPECT_EQ(missingFolder.run.status, 1);
  EXPECT_EQ(missingFolder.run.err,
            "orbiplot: out/none/plot.png: cannot write: No such file or directory\n");
  // A folder now stands where the picture should go. The command must refuse it and leave it
  // there, as the last check of this test shows.
  fs::create_directories(work / "out" / "plot.png");
  const Batch folder = Run("SALES.LST", "AMOUNT", {});
  EXPECT_EQ(folder.run.status, 1);
  EXPECT_EQ(folder.run.err, "orbiplot: out/plot.png: cannot write: it is a folder\n");
  EXPECT_EQ(folder.outFolder, std::set<std::string>{"plot.png"});
}

// The readers' messages: the words the interactive program shows, without their key.
TEST(PlotReaderMessages, TheInteractiveWords) {
  TempFolder drive;
  WriteText(drive / "NOTOTAL.LST",
            "SALES\r\n\r\nMONTH   AMOUNT\r\n-----   ------\r\nJAN       10\r\n");
  // Long enough to be a listing but with no heading or rule line in it; SHORT.LST below fails with
  // a single line.
  WriteText(drive / "NOTLIST.LST", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  WriteText(drive / "SHORT.LST", "a line\r\n");
  WriteText(drive / "NOHDR.DTA", "x");
  mkdb::Write(mkdb::ParseText("name BROKEN\nfield A 4\nrecord 1\nrecord 2\nindex 1 0\n"),
              drive.path().string());
  mkdb::Write(mkdb::ParseText("name NOINDEX\nfield A 4\nrecord 1\nrecord 2\n"),
              drive.path().string());
  // Written as a whole database first, then robbed of its index, so the missing .INX is all that
  // is wrong with it.
  fs::remove(drive / "NOINDEX.INX");
  mkdb::Write(mkdb::ParseText("name NOEND\nfield A 4\nrecord 1\nrecord 2\nindex 1 2\n"),
              drive.path().string());
  // beforeField tells whether the interactive run stops before it asks for a field. NOTOTAL.LST
  // and NOEND.DTA get as far as the chooser, so their field has to be typed to reach the message.
  const struct {
    const char* file;
    const char* field;
    bool beforeField;
  } cases[] = {
      {"NOTOTAL.LST", "AMOUNT", false}, {"NOTLIST.LST", "AMOUNT", true},
      {"SHORT.LST", "AMOUNT", true},    {"NOHDR.DTA", "A", true},
      {"BROKEN.DTA", "A", true},        {"NOINDEX.DTA", "A", true},
      {"NOEND.DTA", "A", false},
  };
  for (const auto& c : cases) {
    // The checks fail inside the shared function, on the same lines for every file; the trace adds
    // which file it was.
    SCOPED_TRACE(c.file);
    // No options and no keys: these messages come before the configuration form.
    ExpectSameAsInteractive({c.file, drive.path(), c.file, c.field, {}, "", c.beforeField});
  }
}

// The data file's folder is the one the system finds: ".." after a link leads where the
// link leads.
TEST_F(PlotCommandTest, AFolderThroughALink) {
  fs::create_directories(work / "data" / "deep");
  // The link leads to data/deep, so link/.. is data, where SALES.LST is. Shortening the path as
  // text would give SALES.LST in the work folder, which does not exist.
  fs::create_directory_symlink(work / "data" / "deep", work / "link");
  fs::create_directories(work / "out");
  const RunResult run = RunOrbiplot(
      {Orbiplot().string(), "plot", "link/../SALES.LST", "AMOUNT", "-o", "out/plot.png"},
      work.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadPng(work / "out" / "plot.png"));
}

// A database's three files in any letter case, the one named on the command line too.
TEST_F(PlotCommandTest, TheNamesInAnyCase) {
  fs::create_directories(work / "mixed");
  fs::copy_file(Examples / "ORDERS.DTA", work / "mixed" / "orders.dta");
  fs::copy_file(Examples / "ORDERS.HDR", work / "mixed" / "Orders.Hdr");
  fs::copy_file(Examples / "ORDERS.INX", work / "mixed" / "ORDERS.inx");
  // The field is given in lower case as well, so its name has to match in any case too.
  const Batch mixed = Plot(work / "mixed" / "orders.dta", "sales", {}, work, "out/mixed.png");
  const Batch examples = Plot(Examples / "ORDERS.DTA", "SALES", {}, work, "out/examples.png");
  ASSERT_EQ(mixed.run.status, 0) << mixed.run.err;
  ASSERT_TRUE(mixed.picture && examples.picture);
  EXPECT_EQ(mixed.picture->grey, examples.picture->grey);
}

// A failed run leaves an old OUT as it was; a new picture replaces it whole.
TEST_F(PlotCommandTest, AnOldOutputStandsUntilReplaced) {
  fs::create_directories(work / "out");
  // Not a PNG at all, so a picture that can be read afterwards must be the new one.
  WriteText(work / "out" / "plot.png", "old");
  // The field does not exist, so the run fails before it has a picture to write.
  EXPECT_EQ(Run("SALES.LST", "PRICE", {}).run.status, 1);
  EXPECT_EQ(ReadText(work / "out" / "plot.png"), "old");
  const Batch done = Run("SALES.LST", "AMOUNT", {});
  EXPECT_EQ(done.run.status, 0) << done.run.err;
  EXPECT_TRUE(done.picture);
  EXPECT_EQ(done.outFolder, std::set<std::string>{"plot.png"});
}

// --scale and --aspect as orbiplot picture has them: every pixel of the plain picture
// N x N, or its rows repeated 2, 3, 2, 3, 2 ... times for the 4:3 monitor.
TEST_F(PlotCommandTest, ScaleAndAspect) {
  // The plain picture is the measure for the other two; each run gets its own output name so that
  // none replaces another.
  const Batch plain = Run("SALES.LST", "AMOUNT", {});
  const Batch scaled = Run("SALES.LST", "AMOUNT", {"--scale", "3"}, "out/scaled.png");
  const Batch aspect = Run("SALES.LST", "AMOUNT", {"--aspect"}, "out/aspect.png");
  ASSERT_TRUE(plain.picture && scaled.picture && aspect.picture);
  // 3 x 640 by 3 x 200.
  ASSERT_EQ(scaled.picture->width, 1920);
  ASSERT_EQ(scaled.picture->height, 600);
  ASSERT_EQ(aspect.picture->width, 640);
  ASSERT_EQ(aspect.picture->height, 480);
  int differ = 0;
  for (int y = 0; y < 600; ++y) {
    // Dividing by 3 leads each 3 x 3 block back to its one plain pixel: x 0-2 to 0, x 3-5 to 1.
    for (int x = 0; x < 1920; ++x)
      differ += scaled.picture->At(x, y) != plain.picture->At(x / 3, y / 3);
  }
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Leads each of the 480 rows back to one of 200 by whole-number division. Output rows 0-2
      // come from plain row 0, 3-4 from 1, 5-7 from 2, 8-9 from 3 and 10-11 from 4: twelve rows
      // for every five.
      differ += aspect.picture->At(x, y) != plain.picture->At(x, y * 200 / 480);
    }
  }
  EXPECT_EQ(differ, 0);
}

// The PDF is one page the size of the picture, white on black: rendered by an independent
// renderer at a point a pixel, it is the PNG.
TEST_F(PlotCommandTest, ThePdfIsThePicture) {
  const std::string renderer = FindProgram("gs");
  // Ghostscript is not part of the project, so a machine without it skips this test and does not
  // fail it.
  if (renderer.empty()) GTEST_SKIP() << "ghostscript is not installed";
  const Batch png = Run("SALES.LST", "AMOUNT", {"--scale", "2"}, "out/plot.png");
  // The ending is in capitals on purpose: PDF or PNG is chosen whatever its letter case.
  const Batch pdf = Run("SALES.LST", "AMOUNT", {"--scale", "2"}, "out/plot.PDF");
  ASSERT_EQ(pdf.run.status, 0) << pdf.run.err;
  // RunOrbiplot starts whatever program its first item names, here Ghostscript. At 72 dots to the
  // inch a point is one pixel, and one alpha bit turns smoothing off, so edges stay exact.
  const RunResult render =
      RunOrbiplot({renderer, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw", "-r72",
                   "-dGraphicsAlphaBits=1", "-sOutputFile=rendered-%d.pgm", "out/plot.PDF"},
                  work.path());
  ASSERT_EQ(render.status, 0) << render.err;
  // The %d in the output name is the page number, so a second page would have made this file.
  EXPECT_FALSE(fs::exists(work / "rendered-2.pgm"));
  const std::optional<Png> rendered = ReadPgm(work / "rendered-1.pgm");
  ASSERT_TRUE(rendered && png.picture);
  // 2 x 640 by 2 x 200. The loop below walks the PNG's pixels and uses the same index in the
  // rendered page, so the page's size must be right first.
  ASSERT_EQ(rendered->width, 1280);
  ASSERT_EQ(rendered->height, 400);
  int differ = 0, lit = 0;
  for (std::size_t i = 0; i < png.picture->grey.size(); ++i) {
    lit += png.picture->grey[i] != 0;
    // Both sides are reduced to lit or dark before they are compared, so the grey level each one
    // uses for a lit pixel does not matter.
    differ += (png.picture->grey[i] != 0) != (rendered->grey[i] >= 128);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(lit, 0);
}

}  // namespace

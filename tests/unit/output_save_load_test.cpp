// Saving the screen under a typed name and loading saved plots back, on a data drive in a
// temporary folder, with the error recovery armed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/flow.h"
#include "output_test_support.h"

namespace {

using namespace output_test;

// The tests run SavePlot and LoadPlot against drive A, mapped to a temporary folder, and then
// compare folder names, file bytes, screen memory and State. Input is queued first with host.Then,
// because both calls run to their end and take one queued step at a key wait; a step can also read
// the screen as it stands at that moment. LoadTest builds on the saving fixture and adds plot
// files written straight to the folder. Folder names are sorted before comparison because
// directory iteration has no fixed order.
std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The base set-up must come first, since it gives a fresh PC and program state that would wipe the
// settings made here. The picture put on the screen is also kept as a member, so tests can compare
// files and screen memory with it afterwards.
class SaveLoadTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    MapDrive('A', drive.Path().string(), false);
    State.DataDrive = 'A';
    State.PrinterType = 'E';
    ArmErrorHandler(ErrorRecovery);
    picture = PatternImage();
    SetDisplayMemory(picture);
    State.LiveKeyMask = 895;
  }
  // The whole line typed at one key wait, then Enter.
  void TypeLine(const std::string& text) {
    // The text is copied into the step because the step runs at a later key wait, when TypeLine
    // has already returned.
    host.Then([text] {
      for (char c : text) PressKey(std::string(1, c));
      PressKey("\r");
    });
  }
  std::filesystem::path File(const std::string& name) const { return drive.Path() / name; }

  TempFolder drive;
  ScreenImage picture;
};

TEST_F(SaveLoadTest, SavedFileIsTheScreenImageAndTheScreenComesBack) {
  std::string prompt;
  host.Then([&] {
    // Columns 25 to 52 of row 10. The prompt has to be read inside the step, because the plot is
    // back on the screen once SavePlot returns.
    prompt = RowText(10).substr(24, 28);
    for (char c : std::string("sales.xyz\r")) PressKey(std::string(1, c));
  });
  SavePlot();
  EXPECT_EQ(prompt, "filename for saved plot > ? ");
  // The typed extension xyz gives way to PLT. Comparing the whole folder also shows that no
  // scratch file stays behind.
  EXPECT_EQ(FolderNames(drive.Path()), std::vector<std::string>{"SALES.PLT"});
  const std::string bytes = ReadHostFile(File("SALES.PLT"));
  // 7 header bytes, 16384 bytes of screen memory and 1 closing byte make 16392.
  ASSERT_EQ(bytes.size(), 16392u);
  EXPECT_EQ(bytes.substr(0, 7),
            (std::string{static_cast<char>(253), 0, static_cast<char>(184), 0, 0, 0, 64}));
  EXPECT_EQ(bytes.back(), 26);
  EXPECT_EQ(bytes, ImageFileBytes(picture));
  EXPECT_EQ(DisplayMemory(), picture);
  EXPECT_EQ(State.LiveKeyMask, 895);
  EXPECT_TRUE(RunningSave().target.empty());
}

TEST_F(SaveLoadTest, SecondSaveUnderTheSameNameReplacesTheFirst) {
  TypeLine("sales");
  SavePlot();
  // A dark screen with one lit pixel differs from the first picture, so the file's bytes tell
  // which save they came from.
  ScreenImage second{};
  SetImagePixel(second, 100, 101, true);
  SetDisplayMemory(second);
  // Upper case with the extension typed out must lead to the same file as plain sales.
  TypeLine("SALES.PLT");
  SavePlot();
  EXPECT_EQ(FolderNames(drive.Path()), std::vector<std::string>{"SALES.PLT"});
  EXPECT_EQ(ReadHostFile(File("SALES.PLT")), ImageFileBytes(second));
  EXPECT_EQ(DisplayMemory(), second);
  EXPECT_EQ(Console().bells, 0u);
}

TEST_F(SaveLoadTest, LabelCursorIsLeftOutOfTheFileAndShownAgain) {
  State.LabelModeActive = 1;
  LabelX = 21;
  LabelY = 37;
  ToggleLabelCursor();
  // Taken after the cursor is drawn. The file must match the picture without it, while the screen
  // must end up as it was here, cursor included.
  const ScreenImage withCursor = DisplayMemory();
  TypeLine("label");
  SavePlot();
  EXPECT_EQ(ReadHostFile(File("LABEL.PLT")), ImageFileBytes(picture));
  EXPECT_EQ(DisplayMemory(), withCursor);
}

TEST_F(SaveLoadTest, RefusedNamesAreAskedForAgain) {
  // Empty, too long, starting with a point, characters DOS names cannot hold, another
  // drive, a folder.
  const std::vector<std::string> refused = {"",    "abcdefghi", ".plt", "a*b",    "a?",
                                            "b:x", "..",        "x/y",  "\"a b\""};
  std::vector<bool> keptScratch;
  std::vector<std::string> prompts;
  std::vector<bool> blankElsewhere;
  for (const std::string& name : refused) {
    // The name is captured by value since the loop variable is gone when the step runs; the
    // vectors outlive SavePlot and are captured by reference.
    host.Then([&, name] {
      prompts.push_back(RowText(10).substr(24, 28));
      for (char c : name) PressKey(std::string(1, c));
      PressKey("\r");
    });
  }
  // The nine refused names use up nine steps, so this one answers the tenth prompt. The scratch
  // file must still exist here, yet be gone from the folder listing after the save.
  host.Then([&] {
    prompts.push_back(RowText(10).substr(24, 28));
    keptScratch.push_back(std::filesystem::exists(File("SCRN.TMP")));
    blankElsewhere.push_back(RowText(11) == std::string(80, ' '));
    for (char c : std::string("good\r")) PressKey(std::string(1, c));
  });
  SavePlot();
  ASSERT_EQ(prompts.size(), refused.size() + 1);
  for (const std::string& prompt : prompts) EXPECT_EQ(prompt, "filename for saved plot > ? ");
  // Comparing with a one-element vector also proves that the last step ran exactly once.
  EXPECT_EQ(keptScratch, std::vector<bool>{true});
  EXPECT_EQ(blankElsewhere, std::vector<bool>{true});
  EXPECT_EQ(Console().bells, refused.size());
  EXPECT_EQ(FolderNames(drive.Path()), std::vector<std::string>{"GOOD.PLT"});
  EXPECT_EQ(ReadHostFile(File("GOOD.PLT")), ImageFileBytes(picture));
  EXPECT_EQ(DisplayMemory(), picture);
}

TEST_F(SaveLoadTest, AcceptablePlotNames) {
  for (const char* name : {"A", "SALES", "sales", "12345678", "A_B-C", "X!"}) {
    EXPECT_TRUE(IsAcceptablePlotName(name)) << name;
  }
  // Names are judged without an extension: A.B fails here although SavePlot accepts a typed
  // sales.xyz. Eight characters pass and nine fail.
  for (const char* name : {"", "123456789", "A:B", "A B", "A\\B", "A.B", "*", "CON:"}) {
    EXPECT_FALSE(IsAcceptablePlotName(name)) << name;
  }
}

class LoadTest : public SaveLoadTest {
 protected:
  void Store(const std::string& hostName, const ScreenImage& image) {
    WriteHostFile(File(hostName), ImageFileBytes(image));
  }
  // Runs LoadPlot to its end: the menu's key wait with the plot, or the main menu.
  template <class Ending>
  void RunLoad() {
    // LoadPlot leaves by throwing, so a plain return or another exception type fails the test.
    EXPECT_THROW(LoadPlot(), Ending);
  }
};

TEST_F(LoadTest, OnePlotLoadsOnAnEmptyEntry) {
  ScreenImage saved = PatternImage();
  // One flipped pixel makes the stored plot differ from the picture the fixture put on the screen,
  // so a load that changed nothing would show.
  SetImagePixel(saved, 0, 0, !ImagePixel(saved, 0, 0));
  Store("ONLY.PLT", saved);
  SetTextMode();
  std::string listed;
  std::string prompt;
  host.Then([&] {
    listed = RowText(3).substr(0, 8);
    prompt = RowText(1).substr(0, 32);
    PressKey("\r");
  });
  RunLoad<GoToMenuWait>();
  EXPECT_EQ(listed, "ONLY    ");
  EXPECT_EQ(prompt, "Which plot do you want to load: ");
  EXPECT_EQ(Console().mode, ScreenMode::Graphics);
  EXPECT_EQ(State.CleanPlotImage, saved);
  EXPECT_EQ(State.DataFileBase, "ONLY    ");
  EXPECT_EQ(State.DataFileKind, DataFileKind::SavedPlot);
  EXPECT_EQ(State.PlotLoaded, 1);
  EXPECT_EQ(State.PlotDrawn, 0);
  EXPECT_EQ(State.LiveKeyMask, 365);
  // Rows 1 to 24 are the saved picture; row 25 holds the key bar of mask 365.
  ScreenImage shown = DisplayMemory();
  // 24 text rows of 8 pixel rows are 192; the rows below belong to the key bar and are left out.
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      ASSERT_EQ(ImagePixel(shown, x, y), ImagePixel(saved, x, y)) << x << ", " << y;
    }
  }
  EXPECT_EQ(RowText(25).substr(0, 24), "1-Plot          3-Load  ");
  EXPECT_EQ(KeyTrapState(10), TrapState::Off);
  EXPECT_TRUE(std::filesystem::exists(File("SCREEN.BAS")));
}

TEST_F(LoadTest, PrefixMustNameExactlyOnePlot) {
  ScreenImage sales{};
  SetImagePixel(sales, 1, 1, true);
  ScreenImage salary{};
  SetImagePixel(salary, 2, 2, true);
  Store("SALES.PLT", sales);
  Store("salary.plt", salary);
  Store("OTHER.TXT", salary);
  std::vector<std::string> messages;
  std::vector<std::string> listed;
  host.Then([&] {
    listed = {RowText(3).substr(0, 8), RowText(4).substr(0, 8), RowText(5).substr(0, 8)};
    // This prefix fits both SALES and SALARY, SALX fits neither, and SALE fits SALES alone, so the
    // third entry loads.
    for (char c : std::string("sal\r")) PressKey(std::string(1, c));
  });
  host.Then([&] {
    messages.push_back(RowText(1));
    // The key only dismisses the message. Were it kept as input, the last entry would read xSALE
    // and match nothing.
    PressKey("x");
  });
  host.Then([] {
    for (char c : std::string("SALX\r")) PressKey(std::string(1, c));
  });
  host.Then([&] {
    messages.push_back(RowText(1));
    PressKey("x");
  });
  host.Then([] {
    for (char c : std::string("SALE\r")) PressKey(std::string(1, c));
  });
  RunLoad<GoToMenuWait>();
  EXPECT_EQ(listed, (std::vector<std::string>{"SALARY  ", "SALES   ", "        "}));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].substr(0, 57), "entry not unique.... re-enter. Press any key to continue.");
  EXPECT_EQ(messages[1].substr(0, 41), "No such file. Press any key to continue. ");
  EXPECT_EQ(Console().bells, 2u);
  EXPECT_EQ(State.DataFileBase, "SALES   ");
  EXPECT_EQ(State.CleanPlotImage, sales);
  EXPECT_TRUE(PixelAt(1, 1));
}

TEST_F(LoadTest, NoSavedPlotGoesToTheMainMenu) {
  std::string message;
  host.Then([&] {
    message = RowText(1);
    PressKey(" ");
  });
  RunLoad<GoToMainMenu>();
  const std::string text = "No files available... press any key to continue";
  EXPECT_EQ(message, text + std::string(80 - text.size(), ' '));
  // The flag is 1 on this path too, so it does not prove that a picture was loaded.
  EXPECT_EQ(State.PlotLoaded, 1);
  EXPECT_EQ(State.LabelModeActive, 0);
}

TEST_F(LoadTest, LoadEndsLabelMode) {
  Store("P.PLT", picture);
  // These values are the opposite of what is expected below, so the zeros and the Off state must
  // come from LoadPlot.
  State.LabelModeActive = 1;
  State.PlotDrawn = 1;
  KeyTrapOn(10);
  host.Keys({"\r"});
  RunLoad<GoToMenuWait>();
  EXPECT_EQ(State.LabelModeActive, 0);
  EXPECT_EQ(State.PlotDrawn, 0);
  EXPECT_EQ(KeyTrapState(10), TrapState::Off);
}

}  // namespace

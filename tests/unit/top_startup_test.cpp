// The title box, the two questions, and the loading of the text table.
#include "base/sites.h"
#include "program_test_support.h"

namespace {

using namespace program_test;

using StartupTest = RecoveryArmedTest;

// These codes are above 127 and are cast to char so that they compare equal to characters of a
// line. Where char is signed, 177 is held as -79 and would never equal the plain int.
constexpr char DoubleVertical = static_cast<char>(186);
constexpr char Medium = static_cast<char>(177);
constexpr char Light = static_cast<char>(176);

// The two cells inside each vertical line of the box.
std::string Edge(bool left) {
  return left ? std::string(1, DoubleVertical) + " " : " " + std::string(1, DoubleVertical);
}

TEST(TitleLinesTest, BoxShape) {
  const auto& lines = TitleLines();
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 54u);
  EXPECT_EQ(lines[0], static_cast<char>(201) + std::string(52, static_cast<char>(205)) +
                          static_cast<char>(187));
  EXPECT_EQ(lines[10], static_cast<char>(200) + std::string(52, static_cast<char>(205)) +
                           static_cast<char>(188));
  // 1 + 49 + 3 + 1 = 54 cells, which puts "TM" at offsets 50 and 51.
  EXPECT_EQ(lines[1], DoubleVertical + std::string(49, ' ') + "TM " + DoubleVertical);
  EXPECT_EQ(lines[7], DoubleVertical + std::string(52, ' ') + DoubleVertical);
  for (int i : {8, 9}) {
    EXPECT_EQ(lines[i].substr(0, 2), Edge(true));
    EXPECT_EQ(lines[i].back(), DoubleVertical);
    // The search starts past the left edge. Offset 53 is the right border, so finding that first
    // means the line is blank between its borders.
    EXPECT_NE(lines[i].find_first_not_of(' ', 2), 53u) << "line " << i + 1 << " holds no text";
  }
}

// Rows 3 to 7: shade characters on blanks, and eight letters, each a block of columns
// holding the medium shade, separated by columns without it.
TEST(TitleLinesTest, BlockLettersSpellEightLetters) {
  const auto& lines = TitleLines();
  // Gathers the five rows into one: a column counts as stroke if any row has the medium shade
  // there. The light shade does not count, so it cannot join two letters.
  std::vector<bool> strokeColumn(54, false);
  for (int i = 2; i <= 6; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(line.substr(0, 2), Edge(true));
    EXPECT_EQ(line.substr(52), Edge(false));
    for (std::size_t c = 2; c < 52; ++c) {
      EXPECT_TRUE(line[c] == ' ' || line[c] == Medium || line[c] == Light) << i << "," << c;
      if (line[c] == Medium) strokeColumn[c] = true;
    }
  }
  int letters = 0;
  // Counts the steps from a column without stroke to one with it, so a letter several columns wide
  // counts once: no, yes, yes, no, yes gives 2. Starting at 1 keeps c - 1 in range, and misses
  // nothing because columns 0 and 1 are never marked.
  for (std::size_t c = 1; c < 54; ++c) letters += strokeColumn[c] && !strokeColumn[c - 1] ? 1 : 0;
  EXPECT_EQ(letters, 8);
}

TEST_F(StartupTest, TitleScreenCentresTheBoxOnRowsOneToEleven) {
  // Placed below the box, so that its absence afterwards proves the whole screen was cleared.
  PrintAt(15, 1, "left over");
  TitleScreen();
  for (int row = 1; row <= 11; ++row) {
    const std::string text = RowText(row);
    EXPECT_EQ(text.substr(0, 12), std::string(12, ' '));
    EXPECT_EQ(text.substr(12, 54), TitleLines()[static_cast<std::size_t>(row - 1)]);
    // 12 + 54 + 14 = 80: the box starts at column 13.
    EXPECT_EQ(text.substr(66), std::string(14, ' '));
  }
  // Offset 50 in the box line plus the 12 blanks before it.
  EXPECT_EQ(RowText(2).substr(62, 2), "TM");
  EXPECT_EQ(RowText(15), std::string(80, ' '));
  EXPECT_EQ(CursorRow(), 12);
  EXPECT_EQ(CursorColumn(), 1);
}

// One run of a question: the keys in order, then what must be left behind. The answer is stored in
// upper case, while the screen keeps the letter as it was typed.
struct QuestionCase {
  std::vector<std::string> keys;
  char answer;
  std::uint64_t bells;
  std::string shown;  // what stands after the prompt at the end, as typed
};

TEST_F(StartupTest, DriveQuestionAnswers) {
  const std::string up = ExtendedKey(scan::Up);
  // Enter accepts exactly one letter in range. "@" is 64, one below "A"; "A" then "B" is refused
  // for its length although both are drives. A refusal rings once and empties the answer, so only
  // the last attempt is shown. The arrow and F1 ring once each without emptying it.
  const QuestionCase cases[] = {
      {{"b", Enter}, 'B', 0, "b"},
      {{"A", Enter}, 'A', 0, "A"},
      {{"h", Enter}, 'H', 0, "h"},
      {{"i", Enter, "c", Enter}, 'C', 1, "c"},  // 105 - 32 = 73 is above "H"
      {{"I", Enter, "d", Enter}, 'D', 1, "d"},
      {{"@", Enter, "e", Enter}, 'E', 1, "e"},
      {{"A", "B", Enter, "g", Enter}, 'G', 1, "g"},
      {{Enter, Enter, "f", Enter}, 'F', 2, "f"},
      {{"a", up, F(1), Enter}, 'A', 2, "a"},  // the typed letter stays
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.keys.size());
    // Also starts the bell count afresh, since each case compares it with its own number alone.
    ResetConsole();
    // Zero is no valid answer, so a value left by the case before cannot pass for this one's.
    State.DataDrive = 0;
    // One step for each key, holding its own copy of the text, because the steps run later, inside
    // the question.
    for (const std::string& key : c.keys) host.Then([key] { PressKey(key); });
    ChooseDrive();
    EXPECT_EQ(State.DataDrive, c.answer);
    EXPECT_EQ(Bells(), c.bells);
    EXPECT_EQ(RowText(20),
              RowWith({{1, "Which drive has the data to be graphed [A-H]:" + c.shown}}));
  }
}

TEST_F(StartupTest, PrinterQuestionAnswers) {
  // "e" then "i" is refused although each is a valid answer alone. An extended key behaves
  // differently from the drive question: after "e", Left and "n" the answer is "n", not a refused
  // "en".
  const QuestionCase cases[] = {
      {{"e", Enter}, 'E', 0, "e"},
      {{"I", Enter}, 'I', 0, "I"},
      {{"n", Enter}, 'N', 0, "n"},
      {{"x", Enter, "N", Enter}, 'N', 1, "N"},  // 120 - 32 = 88
      {{"a", Enter, "e", Enter}, 'E', 1, "e"},
      {{"e", "i", Enter, "i", Enter}, 'I', 1, "i"},
      {{Enter, "e", Enter}, 'E', 1, "e"},
      {{"e", ExtendedKey(scan::Left), "n", Enter}, 'N', 1, "n"},  // the typed letter is dropped
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.keys.size());
    ResetConsole();
    State.PrinterType = 0;
    for (const std::string& key : c.keys) host.Then([key] { PressKey(key); });
    ChoosePrinter();
    EXPECT_EQ(State.PrinterType, c.answer);
    EXPECT_EQ(Bells(), c.bells);
    EXPECT_EQ(RowText(20), RowWith({{1, "Indicate printer: " + c.shown}}));
    EXPECT_EQ(RowText(21), RowWith({{1, "[I] for IBM Graphics"}}));
    EXPECT_EQ(RowText(22), RowWith({{1, "[E] for Epson with Graftrax"}}));
    EXPECT_EQ(RowText(23), RowWith({{1, "[N] for Neither (or None)"}}));
  }
}

TEST_F(StartupTest, EscapeAtEitherQuestionEndsTheProgram) {
  // Both questions take no arguments and return nothing, so one body can test them through a
  // function pointer.
  for (void (*question)() : {ChooseDrive, ChoosePrinter}) {
    ResetConsole();
    // The letter is typed first to show that Escape works in the middle of an answer, and that the
    // unfinished line is cleared away too.
    host.Keys({"a", Esc});
    int status = -1;
    try {
      question();
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(RowText(20), std::string(80, ' '));
  }
}

// An image file of the text table with the given length field and data bytes.
std::string TextTableFile(int lengthField, const std::string& data) {
  // Built from a list of characters because a string literal would end at its first zero byte. The
  // first byte is the mark that the loader insists on.
  std::string file{static_cast<char>(253), 0, static_cast<char>(0xB8), 0, 0};
  // Low byte first: 1920 is 0x780, stored as 128 and then 7. The field is independent of the
  // data's real size, which lets a test write a file shorter than its header says.
  file += static_cast<char>(lengthField & 0xFF);
  file += static_cast<char>(lengthField >> 8);
  return file + data + static_cast<char>(26);
}

std::string Pattern(std::size_t size) {
  std::string bytes;
  // Runs from 1 to 251 and starts over, so it never yields the 0 of the padding or the 0xFF of the
  // prefill, and data loaded at a shifted position would not match.
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(1 + i % 251);
  return bytes;
}

TEST_F(StartupTest, TextTableTakesWhatItsHeaderGivesUpToTheTableSize) {
  struct Case {
    int lengthField;
    std::size_t expectedBytes;
  };
  const TempFolder folder;
  SetProgramFolder(folder.Path().string());
  // The table holds 1920 bytes. A length of 2000 is cut to that, 100 leaves 1820 zero bytes after
  // the data, and 0 is accepted and leaves the table all zeros.
  for (const Case& c : {Case{1920, 1920}, Case{100, 100}, Case{2000, 1920}, Case{0, 0}}) {
    SCOPED_TRACE(c.lengthField);
    folder.Write("ORTEXT.BIN",
                 TextTableFile(c.lengthField, Pattern(static_cast<std::size_t>(c.lengthField))));
    // Prefilled with a value that is not zero, so the zeros expected after short data must have
    // been written by the load.
    State.TextTable.fill(0xFF);
    LoadTextTable();
    const std::string expected =
        Pattern(c.expectedBytes) + std::string(1920 - c.expectedBytes, '\0');
    EXPECT_EQ(std::string(State.TextTable.begin(), State.TextTable.end()), expected);
  }
  // None of the four lengths counts as an error, so the user was never asked for anything.
  EXPECT_TRUE(host.waits.empty());
}

// A table that is missing, or shorter than its header says, is asked for; the file put in
// place during the wait is then loaded.
TEST_F(StartupTest, MissingOrShortTextTableIsLoadedOnceSupplied) {
  const TempFolder folder;
  SetProgramFolder(folder.Path().string());
  const std::string good = TextTableFile(1920, Pattern(1920));
  // First pass: no file at all. Second pass: a header that promises 1920 bytes with only 40 and
  // the closing byte behind it.
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    host.waits.clear();
    // The first pass ends with the good file in place, so it has to go before the next. Removing a
    // file that does not exist is no error here.
    std::filesystem::remove(folder.Path() / "ORTEXT.BIN");
    if (present) folder.Write("ORTEXT.BIN", TextTableFile(1920, Pattern(40)));
    // Runs during the wait inside LoadTextTable, so the locals it refers to are still alive. The
    // file is written before the key is pressed, because the key ends the wait and the load is
    // then tried again.
    host.Then([&] {
      folder.Write("ORTEXT.BIN", good);
      PressKey("x");
    });
    LoadTextTable();
    ASSERT_EQ(host.waits.size(), 1u);
    EXPECT_EQ(host.waits[0].Row(1), RowWith({{1, "Disk does not have necessary file(s) to run"}}));
    EXPECT_EQ(std::string(State.TextTable.begin(), State.TextTable.end()), Pattern(1920));
  }
}

TEST_F(StartupTest, TextTableWithoutItsMarkIsFatal) {
  const TempFolder folder;
  SetProgramFolder(folder.Path().string());
  std::string file = TextTableFile(1920, Pattern(1920));
  // Only the mark is changed; length and data stay right, so the failure can have no other cause.
  file[0] = 'M';
  folder.Write("ORTEXT.BIN", file);
  // Answers the wait of the error message. A wrong mark is not met with the request for the disk,
  // and the load is not tried again.
  host.Keys({"x"});
  int status = -1;
  try {
    LoadTextTable();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(host.waits[0].Row(2), RowWith({{20, "error =  54  at line  101 "}}));
}

}  // namespace

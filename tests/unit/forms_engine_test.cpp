// The form engine: what key sequences leave in the fields, where the cursor stands, the
// bells and the messages of the type filters, the accept check on F10.
#include <vector>

#include "top/top.h"
#include "forms_test_support.h"

namespace {

using forms_test::Cells;
using forms_test::Completes;
using forms_test::MessageShown;
using forms_test::Press;

// A small form of every field type: a numeric field of width 3, a signed one of width 2 and
// a yes/no answer.
std::vector<FormField> SmallForm() {
  // The length of the text is the width of the field. The fields stand on rows 5, 7 and 9, so the
  // cursor's row alone tells which one is current.
  return {
      {5, 10, "   ", ' ', 'N'},
      {7, 10, "  ", ' ', 'W'},
      {9, 10, "N", ' ', '?'},
  };
}

// Names field 2, which is neither the first nor the last, so a cursor on row 7 after F10 can be
// told from a wrap around the ends.
AcceptResult NeverPasses(std::vector<FormField>&) {
  return {false, 2, "Try again"};
}
// Field 3 with no message, to show what a refusal leaves in the message line.
AcceptResult FailsSilently(std::vector<FormField>&) {
  return {false, 3, ""};
}
// A default AcceptResult counts as a pass.
AcceptResult AlwaysPasses(std::vector<FormField>&) {
  return {};
}

// Shared by the whole program and not reset by the check, so a test that uses PassesSecondTime
// must set it to 0 first.
int acceptCalls = 0;
AcceptResult PassesSecondTime(std::vector<FormField>&) {
  return ++acceptCalls >= 2 ? AcceptResult{} : AcceptResult{false, 1, "first refusal"};
}

// One key script and everything it should leave behind. The bells are an exact count, so a key
// that rings when it should not is caught as well.
struct EngineCase {
  const char* name;
  const char* keys;
  const char* field1;
  const char* field2;
  const char* field3;
  int cursorRow;
  int cursorColumn;
  int bells;
  const char* message;
};

// Field 1 covers columns 10 to 12, so column 13 means the cursor stands behind its last cell,
// where a further character only rings. Worked row: after 123 the cursor is at 13, two Lefts bring
// it to 11, and Delete there removes the 2, pulls the 3 left and fills the end with a blank,
// giving "13 " with the cursor still at 11.
const EngineCase EngineCases[] = {
    {"typing moves the cursor on", "12", "12 ", "  ", "N", 5, 12, 0, ""},
    {"the last cell leaves the cursor behind the field", "123", "123", "  ", "N", 5, 13, 0, ""},
    {"typing into a full field only rings", "1234", "123", "  ", "N", 5, 13, 1, ""},
    {"Right at the end only rings", "123<Right>", "123", "  ", "N", 5, 13, 1, ""},
    {"Right moves over a character", "<Right>5", " 5 ", "  ", "N", 5, 12, 0, ""},
    {"a typed blank is kept", "1 2", "1 2", "  ", "N", 5, 13, 0, ""},
    {"Backspace moves left and erases nothing", "12<BS>", "12 ", "  ", "N", 5, 11, 0, ""},
    {"Backspace at the start of field 1 goes to the last field", "<BS>", "   ", "  ", "N", 9, 10, 0,
     ""},
    {"Left at the start of field 1 goes to the last field", "<Left>", "   ", "  ", "N", 9, 10, 0,
     ""},
    {"Left out of a field lands on the first cell of the one before", "12<Down><Left>9", "92 ",
     "  ", "N", 5, 11, 0, ""},
    {"Up on field 1 goes to the last field", "<Up>", "   ", "  ", "N", 9, 10, 0, ""},
    {"Enter on the last field goes to field 1", "<Up><Enter>", "   ", "  ", "N", 5, 10, 0, ""},
    {"Tab on the last field goes to field 1", "<Up><Tab>", "   ", "  ", "N", 5, 10, 0, ""},
    {"Down on the last field goes to field 1", "<Up><Down>", "   ", "  ", "N", 5, 10, 0, ""},
    {"Enter starts the next field at its first cell", "1<Enter>-", "1  ", "- ", "N", 7, 11, 0, ""},
    {"Delete at the first cell pulls the rest left", "123<Left><Left><Left><Del>", "23 ", "  ", "N",
     5, 10, 0, ""},
    {"Delete in the middle", "123<Left><Left><Del>", "13 ", "  ", "N", 5, 11, 0, ""},
    {"Delete behind the last cell only moves left", "123<Del>", "123", "  ", "N", 5, 12, 0, ""},
    {"Delete blanks a yes/no answer", "<Up><Del>", "   ", "  ", " ", 9, 10, 0, ""},
    {"a blank cannot be typed into a yes/no answer", "<Up> ", "   ", "  ", "N", 9, 10, 1,
     "This field requires a Y or N"},
    {"Escape in a numeric field", "<Esc>", "   ", "  ", "N", 5, 10, 1,
     "This field requires a number"},
    {"Escape in a signed field", "<Down><Esc>", "   ", "  ", "N", 7, 10, 1,
     "This field requires a number"},
    {"Escape in a yes/no field", "<Up><Esc>", "   ", "  ", "N", 9, 10, 1,
     "This field requires a Y or N"},
    {"a minus sign is refused in a numeric field", "-", "   ", "  ", "N", 5, 10, 1,
     "This field requires a number"},
    {"signs are taken in a signed field", "<Down>-+", "   ", "-+", "N", 7, 12, 0, ""},
    {"a letter is refused in a signed field", "<Down>a", "   ", "  ", "N", 7, 10, 1,
     "This field requires a number"},
    {"a lower-case y is shown as Y", "<Up>y", "   ", "  ", "Y", 9, 11, 0, ""},
    {"a lower-case n is shown as N", "<Up>y<Left>n", "   ", "  ", "N", 9, 11, 0, ""},
    {"a letter other than Y or N is refused", "<Up>x", "   ", "  ", "N", 9, 10, 1,
     "This field requires a Y or N"},
    {"a control code is a typed character", "<C-a>", "   ", "  ", "N", 5, 10, 1,
     "This field requires a number"},
    {"the next typed character clears the message", "x1", "1  ", "  ", "N", 5, 11, 1, ""},
    {"moving within the field keeps the message", "x<Right><Left>", "   ", "  ", "N", 5, 10, 1,
     "This field requires a number"},
    {"moving to another field clears the message", "x<Down>", "   ", "  ", "N", 7, 10, 1, ""},
    {"ignored keys", "<Home><End><Ins><PgUp><PgDn><S-Tab><C-g><C-j><C-k><C-l><#28><#31>", "   ",
     "  ", "N", 5, 10, 0, ""},
};

class EngineTable : public forms_test::FormsTest,
                    public ::testing::WithParamInterface<EngineCase> {};

TEST_P(EngineTable, FieldsCursorBellsAndMessage) {
  const EngineCase& c = GetParam();
  // RunForm edits the vector it is given, so each row needs a new one.
  std::vector<FormField> fields = SmallForm();
  Press(c.keys);
  const auto bellsBefore = Console().bells;
  // No row presses F10, so the form ends only because the keys run out, and the check given here
  // is not called.
  EXPECT_FALSE(Completes([&] { RunForm(fields, NeverPasses); }));

  EXPECT_EQ(fields[0].text, c.field1);
  EXPECT_EQ(fields[1].text, c.field2);
  EXPECT_EQ(fields[2].text, c.field3);
  // The buffers are what the cells show.
  EXPECT_EQ(Cells(5, 10, 3), fields[0].text);
  EXPECT_EQ(Cells(7, 10, 2), fields[1].text);
  EXPECT_EQ(Cells(9, 10, 1), fields[2].text);
  EXPECT_EQ(Console().cursor.row, c.cursorRow);
  EXPECT_EQ(Console().cursor.column, c.cursorColumn);
  // The count of bells is unsigned, hence the cast of the expected number.
  EXPECT_EQ(Console().bells - bellsBefore, static_cast<unsigned>(c.bells));
  EXPECT_EQ(MessageShown(), c.message);
  EXPECT_EQ(State.FieldCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Keys, EngineTable, ::testing::ValuesIn(EngineCases),
                         forms_test::CaseName<EngineCase>);

using EngineTest = forms_test::FormsTest;

TEST_F(EngineTest, ShowsTheFieldsAndAFullBlockCursorOnField1) {
  std::vector<FormField> fields = {{5, 10, "ab", ' ', 'N'}, {6, 20, "Y", ' ', '?'}};
  EXPECT_FALSE(Completes([&] { RunForm(fields, NeverPasses); }));
  EXPECT_EQ(Cells(5, 10, 2), "ab");
  EXPECT_EQ(Cells(6, 20, 1), "Y");
  EXPECT_TRUE(Console().cursor.visible);
  EXPECT_EQ(Console().cursor.startLine, 0);
  EXPECT_EQ(Console().cursor.endLine, 7);
  EXPECT_EQ(Console().cursor.row, 5);
  EXPECT_EQ(Console().cursor.column, 10);
}

// F10 is pressed in field 1 and the check names field 2, so the move to row 7 comes from the
// refusal. The text typed in field 1 is kept.
TEST_F(EngineTest, AFailedCheckRingsAndPutsTheCursorOnTheNamedField) {
  std::vector<FormField> fields = SmallForm();
  Press("12<F10>");
  const auto bellsBefore = Console().bells;
  EXPECT_FALSE(Completes([&] { RunForm(fields, NeverPasses); }));
  EXPECT_EQ(Console().bells - bellsBefore, 1U);
  EXPECT_EQ(Console().cursor.row, 7);
  EXPECT_EQ(Console().cursor.column, 10);
  EXPECT_EQ(MessageShown(), "Try again");
  EXPECT_EQ(fields[0].text, "12 ");
}

// Moving to another field by key clears the message, but the move made by a silent refusal does
// not: the cursor is on row 9 and the filter's text is still there.
TEST_F(EngineTest, AFailureWithoutMessageLeavesTheEarlierOne) {
  std::vector<FormField> fields = SmallForm();
  Press("x<F10>");
  EXPECT_FALSE(Completes([&] { RunForm(fields, FailsSilently); }));
  EXPECT_EQ(MessageShown(), "This field requires a number");
  EXPECT_EQ(Console().cursor.row, 9);
}

// The form must stop reading as soon as the check passes; the 8 stays in the queue for whatever
// reads keys next.
TEST_F(EngineTest, FormEndsWhenTheCheckPassesAndLeavesLaterKeys) {
  std::vector<FormField> fields = SmallForm();
  Press("7<F10>8");
  EXPECT_TRUE(Completes([&] { RunForm(fields, AlwaysPasses); }));
  EXPECT_EQ(fields[0].text, "7  ");
  EXPECT_EQ(KeysWaiting(), 1U);
}

// Up wraps to field 3, and the first F10 is refused there in the name of field 1. The 1 typed next
// therefore lands in field 1, and the second F10 passes.
TEST_F(EngineTest, TheCheckRunsFromAnyFieldAndAgainAfterARefusal) {
  acceptCalls = 0;
  std::vector<FormField> fields = SmallForm();
  Press("<Up><F10>1<F10>");
  EXPECT_TRUE(Completes([&] { RunForm(fields, PassesSecondTime); }));
  EXPECT_EQ(acceptCalls, 2);
  EXPECT_EQ(fields[0].text, "1  ");  // the refusal made field 1 current
}

// Twenty cells from column 70 would end at column 89, so the field is cut to ten, columns 70 to
// 79. Ten of the thirteen digits fit. The cursor behind the last cell stands at column 80, still
// on the screen, and nothing is printed there.
TEST_F(EngineTest, AFieldPastColumn79IsCutToEndThere) {
  std::vector<FormField> fields = {{3, 70, std::string(20, ' '), ' ', 'N'}};
  Press("1234567890123");
  EXPECT_FALSE(Completes([&] { RunForm(fields, NeverPasses); }));
  EXPECT_EQ(fields[0].text, "1234567890");
  EXPECT_EQ(Cells(3, 70, 11), "1234567890 ");
  EXPECT_EQ(Console().cursor.column, 80);
}

// The one bell is for the Y, which has no cell to go to; Delete moves away without ringing.
TEST_F(EngineTest, AnEmptyFieldTakesNoCharacter) {
  std::vector<FormField> fields = {{5, 38, "", ' ', '?'}, {6, 38, "N", ' ', '?'}};
  Press("Y<Del>");
  const auto bellsBefore = Console().bells;
  EXPECT_FALSE(Completes([&] { RunForm(fields, NeverPasses); }));
  EXPECT_EQ(fields[0].text, "");
  EXPECT_EQ(Console().bells - bellsBefore, 1U);
  // Delete on the empty field moved on to the field before, the last one.
  EXPECT_EQ(Console().cursor.row, 6);
}

// The first field covers columns 10 to 14 and the second stands on column 12, the cell of the c.
// Its N replaces the c on the screen, and the typed Y then has to reach both texts, or the first
// would no longer match its cells.
TEST_F(EngineTest, CellsSharedByTwoFieldsStayEqualInBoth) {
  std::vector<FormField> fields = {{5, 10, "abcde", ' ', 'X'}, {5, 12, "N", ' ', '?'}};
  Press("<Down>y");
  EXPECT_FALSE(Completes([&] { RunForm(fields, NeverPasses); }));
  // The yes/no field was printed over the third cell of the first one.
  EXPECT_EQ(fields[0].text, "abYde");
  EXPECT_EQ(fields[1].text, "Y");
  EXPECT_EQ(Cells(5, 10, 5), "abYde");
}

// Printing the bell code puts no character in its cell, so the text takes over what the cell holds
// instead. The expected value is read from the screen because only the match between the two
// matters.
TEST_F(EngineTest, ABellCodeInATextLeavesTheCellItCouldNotPrint) {
  std::vector<FormField> fields = {{5, 10, std::string("a\ab"), ' ', 'X'}};
  EXPECT_FALSE(Completes([&] { RunForm(fields, NeverPasses); }));
  EXPECT_EQ(fields[0].text, Cells(5, 10, 3));
}

// The trap runs between two typed characters and writes on row 25. It has to put the cursor back,
// or the 2 would not follow the 1 in field 1.
TEST_F(EngineTest, KeyRowToggleActsWhileTheFormWaits) {
  State.KeyRowShown = 1;
  SetCursor(25, 1);
  // Row 25 needs text on it beforehand, otherwise finding it blank afterwards would prove nothing.
  PrintText("key bar");
  BindKeyTrap(7, ToggleKeyRow);
  KeyTrapOn(7);
  std::vector<FormField> fields = SmallForm();
  Press("1<F7>2");
  EXPECT_FALSE(Completes([&] { RunForm(fields, NeverPasses); }));
  EXPECT_EQ(fields[0].text, "12 ");
  EXPECT_EQ(Cells(25, 1, 7), "       ");
  EXPECT_EQ(State.KeyRowShown, -1);
  EXPECT_EQ(Console().cursor.row, 5);
  EXPECT_EQ(Console().cursor.column, 12);
}

// The trapped key rings once and does not reach the field, so the 1 after it still goes into the
// first cell.
TEST_F(EngineTest, RefusedKeysOnlyRing) {
  BindKeyTrap(3, RefuseKey);
  KeyTrapOn(3);
  std::vector<FormField> fields = SmallForm();
  Press("<F3>1");
  const auto bellsBefore = Console().bells;
  EXPECT_FALSE(Completes([&] { RunForm(fields, NeverPasses); }));
  EXPECT_EQ(Console().bells - bellsBefore, 1U);
  EXPECT_EQ(fields[0].text, "1  ");
}

// The handler's exception leaves RunForm at once, so the form is called directly here for
// EXPECT_THROW to see it. The 2 behind F9 must not have reached the field.
TEST_F(EngineTest, MenuKeyAbandonsTheForm) {
  BindKeyTrap(9, [] { throw GoToMainMenu{}; });
  KeyTrapOn(9);
  std::vector<FormField> fields = SmallForm();
  Press("1<F9>2");
  EXPECT_THROW(RunForm(fields, AlwaysPasses), GoToMainMenu);
  EXPECT_NE(fields[0].text, "12 ");
}

// F10 ends the form only while no trap is set for it, as here; F2 is dropped without disturbing
// the 5 that follows.
TEST_F(EngineTest, UntrappedF10IsTheAcceptKeyAndOtherFunctionKeysAreIgnored) {
  std::vector<FormField> fields = SmallForm();
  Press("<F2>5<F10>");
  EXPECT_TRUE(Completes([&] { RunForm(fields, AlwaysPasses); }));
  EXPECT_EQ(fields[0].text, "5  ");
}

}  // namespace

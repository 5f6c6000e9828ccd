// The two questions of the title screen: the data drive and the printer.
#include "top/top.h"

namespace {

constexpr int QuestionRow = 20;
constexpr int QuestionBlanks = 78;
constexpr int Escape = 27;
constexpr int Enter = 13;

// Restart comes back only when the caller asked for it, so ChooseDrive can ignore the result.
enum class Typed { Answer, Restart };

// Reads keys until Enter ends a non-empty answer. An extended key either only sounds the
// bell (the answer stays) or starts the question again; Escape ends the program.
Typed TypeAnswer(std::string& answer, bool extendedKeyRestarts) {
  for (;;) {
    const std::string key = WaitKey();
    if (IsExtendedKey(key)) {
      SoundBell();
      if (extendedKeyRestarts) return Typed::Restart;
      continue;
    }
    const int code = FirstCode(key);
    if (code == Escape) ExitProgram();
    if (code == Enter) {
      if (!answer.empty()) return Typed::Answer;
      SoundBell();
      continue;
    }
    // Nothing takes a typed character back: each further key lengthens the answer, and both
    // callers refuse one longer than a single character.
    PrintText(key);
    answer += key;
  }
}

void BlankQuestionRow(bool hideCursor) {
  if (hideCursor) {
    SetCursor(QuestionRow, 1, false);
  } else {
    SetCursor(QuestionRow, 1);
  }
  PrintText(std::string(QuestionBlanks, ' '));
}

void AskAt(std::string_view prompt) {
  SetCursor(QuestionRow, 1, true);
  PrintText(prompt);
}

}  // namespace

void ChooseDrive() {
  bool blankFirst = true;
  for (;;) {
    if (blankFirst) BlankQuestionRow(true);
    // The skip holds for one pass only, after a refused letter whose branch has already blanked
    // the row.
    blankFirst = true;
    AskAt("Which drive has the data to be graphed [A-H]:");
    std::string answer;
    TypeAnswer(answer, false);
    if (answer.size() > 1) {
      SoundBell();
      continue;
    }
    int letter = static_cast<unsigned char>(answer[0]);
    // Small letters become capitals: 'c' is 99, less 32 gives 67, 'C'. A capital past 'H' is
    // shifted too, but falls below 'A' and is refused: 'Z', 90, gives 58.
    if (letter > 'H') letter -= 32;
    if (letter < 'A' || letter > 'H') {
      SoundBell();
      BlankQuestionRow(false);
      blankFirst = false;
      continue;
    }
    State.DataDrive = static_cast<char>(letter);
    return;
  }
}

void ChoosePrinter() {
  for (;;) {
    BlankQuestionRow(true);
    PrintAtHidden(21, 1, "[I] for IBM Graphics", true);
    PrintAtHidden(22, 1, "[E] for Epson with Graftrax", true);
    PrintAtHidden(23, 1, "[N] for Neither (or None)", true);
    AskAt("Indicate printer: ");
    std::string answer;
    // What was typed is dropped with this pass's answer, and the row and the three choices are
    // drawn afresh.
    if (TypeAnswer(answer, true) == Typed::Restart) continue;
    if (answer.size() > 1) {
      SoundBell();
      continue;
    }
    int letter = static_cast<unsigned char>(answer[0]);
    // The bound is 'N', the highest valid capital, so 'E', 'I' and 'N' stay as they are while 'e',
    // 101, becomes 69, 'E'.
    if (letter > 'N') letter -= 32;
    if (letter == 'E' || letter == 'I' || letter == 'N') {
      State.PrinterType = static_cast<char>(letter);
      return;
    }
    SoundBell();
    BlankQuestionRow(false);
  }
}

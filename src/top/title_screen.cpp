// The title box with the block letters of the program's name.
#include "top/top.h"

namespace {

constexpr char Corner[] = {static_cast<char>(201), static_cast<char>(187), static_cast<char>(200),
                           static_cast<char>(188)};
constexpr char Horizontal = static_cast<char>(205);
constexpr char Vertical = static_cast<char>(186);
constexpr char Stroke = static_cast<char>(177);  // medium shade: the letters
constexpr char Shadow = static_cast<char>(176);  // light shade: their shadow

// The letters, five rows of five cells; '#' is a stroke.
constexpr int LetterRows = 5;
constexpr int LetterWidth = 5;
constexpr std::string_view Letters[][LetterRows] = {
    {".###.", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "####.", "#..#.", "#...#"},  // R
    {"####.", "#...#", "####.", "#...#", "####."},  // B
    {"#####", "..#..", "..#..", "..#..", "#####"},  // I
    {"####.", "#...#", "####.", "#....", "#...."},  // P
    {"#....", "#....", "#....", "#....", "#####"},  // L
    {".###.", "#...#", "#...#", "#...#", ".###."},  // O
    {"#####", "..#..", "..#..", "..#..", "..#.."},  // T
};
constexpr int LetterCount = static_cast<int>(std::size(Letters));
// Each letter takes its five cells and one more for the shadow it casts to the right.
constexpr int LetterPitch = LetterWidth + 1;
constexpr int InnerWidth = TitleLineLength - 2;  // between the two vertical lines
constexpr int WordWidth = InnerWidth - 2;        // one blank kept at each side
constexpr int WordIndent = (WordWidth - LetterCount * LetterPitch + 1) / 2;

constexpr std::string_view TextLines[] = {
    "Line plots of RECORDA report listings and databases",
    "    Every command is a function key (row 25)",
};

std::string BlockLetterRow(int row) {
  std::string word(WordWidth, ' ');
  for (int letter = 0; letter < LetterCount; ++letter) {
    for (int cell = 0; cell < LetterWidth; ++cell) {
      if (Letters[letter][row][cell] == '#') {
        word[WordIndent + letter * LetterPitch + cell] = Stroke;
      }
    }
  }
  for (int i = WordWidth - 1; i > 0; --i) {
    if (word[i] == ' ' && word[i - 1] == Stroke) word[i] = Shadow;
  }
  return std::string(1, Vertical) + " " + word + " " + Vertical;
}

std::string TextLine(std::string_view text) {
  std::string line(1, Vertical);
  line += ' ';
  line += text;
  line.resize(TitleLineLength - 1, ' ');
  return line + Vertical;
}

std::array<std::string, TitleLineCount> MakeTitleLines() {
  std::array<std::string, TitleLineCount> lines;
  lines[0] = Corner[0] + std::string(InnerWidth, Horizontal) + Corner[1];
  lines[1] = Vertical + std::string(49, ' ') + "TM " + Vertical;
  for (int row = 0; row < LetterRows; ++row) lines[2 + row] = BlockLetterRow(row);
  lines[7] = Vertical + std::string(InnerWidth, ' ') + Vertical;
  lines[8] = TextLine(TextLines[0]);
  lines[9] = TextLine(TextLines[1]);
  lines[10] = Corner[2] + std::string(InnerWidth, Horizontal) + Corner[3];
  return lines;
}

}  // namespace

const std::array<std::string, TitleLineCount>& TitleLines() {
  static const std::array<std::string, TitleLineCount> lines = MakeTitleLines();
  return lines;
}

void TitleScreen() {
  ClearScreen();
  KeyDisplayOff();
  SetTextMode();
  ClearScreen();
  for (const std::string& line : TitleLines()) {
    const int length = static_cast<int>(line.size());
    SetCursor(CursorRow(), ToWhole((TextColumns - length) * 0.5F, console_site::ToWhole));
    PrintText(line, true);
  }
}

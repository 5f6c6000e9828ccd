// The title box with the block letters of the program's name.
#include "program.h"

#include "control/control.h"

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
    "Line plots from RECORDA listings and databases",
    "Every command is a function key on row 25",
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
  // Each letter casts a shadow just right of the last stroke of each of its rows.
  for (int letter = 0; letter < LetterCount; ++letter) {
    const std::string_view cells = Letters[letter][row];
    const auto last = cells.find_last_of('#');
    if (last == std::string_view::npos) continue;
    word[WordIndent + letter * LetterPitch + static_cast<int>(last) + 1] = Shadow;
  }
  return std::string(1, Vertical) + " " + word + " " + Vertical;
}

// One blank, then a field of 51 characters holding the text centred, then the border.
std::string TextLine(std::string_view text) {
  constexpr std::size_t FieldWidth = InnerWidth - 1;
  std::string field((FieldWidth - text.size()) / 2, ' ');
  field += text;
  field.resize(FieldWidth, ' ');
  return std::string(1, Vertical) + " " + field + Vertical;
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

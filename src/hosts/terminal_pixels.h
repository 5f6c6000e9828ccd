// Real pixels in a terminal: what the terminal answers about itself, and the graphics
// screen as one sixel or kitty image over the 80 x 25 cell area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How the terminal host shows the graphics screen: as the terminal's own pixels when it
// answers that it can (auto), in a given image protocol, or always as braille cells.
enum class PixelsMode { Auto, Sixel, Kitty, Off };

enum class PixelProtocol { None, Sixel, Kitty };

struct TerminalAnswers {
  bool attributes = false;  // the primary device attributes came
  int conformance = 0;      // ... their first number: the terminal's class (6 a VT102)
  bool sixel = false;       // ... and they name sixel graphics (attribute 4)
  bool position = false;    // the cursor position came: asked last, it ends the answers
  bool kitty = false;       // the kitty graphics query was answered OK
  int cellWidth = 0;        // the size of a cell in pixels; 0 when not told
  int cellHeight = 0;
  int secondary = -1;   // the first number of the secondary attributes; -1 not told
  std::string version;  // the terminal's name and version (XTVERSION); empty not told
  int metaMode = -1;    // mode 1036 as DECRQM tells it (0 unknown to it, 1 set, 2 reset,
                        // 3 and 4 for good); -1 not told
};

// The first questions, which every terminal takes in silence: the kitty graphics query
// (when `kitty`), the primary device attributes, and the cursor position, which every
// terminal answers. Terminals answer in order, so the position's answer comes last.
std::string TerminalQueries(bool kitty);

// Takes the answers out of what the terminal sends, however the reads split it; every
// other byte (what the user typed meanwhile) is kept, in order, for the keyboard.
class AnswerReader {
 public:
  void Feed(std::string_view bytes);
  // Questions asked again: the answers wait for the next cursor position.
  void AskAgain() { answers_.position = false; }
  const TerminalAnswers& Answers() const { return answers_; }
  // The bytes that were no answer, and an unfinished sequence still waiting.
  std::string TakeOther();
  // The bytes that were no answer; an unfinished sequence is kept, for the bytes to come.
  std::string TakeTyped();

 private:
  enum class Match { Partial, None, Answer, Other };
  Match Classify(std::size_t start, std::size_t& length);

  std::string pending_;
  std::string other_;
  TerminalAnswers answers_;
};

// The protocol to show the graphics screen with: as the option says, or for `auto` the one
// the terminal answered that it has (kitty before sixel), else none.
PixelProtocol ChoosePixels(PixelsMode mode, const TerminalAnswers& answers);

// The pixel size of the 80 x 25 cell area for cells of the given size; the PC's own
// 640 x 200 when the cell size is unknown or not believable.
struct PixelArea {
  int width = 0;
  int height = 0;
};
PixelArea CellArea(int cellWidth, int cellHeight);

// The kitty image of width x height grey pixels (lit 255) as a PNG, placed at the cursor
// over 80 x 25 cells without moving it, replacing the earlier image of the same id; the
// terminal sends no reply.
std::string KittyImage(const std::vector<std::uint8_t>& grey, int width, int height, int id);
// Removes that image.
std::string KittyDelete(int id);

// Sixel images through the chafa library, loaded when first needed.
class SixelEncoder {
 public:
  // False, with the reason, when the library cannot be loaded.
  bool Open(std::string& error);
  // The sixel image of width x height grey pixels (lit 255), exactly that size: lit pixels
  // white, the others black.
  std::string Encode(const std::vector<std::uint8_t>& grey, int width, int height) const;
};

// Chafa keeps a sixel image a whole number of six-pixel bands tall: the image of the
// picture padded with transparent rows states its own height in its raster attributes, so
// that it ends where the picture ends.
std::string StateSixelHeight(std::string sixel, int height);

/*
 * Asks a terminal what it can show, picks the answers out of its input, and turns a grey picture
 * into a kitty or sixel image. AnswerReader::Feed gathers the bytes and has Classify judge what
 * starts at an Escape; answers go into answers_, from which ChoosePixels can pick a protocol, and
 * other bytes wait in other_ for the keyboard. The kitty path cuts a base64 PNG into pieces. The
 * sixel path draws through chafa functions found at run time and shared by all encoders, so
 * SixelEncoder::Open must have succeeded before Encode gives anything but an empty string.
 */
#include "hosts/terminal_pixels.h"

#include <chafa.h>

#include <algorithm>
#include <cctype>

#include "hosts/png_writer.h"
#include "hosts/shared_library.h"
#include "platform/console.h"

namespace {

constexpr char Esc = '\x1b';
constexpr int KittyQueryId = 31;
// xterm's "meta sends Escape" mode, asked for with DECRQM.
constexpr int MetaMode = 1036;
// An answer longer than this is no answer: its bytes go on to the keyboard.
constexpr std::size_t LongestAnswer = 512;
// Kitty takes an image in pieces of at most 4096 bytes of base64.
constexpr std::size_t KittyChunk = 4096;
// Cell sizes outside these are not believed.
constexpr int LargestCellWidth = 64;
constexpr int LargestCellHeight = 128;

// Expects only digits and semicolons. An empty field counts as 0 and an empty text gives a single
// 0, so values[0] always exists: "6;;8" gives 6, 0, 8.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values(1, 0);
  for (char c : text) {
    if (c == ';') {
      values.push_back(0);
    } else if (values.back() < 100000) {
      // Digits are dropped once a number has reached 100000, so it cannot overflow: 99999 followed
      // by 9 becomes 999999, and further digits change nothing.
      values.back() = values.back() * 10 + (c - '0');
    }
  }
  return values;
}

// Each three bytes form a 24-bit group, cut into four 6-bit digits; a short last group is filled
// with zero bits and '='. The single byte 0x4D makes digits 19 and 16, so "TQ==".
std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (n > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) group |= bytes[i + 2];
    out += Digits[(group >> 18) & 63];
    out += Digits[(group >> 12) & 63];
    out += n > 1 ? Digits[(group >> 6) & 63] : '=';
    out += n > 2 ? Digits[group & 63] : '=';
  }
  return out;
}

}  // namespace

std::string TerminalQueries(bool kitty) {
  std::string queries;
  if (kitty) {
    // A one-pixel image that is only checked, never kept or shown.
    queries += "\x1b_Gi=" + std::to_string(KittyQueryId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  }
  queries += "\x1b[c";   // the primary device attributes
  queries += "\x1b[6n";  // the cursor position
  return queries;
}

// Judges the sequence whose Escape stands at `start`, and stores what an answer tells. Answer and
// Other set `length` to the whole sequence, which Feed then steps over; Partial and None leave it
// alone, since Feed then waits or passes on just the Escape.
AnswerReader::Match AnswerReader::Classify(std::size_t start, std::size_t& length) {
  const std::string_view text = std::string_view(pending_).substr(start);
  // A lone Escape may be the key itself or an answer split between reads, so it stays pending
  // until more bytes come or TakeOther hands it out.
  if (text.size() < 2) return Match::Partial;
  if (text[1] == '[') {
    std::size_t i = 2;
    const char mark = i < text.size() && (text[i] == '?' || text[i] == '>') ? text[i] : 0;
    const bool privateMark = mark == '?';
    if (mark != 0) ++i;
    const std::size_t digits = i;
    while (i < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ';')) {
      ++i;
    }
    // A mode's state (DECRQM) ends in "$y".
    const bool dollar = i < text.size() && text[i] == '$';
    // The final byte has not come yet. The limit keeps an endless run of digits from holding back
    // the keyboard's bytes.
    if (i + (dollar ? 1 : 0) >= text.size()) {
      return i > LongestAnswer ? Match::None : Match::Partial;
    }
    length = i + 1 + (dollar ? 1 : 0);
    const char final = text[i + (dollar ? 1 : 0)];
    const std::vector<int> values = Parameters(text.substr(digits, i - digits));
    if (dollar) {
      // "ESC[?1036;2$y" sets metaMode to 2; a report on another mode is swallowed without being
      // stored.
      if (!privateMark || final != 'y' || values.size() != 2) return Match::Other;
      if (values[0] == MetaMode) answers_.metaMode = values[1];
      return Match::Answer;
    }
    if (mark == '>') {
      if (final != 'c') return Match::Other;
      answers_.secondary = values[0];
      return Match::Answer;
    }
    if (privateMark && final == 'c') {
      answers_.attributes = true;
      // The first number is the terminal's class; the rest name what it has.
      answers_.conformance = values[0];
      // The search skips the class, so a class of 4 is not mistaken for sixel: "ESC[?62;4c" gives
      // class 62 and sixel graphics. Parameters never returns an empty list, so begin() + 1 is
      // valid.
      answers_.sixel = std::find(values.begin() + 1, values.end(), 4) != values.end();
      return Match::Answer;
    }
    if (!privateMark && final == 'R' && values.size() == 2) {
      answers_.position = true;
      return Match::Answer;
    }
    // The height comes before the width: "ESC[6;16;8t" is a cell 8 wide and 16 high. A size out of
    // range is still swallowed as an answer, but leaves the stored size as it was.
    if (!privateMark && final == 't' && values.size() == 3 && values[0] == 6) {
      if (values[2] >= 1 && values[2] <= LargestCellWidth && values[1] >= 1 &&
          values[1] <= LargestCellHeight) {
        answers_.cellWidth = values[2];
        answers_.cellHeight = values[1];
      }
      return Match::Answer;
    }
    return Match::Other;  // a key such as an arrow
  }
  if (text[1] == '_' || text[1] == 'P') {
    // These strings run up to "ESC \", which may come in a later read; until then the sequence is
    // Partial.
    const std::size_t end = text.find("\x1b\\", 2);
    if (end == std::string_view::npos) {
      return text.size() > LongestAnswer ? Match::None : Match::Partial;
    }
    length = end + 2;
    const std::string_view body = text.substr(2, end - 2);
    if (text[1] == 'P') {
      // The terminal's name and version: DCS ">|" text ST.
      if (body.rfind(">|", 0) != 0) return Match::Other;
      answers_.version = body.substr(2);
      return Match::Answer;
    }
    if (body.empty() || body[0] != 'G') return Match::Other;
    const std::string id = "i=" + std::to_string(KittyQueryId);
    const std::size_t semicolon = body.find(';');
    // The keys lie between the 'G' and the semicolon: for "Gi=31;OK" the semicolon is at 5, so
    // four characters from 1 give "i=31".
    const std::string_view keys = body.substr(
        1, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - 1);
    if (keys.find(id) != std::string_view::npos) {
      answers_.kitty =
          semicolon != std::string_view::npos && body.substr(semicolon + 1).rfind("OK", 0) == 0;
    }
    return Match::Answer;
  }
  // Escape before some other character, as Alt with a letter sends: Feed passes on the Escape,
  // then the letter as an ordinary byte.
  return Match::None;
}

void AnswerReader::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t i = 0;
  while (i < pending_.size()) {
    if (pending_[i] != Esc) {
      other_ += pending_[i++];
      continue;
    }
    std::size_t length = 0;
    const Match match = Classify(i, length);
    // The unfinished sequence stays at the front of pending_, so the next Feed judges it again
    // from its Escape.
    if (match == Match::Partial) break;
    if (match == Match::None) {
      other_ += pending_[i++];
      continue;
    }
    if (match == Match::Other) other_.append(pending_, i, length);
    i += length;
  }
  pending_.erase(0, i);
}

std::string AnswerReader::TakeOther() {
  // Bytes in other_ arrived before those in pending_, so this order keeps what was typed in
  // sequence.
  std::string taken = TakeTyped() + pending_;
  pending_.clear();
  return taken;
}

std::string AnswerReader::TakeTyped() {
  std::string taken = std::move(other_);
  // A moved-from string has no specified content, so it is emptied explicitly.
  other_.clear();
  return taken;
}

// A protocol named by the option is returned without looking at the answers; only Auto depends on
// them.
PixelProtocol ChoosePixels(PixelsMode mode, const TerminalAnswers& answers) {
  switch (mode) {
    case PixelsMode::Sixel:
      return PixelProtocol::Sixel;
    case PixelsMode::Kitty:
      return PixelProtocol::Kitty;
    case PixelsMode::Off:
      return PixelProtocol::None;
    case PixelsMode::Auto:
      break;
  }
  // Kitty's terminal scales its images to the cells itself: it is the better of the two.
  if (answers.kitty) return PixelProtocol::Kitty;
  if (answers.attributes && answers.sixel) return PixelProtocol::Sixel;
  return PixelProtocol::None;
}

PixelArea CellArea(int cellWidth, int cellHeight) {
  // A size never told is 0 and falls back here too. Cells of 8 x 16 give 640 x 400.
  if (cellWidth < 1 || cellWidth > LargestCellWidth || cellHeight < 1 ||
      cellHeight > LargestCellHeight) {
    return {ScreenWidth, ScreenHeight};
  }
  return {TextColumns * cellWidth, TextRows * cellHeight};
}

std::string KittyImage(const std::vector<std::uint8_t>& grey, int width, int height, int id) {
  const std::string data = Base64(EncodeCompactPng(grey, width, height));
  std::string out;
  out.reserve(data.size() + data.size() / KittyChunk * 16 + 96);
  // Testing `at == 0` sends one piece even for empty data. 10,000 characters go out as 4096, 4096
  // and 1808, with m=0 on the last alone.
  for (std::size_t at = 0; at < data.size() || at == 0; at += KittyChunk) {
    const bool last = at + KittyChunk >= data.size();
    out += "\x1b_G";
    // The placement keys belong to the whole image, so only the first piece carries them.
    if (at == 0) {
      out += "a=T,f=100,q=2,C=1,i=" + std::to_string(id) + ",p=1,c=" + std::to_string(TextColumns) +
             ",r=" + std::to_string(TextRows) + ",";
    }
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, KittyChunk);
    out += "\x1b\\";
  }
  return out;
}

std::string KittyDelete(int id) {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\";
}

// ---- Sixel images through chafa ----

namespace {

// One list makes both the pointers and their lookups, so a chafa function used in Encode must be
// added here.
#define ORBI_CHAFA_FUNCTIONS(X)            \
  X(chafa_canvas_config_new)               \
  X(chafa_canvas_config_unref)             \
  X(chafa_canvas_config_set_geometry)      \
  X(chafa_canvas_config_set_cell_geometry) \
  X(chafa_canvas_config_set_pixel_mode)    \
  X(chafa_canvas_config_set_canvas_mode)   \
  X(chafa_canvas_config_set_dither_mode)   \
  X(chafa_canvas_new)                      \
  X(chafa_canvas_unref)                    \
  X(chafa_canvas_draw_all_pixels)          \
  X(chafa_canvas_print)                    \
  X(chafa_term_db_get_default)             \
  X(chafa_term_db_get_fallback_info)       \
  X(chafa_term_info_unref)                 \
  X(g_string_free)

struct ChafaApi {
// decltype does not evaluate its operand, so the header's declaration gives the type without
// linking to the library.
#define ORBI_CHAFA_MEMBER(name) decltype(&::name) name = nullptr;
  ORBI_CHAFA_FUNCTIONS(ORBI_CHAFA_MEMBER)
#undef ORBI_CHAFA_MEMBER
};

SharedLibrary ChafaLibrary;
ChafaApi Chafa;
bool ChafaLoaded = false;

constexpr int Band = 6;  // the pixel rows of one line of sixels

}  // namespace

bool SixelEncoder::Open(std::string& error) {
  if (ChafaLoaded) return true;
  if (!ChafaLibrary.Open({"libchafa.so.0", "libchafa.so"}, error)) {
    error = "cannot load the chafa library (Debian package libchafa0): " + error;
    return false;
  }
  std::string missing;
  bool found = true;
// Find stands before `found` so that it runs for every name, even after one has failed.
#define ORBI_CHAFA_FIND(name) found = ChafaLibrary.Find(#name, Chafa.name, missing) && found;
  ORBI_CHAFA_FUNCTIONS(ORBI_CHAFA_FIND)
#undef ORBI_CHAFA_FIND
  if (!found) {
    error = "the chafa library lacks " + missing;
    return false;
  }
  // Set only once every pointer is found, because Encode calls them unchecked.
  ChafaLoaded = true;
  return true;
}

// `grey` must hold at least width x height bytes, row by row.
std::string SixelEncoder::Encode(const std::vector<std::uint8_t>& grey, int width,
                                 int height) const {
  if (!ChafaLoaded || width < 1 || height < 1) return {};
  // Whole bands of six rows, the rows below the picture transparent; canvas cells one
  // band tall, so that chafa neither rounds the size nor scales the pixels.
  const int bands = (height + Band - 1) / Band;
  // A height of 200 gives 34 bands and 204 rows; the last four keep alpha 0 from the zero fill.
  const int paddedHeight = bands * Band;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * paddedHeight * 4, 0);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    const std::uint8_t level = grey[i] != 0 ? 255 : 0;
    rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = level;
    rgba[4 * i + 3] = 255;
  }
  ChafaCanvasConfig* config = Chafa.chafa_canvas_config_new();
  Chafa.chafa_canvas_config_set_geometry(config, 1, bands);
  Chafa.chafa_canvas_config_set_cell_geometry(config, width, Band);
  Chafa.chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
  // Sixteen fixed colours hold black and white exactly.
  Chafa.chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_16);
  Chafa.chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  ChafaCanvas* canvas = Chafa.chafa_canvas_new(config);
  // The canvas keeps its own hold on the configuration, so this reference can go at once, even if
  // no canvas was made.
  Chafa.chafa_canvas_config_unref(config);
  if (canvas == nullptr) return {};
  Chafa.chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width,
                                     paddedHeight, width * 4);
  ChafaTermInfo* info = Chafa.chafa_term_db_get_fallback_info(Chafa.chafa_term_db_get_default());
  GString* printed = Chafa.chafa_canvas_print(canvas, info);
  // Copied by length before the GString and its buffer are freed.
  std::string sixel(printed->str, printed->len);
  Chafa.g_string_free(printed, TRUE);
  Chafa.chafa_term_info_unref(info);
  Chafa.chafa_canvas_unref(canvas);
  return StateSixelHeight(std::move(sixel), height);
}

std::string StateSixelHeight(std::string sixel, int height) {
  // ESC P ... q " Pan ; Pad ; Ph ; Pv: the fourth number is the height.
  const std::size_t q = sixel.find('q');
  if (q == std::string::npos || q + 1 >= sixel.size() || sixel[q + 1] != '"') return sixel;
  std::size_t at = q + 2;
  // Passing three semicolons reaches the fourth number: in "1;1;640;204" that is 204, replaced by
  // 200 for a picture 200 rows high. A sequence without these fields comes back unchanged.
  for (int field = 0; field < 3; ++field) {
    at = sixel.find(';', at);
    if (at == std::string::npos) return sixel;
    ++at;
  }
  std::size_t end = at;
  while (end < sixel.size() && std::isdigit(static_cast<unsigned char>(sixel[end]))) ++end;
  if (end == at) return sixel;
  sixel.replace(at, end - at, std::to_string(height));
  return sixel;
}

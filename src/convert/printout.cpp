#include "convert/printout.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "platform/console.h"

namespace {

constexpr std::uint8_t Esc = 27;
constexpr int DefaultSpacing = 36;   // 1/6 inch, in 1/216 inch
constexpr int PinUnits = 3;          // 1/72 inch
constexpr int CharacterColumns = 6;  // 1/10 inch in bit-image columns
constexpr long long MaxColumn = 1'000'000;

class Printer {
 public:
  Printer(PrinterKind kind, const PageSink& sink) : kind_(kind), sink_(sink) {}

  PrintoutResult Run(const std::vector<std::uint8_t>& spool) {
    spool_ = &spool;
    std::size_t at = 0;
    while (at < spool.size() && !Ended()) at = Step(at);
    if (!Ended()) Finish();
    return result_;
  }

 private:
  bool Ended() const { return result_.stopped || cutOff_; }

  // One byte, or one escape sequence, starting at `at`; where the next one starts.
  std::size_t Step(std::size_t at) {
    const std::uint8_t byte = (*spool_)[at];
    switch (byte) {
      case 13:
        column_ = 0;
        return at + 1;
      case 10:
        Advance(line_ + spacing_);
        return at + 1;
      case 12:
        Advance((line_ / PageLengthUnits + 1) * PageLengthUnits);
        return at + 1;
      case Esc:
        return Escape(at);
      default:
        break;
    }
    if (byte >= 32 && byte <= 126) {
      Character(byte);
    } else {
      const std::string name = "byte " + std::to_string(byte);
      Warn(name, at, name + " is not a printer command; skipped, and any later ones too");
    }
    return at + 1;
  }

  std::size_t Escape(std::size_t at) {
    const std::vector<std::uint8_t>& spool = *spool_;
    if (at + 1 >= spool.size()) return Truncated(at, "ESC");
    const std::uint8_t command = spool[at + 1];
    switch (command) {
      case '0':
        spacing_ = 27;
        return at + 2;
      case '1':
        spacing_ = 21;
        return at + 2;
      case '2':
        // The Epson kind goes back to 1/6 inch; the IBM kind starts the spacing that the
        // last ESC "A" stored.
        spacing_ = kind_ == PrinterKind::Epson ? DefaultSpacing : storedSpacing_;
        return at + 2;
      case '3':
        if (at + 2 >= spool.size()) return Truncated(at, "ESC \"3\"");
        spacing_ = spool[at + 2];
        return at + 3;
      case 'A':
        if (at + 2 >= spool.size()) return Truncated(at, "ESC \"A\"");
        if (kind_ == PrinterKind::Epson) {
          spacing_ = PinUnits * spool[at + 2];
        } else {
          storedSpacing_ = PinUnits * spool[at + 2];
        }
        return at + 3;
      case 'K':
        return BitImage(at);
      default:
        break;
    }
    std::string name = "ESC " + std::to_string(command);
    if (command > 32 && command < 127)
      name += " (\"" + std::string(1, static_cast<char>(command)) + "\")";
    Warn(name, at, name + " is not a command this printer knows; skipped, and any later ones too");
    return at + 2;
  }

  std::size_t BitImage(std::size_t at) {
    const std::vector<std::uint8_t>& spool = *spool_;
    if (at + 3 >= spool.size()) return Truncated(at, "ESC \"K\"");
    const std::size_t count = spool[at + 2] + 256u * spool[at + 3];
    const std::size_t first = at + 4;
    const std::size_t present = std::min(count, spool.size() - first);
    for (std::size_t i = 0; i < present && !Ended(); ++i) {
      const std::uint8_t pins = spool[first + i];
      for (int pin = 0; pin < 8; ++pin) {
        if ((pins >> (7 - pin)) & 1) Dot(column_, pin);
      }
      column_ = std::min(column_ + 1, MaxColumn);
    }
    if (present < count) {
      Warn("truncated", at,
           "the spool ends inside the bit image ESC \"K\" of " + std::to_string(count) +
               " columns, after " + std::to_string(present) + " of them");
    }
    return first + present;
  }

  std::size_t Truncated(std::size_t at, const std::string& what) {
    Warn("truncated", at, "the spool ends inside " + what);
    return spool_->size();
  }

  void Character(std::uint8_t code) {
    if (code != ' ' && column_ + CharacterColumns > LineColumns) {
      PastTheLine();
    } else if (code != ' ') {
      const std::array<std::uint8_t, 8>& glyph = Glyph(code);
      for (int row = 0; row < 8; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
          if ((glyph[static_cast<std::size_t>(row)] >> (7 - bit)) & 1) {
            // The character cell is 36 pixels wide; the 8 x 8 glyph fills 32 of them.
            Ink(column_, 2 + 4 * bit, 4, row);
          }
        }
      }
    }
    column_ = std::min(column_ + CharacterColumns, MaxColumn);
  }

  void Dot(long long column, int pin) { Ink(column, 0, ColumnPixels, pin); }

  // Ink `width` pixels from `dx` pixels into bit-image column `column`, the height of one
  // pin `pin` pins below the print line.
  void Ink(long long column, int dx, int width, int pin) {
    if (column >= LineColumns) {
      PastTheLine();
      return;
    }
    const int x = LineStartPixel + static_cast<int>(column) * ColumnPixels + dx;
    const long long top = line_ + static_cast<long long>(PinUnits) * pin;
    const int y0 = PixelRowOfUnits(top);
    const int y1 = PixelRowOfUnits(top + PinUnits);
    for (int y = y0; y < y1; ++y) {
      PageInk* page = PageAt(y / PageHeightPixels);
      if (!page) return;
      std::uint8_t* row = page->InkRow(y % PageHeightPixels);
      std::fill(row + x, row + x + width, std::uint8_t{1});
    }
  }

  void PastTheLine() {
    Warn("margin", 0, "printing past the end of the 8-inch print line is left out");
  }

  PageInk* PageAt(int index) {
    if (index < next_) return nullptr;  // handed on already; the paper only moves forward
    if (index >= MaxPages) {
      CutOff();
      return nullptr;
    }
    auto it = open_.try_emplace(index).first;
    lastInked_ = std::max(lastInked_, index);
    return &it->second;
  }

  void CutOff() {
    if (cutOff_) return;
    cutOff_ = true;
    result_.warnings.push_back("the printout runs past " + std::to_string(MaxPages) +
                               " pages; the rest is left out");
    Emit(MaxPages);
  }

  // The paper moves on to `line`: the pages above it are finished.
  void Advance(long long line) {
    line_ = line;
    const long long page = PixelRowOfUnits(line_) / PageHeightPixels;
    if (page >= MaxPages) {
      CutOff();
    } else {
      Emit(static_cast<int>(page));
    }
  }

  // Hands on every page before page index `end`.
  void Emit(int end) {
    while (next_ < end && !result_.stopped) {
      auto it = open_.find(next_);
      const PageInk& ink = it != open_.end() ? it->second : blank_;
      if (!sink_(next_ + 1, ink)) {
        result_.stopped = true;
      } else {
        ++result_.pages;
      }
      if (it != open_.end()) open_.erase(it);
      ++next_;
    }
  }

  // The paper has come out as far as the head went: a head resting on the top edge of a
  // page has not printed on it yet.
  void Finish() {
    const long long reached = (PixelRowOfUnits(line_) + PageHeightPixels - 1) / PageHeightPixels;
    const long long pages = std::max<long long>({1, reached, lastInked_ + 1LL});
    Emit(static_cast<int>(std::min<long long>(pages, MaxPages)));
  }

  void Warn(const std::string& kind, std::size_t at, const std::string& text) {
    if (!warned_.insert(kind).second) return;
    result_.warnings.push_back(kind == "margin" ? text
                                                : "offset " + std::to_string(at) + ": " + text);
  }

  PrinterKind kind_;
  const PageSink& sink_;
  const std::vector<std::uint8_t>* spool_ = nullptr;
  long long line_ = 0;    // the top pin's place on the paper, in 1/216 inch from the top
  long long column_ = 0;  // the head's place on the print line, in 1/60 inch
  int spacing_ = DefaultSpacing;
  int storedSpacing_ = DefaultSpacing;
  std::map<int, PageInk> open_;  // pages being printed on (at most two at a time)
  PageInk blank_;
  int next_ = 0;  // the index of the next page to hand on
  int lastInked_ = -1;
  bool cutOff_ = false;
  std::set<std::string> warned_;
  PrintoutResult result_;
};

}  // namespace

PrintoutResult PrintSpool(const std::vector<std::uint8_t>& spool, PrinterKind kind,
                          const PageSink& sink) {
  Printer printer(kind, sink);
  return printer.Run(spool);
}

SpacingFound FindSpacingKind(const std::vector<std::uint8_t>& spool) {
  bool ibm = false;
  bool epson = false;
  // The commands are followed as the printer reads them, so that image data and the
  // arguments of other commands are never taken for an ESC.
  for (std::size_t at = 0; at + 1 < spool.size();) {
    if (spool[at] != Esc) {
      ++at;
      continue;
    }
    switch (spool[at + 1]) {
      case 'A': {
        const std::size_t next = at + 3;  // past ESC "A" n; a spool cut off before n tells nothing
        const bool stored = next + 1 < spool.size() && spool[next] == Esc && spool[next + 1] == '2';
        if (stored) {
          ibm = true;
        } else if (next <= spool.size()) {
          epson = true;
        }
        at = next;
        break;
      }
      case '3':
        at += 3;
        break;
      case 'K':
        at += at + 3 < spool.size() ? 4 + spool[at + 2] + 256u * spool[at + 3] : 4;
        break;
      default:
        at += 2;
        break;
    }
  }
  if (ibm && epson) return SpacingFound::Both;
  if (ibm) return SpacingFound::Ibm;
  return epson ? SpacingFound::Epson : SpacingFound::None;
}

std::vector<std::uint8_t> GreyPage(const PageInk& ink) {
  std::vector<std::uint8_t> grey(std::size_t{PageWidthPixels} * PageHeightPixels, 255);
  for (int y = 0; y < PageHeightPixels; ++y) {
    const std::uint8_t* row = ink.Row(y);
    if (!row) continue;
    std::uint8_t* out = grey.data() + static_cast<std::size_t>(y) * PageWidthPixels;
    for (int x = 0; x < PageWidthPixels; ++x)
      if (row[x]) out[x] = 0;
  }
  return grey;
}

// The data series both readers fill, and its progress lines.
#include <bit>

#include "base/base.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"

int PointCapacity() {
  return std::clamp(State.MaxPoints, 0, MaxPointSlots - 1);
}

void AddPointValue(float value) {
  if (State.PointCount >= PointCapacity()) return;
  ++State.PointCount;
  State.PointValues[static_cast<std::size_t>(State.PointCount)] = value;
  // The first value sets both ends of the range, so that the range is always one the data
  // has, whatever the reset values were.
  if (State.PointCount == 1) {
    State.SeriesMax = value;
    State.SeriesMin = value;
    return;
  }
  if (value > State.SeriesMax) State.SeriesMax = value;
  if (value < State.SeriesMin) State.SeriesMin = value;
}

namespace {

constexpr int ProgressColumn = 25;
constexpr int NumberColumn = ProgressColumn + 25;  // after the label
constexpr int CountRow = 10;
constexpr int MaximumRow = 12;
constexpr int MinimumRow = 14;
constexpr std::string_view Trailing = "      ";

// What the progress lines show, so that a point that leaves the range as it was formats
// and prints only its count.
struct ProgressLines {
  std::uint64_t screenVersion = ~std::uint64_t{0};  // the screen just after they were shown
  int count = 0;
  float maximum = 0;
  float minimum = 0;
  int cursorColumn = 0;  // where the last of them leaves the cursor
};
ProgressLines Shown;

bool Same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The count as PrintNumber shows it, its form and the blank after it. A count one more
// than the last is that text counted on by one, as the form of a whole number below ten
// million is its digits after a blank; any other is formed anew.
class CountText {
 public:
  std::string_view Of(int count) {
    if (count == count_ + 1 && count < 10'000'000 && count_ >= 0) {
      CountOn();
    } else {
      const NumberChars form = FormatNumber(static_cast<float>(count));
      text_.assign(form.View());
      text_ += ' ';
    }
    count_ = count;
    return text_;
  }

 private:
  // " 129 " becomes " 130 ", " 999 " becomes " 1000 ".
  void CountOn() {
    std::size_t at = text_.size() - 1;  // the blank after the digits
    while (at-- > 1 && text_[at] == '9') text_[at] = '0';
    if (text_[at] == ' ') {
      text_.insert(1, 1, '1');
    } else {
      ++text_[at];
    }
  }

  int count_ = -1;
  std::string text_;
};
CountText Count;

// One value's line from its number on; the column after it.
int ShowValue(int row, float value) {
  SetCursor(row, NumberColumn, false);
  PrintNumber(value);
  PrintText(Trailing);
  return CursorColumn();
}

}  // namespace

void ShowProgress() {
  // Only while nothing else has touched the screen since the last point of the same read
  // do the lines stand as they were left; otherwise they are all drawn again.
  const bool standing = Console().version == Shown.screenVersion && State.PointCount > Shown.count;
  if (!standing) {
    SetCursor(CountRow, ProgressColumn, false);
    PrintText(" number of data points = ");
    PrintText(Count.Of(State.PointCount));
    SetCursor(MaximumRow, ProgressColumn, false);
    PrintText(" maximum value         = ");
    ShowValue(MaximumRow, State.SeriesMax);
    SetCursor(MinimumRow, ProgressColumn, false);
    PrintText(" minimum value         = ");
    Shown.cursorColumn = ShowValue(MinimumRow, State.SeriesMin);
  } else {
    // The count only grows, so its text never gets shorter.
    SetCursor(CountRow, NumberColumn, false);
    PrintText(Count.Of(State.PointCount));
    if (!Same(State.SeriesMax, Shown.maximum)) ShowValue(MaximumRow, State.SeriesMax);
    if (!Same(State.SeriesMin, Shown.minimum)) {
      Shown.cursorColumn = ShowValue(MinimumRow, State.SeriesMin);
    }
    SetCursor(MinimumRow, Shown.cursorColumn, false);
  }
  Shown.count = State.PointCount;
  Shown.maximum = State.SeriesMax;
  Shown.minimum = State.SeriesMin;
  Shown.screenVersion = Console().version;
}

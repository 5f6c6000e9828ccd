// Compares NumberForm with the form it had before its exact digits came from to_chars --
// its own 370-bit arithmetic, kept here as the reference -- on every float of both signs,
// not-a-numbers and infinities included, then times both on a spread of all floats and on
// numbers with two decimals, as data files hold. Run on demand: bench/number_form_all.sh
//
//   number_form_all [--threads N] [--step N]
//
// --step N compares every Nth bit pattern only (a quick look); the threads default to the
// cores, eight at the most.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/numbers.h"

namespace former {

constexpr float LargestNumber = std::numeric_limits<float>::max();

// A whole number held exactly in 32-bit limbs, the lowest first. The largest it has to hold
// is 2^24 x 5^149 (370 bits), the exact expansion of the smallest floats.
class WideNumber {
 public:
  explicit WideNumber(std::uint32_t value) : limbs_{value} {}

  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  // Divides by the divisor in place; the remainder.
  std::uint32_t Divide(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t part = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      rest = part % divisor;
    }
    while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
    return static_cast<std::uint32_t>(rest);
  }

  bool IsZero() const { return size_ == 1 && limbs_[0] == 0; }

 private:
  std::array<std::uint32_t, 13> limbs_{};
  int size_ = 1;
};

// Writes the exact decimal digits of |x| (a finite, non-zero float), without trailing
// zeros, and gives their count and the power of ten the first one stands for. |x| is a
// whole number m times 2^k; for k < 0 that is m x 5^-k x 10^k, so the digits are those of
// a whole number either way. At most 112 digits.
int ExactDigits(float x, char* text, int& firstDigitExponent) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu;
  const int biasedExponent = static_cast<int>(bits >> 23);
  std::uint32_t mantissa = bits & 0x7FFFFFu;
  int twos = -149;  // subnormal: m x 2^-149
  if (biasedExponent != 0) {
    mantissa |= 0x800000u;
    twos = biasedExponent - 150;
  }
  while ((mantissa & 1u) == 0) {
    mantissa >>= 1;
    ++twos;
  }
  constexpr std::uint32_t FivePowers[] = {1,       5,        25,        125,       625,
                                          3125,    15625,    78125,     390625,    1953125,
                                          9765625, 48828125, 244140625, 1220703125};
  const int tens = std::min(twos, 0);
  char* end = text;
  if (twos >= -17 && twos <= 39) {
    // m < 2^24 times 2^39 or times 5^17 still fits in 64 bits.
    std::uint64_t whole = mantissa;
    if (twos > 0) whole <<= twos;
    for (int fives = -twos; fives > 0; fives -= std::min(fives, 13)) {
      whole *= FivePowers[std::min(fives, 13)];
    }
    end = std::to_chars(text, text + 20, whole).ptr;
  } else {
    WideNumber whole(mantissa);
    for (; twos > 0; twos -= std::min(twos, 31)) whole.Multiply(1u << std::min(twos, 31));
    for (int fives = -twos; fives > 0; fives -= std::min(fives, 13)) {
      whole.Multiply(FivePowers[std::min(fives, 13)]);
    }
    // Nine digits at a time from the lowest end; at most 13 groups.
    std::array<std::uint32_t, 13> groups{};
    int count = 0;
    do {
      groups[static_cast<std::size_t>(count++)] = whole.Divide(1000000000u);
    } while (!whole.IsZero());
    end = std::to_chars(text, text + 9, groups[static_cast<std::size_t>(count - 1)]).ptr;
    for (int g = count - 2; g >= 0; --g) {
      std::uint32_t group = groups[static_cast<std::size_t>(g)];
      for (int d = 8; d >= 0; --d, group /= 10) end[d] = static_cast<char>('0' + group % 10);
      end += 9;
    }
  }
  firstDigitExponent = tens + static_cast<int>(end - text) - 1;
  while (end[-1] == '0') --end;
  return static_cast<int>(end - text);
}

std::string NumberForm(float x) {
  if (std::isnan(x)) return " 0";
  if (std::isinf(x)) x = x < 0 ? -LargestNumber : LargestNumber;
  if (x == 0) return " 0";
  char out[24];
  char* at = out;
  *at++ = std::signbit(x) ? '-' : ' ';

  // Whole numbers of up to seven digits show as they are.
  const float magnitude = std::fabs(x);
  if (magnitude <= 9999999.0f && magnitude == std::floor(magnitude)) {
    at = std::to_chars(at, out + sizeof out, static_cast<std::uint32_t>(magnitude)).ptr;
    return std::string(out, at);
  }

  char exact[120];
  int leadExponent = 0;  // the first digit stands for 10^leadExponent
  const int exactCount = ExactDigits(x, exact, leadExponent);
  std::fill(exact + exactCount, exact + std::max(exactCount, 8), '0');

  // Seven significant digits, the eighth deciding: halves go away from zero.
  char digits[7];
  std::copy(exact, exact + 7, digits);
  if (exact[7] >= '5') {
    int i = 6;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';  // 9999999 and up: 1000000 of the next power
      ++leadExponent;
    }
  }
  int n = 7;
  while (n > 1 && digits[n - 1] == '0') --n;

  // The value is the n-digit whole number D times 10^e.
  const int e = leadExponent - (n - 1);
  if (e >= -7 && n + e <= 7) {
    if (e >= 0) {
      at = std::copy(digits, digits + n, at);
      at = std::fill_n(at, e, '0');
    } else if (n + e > 0) {
      at = std::copy(digits, digits + n + e, at);
      *at++ = '.';
      at = std::copy(digits + n + e, digits + n, at);
    } else {
      *at++ = '.';
      at = std::fill_n(at, -(n + e), '0');
      at = std::copy(digits, digits + n, at);
    }
    return std::string(out, at);
  }
  *at++ = digits[0];
  if (n > 1) {
    *at++ = '.';
    at = std::copy(digits + 1, digits + n, at);
  }
  const int shown = n + e - 1;  // -45..38
  *at++ = 'E';
  *at++ = shown < 0 ? '-' : '+';
  *at++ = static_cast<char>('0' + std::abs(shown) / 10);
  *at++ = static_cast<char>('0' + std::abs(shown) % 10);
  return std::string(out, at);
}

}  // namespace former

namespace {

struct Options {
  int threads = 8;
  std::uint64_t step = 1;
};

struct Sweep {
  std::uint64_t step = 1;
  std::atomic<std::uint64_t> compared{0};
  std::atomic<std::uint64_t> differing{0};
  std::mutex shownLock;
  std::vector<std::uint32_t> shown;  // the first few that differ
};

constexpr std::uint64_t AllPatterns = std::uint64_t{1} << 32;

// Every step-th bit pattern in [first, last).
void Compare(std::uint64_t first, std::uint64_t last, Sweep& sweep) {
  std::uint64_t compared = 0;
  for (std::uint64_t bits = first; bits < last; bits += sweep.step, ++compared) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (NumberForm(x) == former::NumberForm(x)) continue;
    ++sweep.differing;
    const std::lock_guard<std::mutex> hold(sweep.shownLock);
    if (sweep.shown.size() < 10) sweep.shown.push_back(static_cast<std::uint32_t>(bits));
  }
  sweep.compared += compared;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The patterns shared out in runs of whole steps, one run a thread.
void CompareAll(const Options& options, Sweep& sweep) {
  const auto threads = static_cast<std::uint64_t>(options.threads);
  const std::uint64_t steps = (AllPatterns + options.step - 1) / options.step;
  const std::uint64_t share = (steps + threads - 1) / threads * options.step;
  std::vector<std::thread> workers;
  for (std::uint64_t first = 0; first < AllPatterns; first += share) {
    workers.emplace_back(Compare, first, std::min(first + share, AllPatterns), std::ref(sweep));
  }
  for (std::thread& worker : workers) worker.join();
}

void ShowDiffering(Sweep& sweep) {
  std::sort(sweep.shown.begin(), sweep.shown.end());
  for (const std::uint32_t bits : sweep.shown) {
    const float x = std::bit_cast<float>(bits);
    std::cout << "  0x" << std::hex << bits << std::dec << ": \"" << NumberForm(x)
              << "\", before \"" << former::NumberForm(x) << "\"\n";
  }
}

// What the timed calls gave, kept so that no call can be left out.
volatile std::size_t Kept = 0;

// Nanoseconds a call of form takes over the values.
template <typename Form>
double Nanoseconds(Form form, const std::vector<float>& values) {
  const auto start = std::chrono::steady_clock::now();
  for (const float x : values) Kept = Kept + form(x).size();
  return Seconds(std::chrono::steady_clock::now() - start) * 1e9 /
         static_cast<double>(values.size());
}

void Time(const char* what, const std::vector<float>& values) {
  const double now = Nanoseconds([](float x) { return NumberForm(x); }, values);
  const double before = Nanoseconds([](float x) { return former::NumberForm(x); }, values);
  std::cout << what << ": " << now << " ns a number (before: " << before << " ns)\n";
}

// Every 4099th finite float, and -5000.00 to 5000.00 by hundredths.
void TimeBoth() {
  std::vector<float> spread;
  for (std::uint64_t bits = 0; bits < AllPatterns; bits += 4099) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (std::isfinite(x)) spread.push_back(x);
  }
  std::vector<float> cents;
  for (int i = -500000; i <= 500000; ++i) cents.push_back(static_cast<float>(i) / 100.0f);
  Time("spread over all floats", spread);
  Time("two decimals", cents);
}

bool ReadOptions(int argc, char** argv, Options& options) {
  options.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const long value = std::atol(argv[i + 1]);
    if (value < 1) return false;
    if (option == "--threads") {
      options.threads = static_cast<int>(std::min(value, 256L));
    } else if (option == "--step") {
      options.step = static_cast<std::uint64_t>(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, options)) {
    std::cerr << "usage: number_form_all [--threads N] [--step N]\n";
    return 2;
  }
  Sweep sweep;
  sweep.step = options.step;
  const auto start = std::chrono::steady_clock::now();
  CompareAll(options, sweep);
  std::cout << sweep.compared << " floats compared in "
            << Seconds(std::chrono::steady_clock::now() - start) << " s on " << options.threads
            << " threads: " << sweep.differing << " differ\n";
  ShowDiffering(sweep);
  TimeBoth();
  return sweep.differing == 0 ? 0 : 1;
}

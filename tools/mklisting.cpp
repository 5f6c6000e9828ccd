// orbi_mklisting [options] OUTPUT: writes a RECORDA report listing of monthly sales, long
// enough to need repeated page headings, for the example drive and for test fixtures.
// The numbers come from a fixed pseudo-random sequence, so a run with the same options
// always writes the same bytes.
//   --records N       records (months) to write, default 120
//   --page N          records per page, default 50
//   --start-year Y    the first record's year, default 1980
//   --seed S          the sequence's seed, default 1
//   --no-total        leave out the closing rule and TOTAL line
//
// Layout of every page: the title line (with its page number), an empty line, the header
// line and the dash row; records follow; a new page repeats the four lines. The file ends
// with a rule under the amounts, the TOTAL line and the end mark, byte 26.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {
struct Options {
  long records = 120;
  long page = 50;
  long startYear = 1980;
  std::uint32_t seed = 1;
  bool total = true;
  std::string output;
};

// A small linear congruential sequence, the same on every machine.
class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : state_(seed) {}
  double Next() {  // 0 <= x < 1
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<double>((state_ >> 8) & 0xFFFF) / 65536.0;
  }

 private:
  std::uint32_t state_;
};

const char* const Months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string Line(const char* format, auto... values) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> long { return i + 1 < argc ? std::atol(argv[++i]) : -1; };
    if (arg == "--records") {
      options.records = value();
    } else if (arg == "--page") {
      options.page = value();
    } else if (arg == "--start-year") {
      options.startYear = value();
    } else if (arg == "--seed") {
      options.seed = static_cast<std::uint32_t>(value());
    } else if (arg == "--no-total") {
      options.total = false;
    } else if (options.output.empty() && !arg.starts_with("--")) {
      options.output = arg;
    } else {
      return false;
    }
  }
  return !options.output.empty() && options.records >= 0 && options.page >= 1;
}
}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: orbi_mklisting [--records N] [--page N] [--start-year Y] [--seed S]"
                 " [--no-total] OUTPUT\n";
    return 2;
  }
  std::string text;
  const auto put = [&](const std::string& line) { text += line + "\r\n"; };
  const auto heading = [&](long page) {
    put(Line("MONTHLY SALES REPORT %ld-%ld%*sPAGE %3ld", options.startYear,
             options.startYear + (options.records + 11) / 12 - 1, 20, "", page));
    put("");
    put("MONTH   YEAR   UNITS   GROSS AMOUNT   AMOUNT");
    put("-----   ----   -----   ------------   ----------");
  };

  Sequence random(options.seed);
  double grossTotal = 0;
  double netTotal = 0;
  long unitsTotal = 0;
  for (long n = 0; n < options.records; ++n) {
    if (n % options.page == 0) {
      if (n > 0) put("");
      heading(n / options.page + 1);
    }
    const long month = n % 12;
    const long year = options.startYear + n / 12;
    // A slow growth, a summer and a December peak, and some noise.
    const double season = 60.0 * std::sin((static_cast<double>(month) - 2.0) * 3.14159265 / 6.0) +
                          (month == 11 ? 90.0 : 0.0);
    const long units =
        std::lround(380.0 + 1.8 * static_cast<double>(n) + season + 70.0 * random.Next());
    const double price = 32.50 + 0.04 * static_cast<double>(n);
    const double gross = std::round(static_cast<double>(units) * price * 100.0) / 100.0;
    const double discount = 0.05 + 0.07 * random.Next();
    const double net = std::round(gross * (1.0 - discount) * 100.0) / 100.0;
    grossTotal += gross;
    netTotal += net;
    unitsTotal += units;
    put(Line("%-5s   %4ld   %5ld   %12.2f   %10.2f", Months[month], year, units, gross, net));
  }
  if (options.total) {
    put("                ------------------------------------");
    put(Line("TOTAL          %6ld   %12.2f   %10.2f", unitsTotal, grossTotal, netTotal));
  }
  text += '\x1a';

  std::ofstream out(options.output, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) {
    std::cerr << "orbi_mklisting: cannot write " << options.output << "\n";
    return 1;
  }
  return 0;
}

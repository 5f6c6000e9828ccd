// orbi_soak: the random-key soak on demand.
//
//   orbi_soak [--keys N] [--seed S] [--seeds K]
//
// Types N keys (default 1,000,000) from each of K seeds (default 1) starting at S (default
// 1), and prints what it covered and how fast. A failure prints its seed and ends with
// status 1; `orbi_soak --keys N --seed S` repeats it exactly.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "soak.h"

int main(int argc, char** argv) {
  long keys = 1'000'000;
  std::uint64_t seed = 1;
  long seeds = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--keys") {
      keys = std::atol(argv[i + 1]);
    } else if (option == "--seed") {
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (option == "--seeds") {
      seeds = std::atol(argv[i + 1]);
    } else {
      std::fprintf(stderr, "usage: orbi_soak [--keys N] [--seed S] [--seeds K]\n");
      return 2;
    }
  }
  int status = 0;
  for (long k = 0; k < seeds; ++k) {
    const auto start = std::chrono::steady_clock::now();
    const soak::Result result = soak::Run(seed + static_cast<std::uint64_t>(k), keys);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "seed %llu: %ld keys in %ld runs, %.0f keys/s, %ld key waits on a plot, %ld runs on a "
        "full disk, at most %ld check points between key waits: %s\n",
        static_cast<unsigned long long>(seed + static_cast<std::uint64_t>(k)), result.keys,
        result.runs, seconds > 0 ? static_cast<double>(result.keys) / seconds : 0.0, result.plots,
        result.fullDiskRuns, result.longestStretch, result.ok ? "no fault" : result.failure.c_str());
    std::fflush(stdout);
    if (!result.ok) status = 1;
  }
  return status;
}

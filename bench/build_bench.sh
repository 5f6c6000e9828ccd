# Sourced by the benchmarks, with $root the repository.
#
# `bench_needs BENCH PACKAGES TOOL ...` ends the benchmark BENCH (exit 2) when a TOOL is
# missing, naming the Debian PACKAGES that bring them.
bench_needs() {
  local bench=$1 packages=$2 tool
  shift 2
  for tool in "$@"; do
    if ! command -v "$tool" > /dev/null; then
      echo "$bench: $tool is missing (apt-get install $packages)" >&2
      exit 2
    fi
  done
}

# `build_bench TARGET ...` builds the targets in a release build of their own, build-bench/
# (without the tests, with the project's own warning flags), and sets $build to it; a
# build that fails shows its log and ends the benchmark.
build_bench() {
  build=$root/build-bench
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORBI_TESTS=OFF -DCMAKE_CXX_FLAGS= \
    > /dev/null
  if ! cmake --build "$build" -j"$(nproc)" --target "$@" > "$build/bench.log" 2>&1; then
    cat "$build/bench.log" >&2
    exit 1
  fi
}

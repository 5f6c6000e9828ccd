# Sourced by the benchmarks, with $root the repository: `build_bench TARGET ...` builds the
# targets in a release build of their own, build-bench/ (without the tests, with the
# project's own warning flags), and sets $build to it; a build that fails shows its log and
# ends the benchmark.
build_bench() {
  build=$root/build-bench
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORBI_TESTS=OFF -DCMAKE_CXX_FLAGS= \
    > /dev/null
  if ! cmake --build "$build" -j"$(nproc)" --target "$@" > "$build/bench.log" 2>&1; then
    cat "$build/bench.log" >&2
    exit 1
  fi
}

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

# `bench_work_folder BENCH` makes the benchmark's work folder and prints its path: on
# /dev/shm where that is a tmpfs (where writing and renaming cost no flush to a disk, so
# that the figures measure the programs), else under $TMPDIR, which the benchmark says.
bench_work_folder() {
  if [[ $(stat -f -c %T /dev/shm 2> /dev/null) == tmpfs ]]; then
    mktemp -d "/dev/shm/$1.XXXXXX"
  else
    echo "$1: /dev/shm is no tmpfs here; the files lie under ${TMPDIR:-/tmp}" >&2
    mktemp -d
  fi
}

#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs them.
#
#   scripts/fuzz.sh                 replay every stored corpus, then a short run of each
#                                   harness with a fixed seed and a fixed number of inputs
#   scripts/fuzz.sh replay          only replay the stored corpora
#   scripts/fuzz.sh long [SECONDS] [HARNESS ...]
#                                   fuzz each harness for SECONDS (default 600), all in
#                                   parallel; what they find is kept in the build folder
#                                   (one corpus for harnesses that read the same inputs),
#                                   crashes in build-fuzz/findings/
#
# FUZZ_BUILD names the build folder (default build-fuzz); FUZZ_RUNS the inputs of a short
# run (default 3000).
set -euo pipefail
cd "$(dirname "$0")/.."

harnesses=()
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  harnesses+=("${name%_fuzz}")
done
build=${FUZZ_BUILD:-build-fuzz}
runs=${FUZZ_RUNS:-3000}
mode=${1:-short}

if ! command -v clang++ > /dev/null; then
  echo "fuzz: clang++ is missing (scripts/deps.sh installs it)" >&2
  exit 1
fi
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBI_FUZZ=ON -DORBI_TESTS=OFF -DORBI_WERROR=ON > /dev/null
cmake --build "$build" -j"$(nproc)" --target "${harnesses[@]/%/_fuzz}" > /dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
common=(-timeout=30 -rss_limit_mb=2048 -print_final_stats=1)

# What a harness reads, which names its stored corpus and dictionary: the key-script
# parser's harness and the whole program's on key scripts take the same inputs, and so do
# the data readers' harness and the export's.
inputs() {
  case $1 in
    key_script_parser | key_script_program) printf '%s\n' key_script ;;
    data_readers | export) printf '%s\n' data_readers ;;
    *) printf '%s\n' "$1" ;;
  esac
}

# The dictionary and the stored corpus of a harness, where it has them. The stored corpus
# is only read: new inputs go to the folder named before it.
dictionary() {
  local d
  d=$(inputs "$1")
  [ -f "fuzz/dict/$d.dict" ] && printf '%s\n' "-dict=fuzz/dict/$d.dict"
  return 0
}
stored() {
  local d
  d=$(inputs "$1")
  [ -d "fuzz/corpus/$d" ] && printf '%s\n' "fuzz/corpus/$d"
  return 0
}
# The harnesses of the readers take inputs of up to 1 MB (libFuzzer's own limit is near 4 KB).
limits() {
  case $1 in
    report | database | data_readers | export | host_folder) printf '%s\n' "-max_len=1048576" ;;
  esac
  return 0
}

replay() {
  local h=$1
  local corpus
  corpus=$(stored "$h")
  if [ -z "$corpus" ]; then
    echo "fuzz: $h has no stored corpus"
    return 0
  fi
  "$build/${h}_fuzz" "${common[@]}" "$corpus"/* > "$build/$h.replay.log" 2>&1 || {
    cat "$build/$h.replay.log" >&2
    echo "fuzz: $h failed on its stored corpus" >&2
    return 1
  }
  echo "fuzz: $h replayed $(ls "$corpus" | wc -l) stored inputs"
}

# A run whose outcome depends on nothing but the code: one seed, a fixed number of inputs,
# no corpus reloads, and the addresses of the process fixed (the C++ library's code takes
# branches on them, which would change what coverage each input shows).
fixed=()
setarch -R true 2> /dev/null && fixed=(setarch -R)
short() {
  local h=$1
  local work="$build/short-$h"
  rm -rf "$work"
  mkdir -p "$work"
  "${fixed[@]}" "$build/${h}_fuzz" "${common[@]}" -seed=1 -runs="$runs" -reload=0 $(dictionary "$h") $(limits "$h") \
    -artifact_prefix="$work/" "$work" $(stored "$h") > "$build/$h.short.log" 2>&1 || {
    tail -n 60 "$build/$h.short.log" >&2
    echo "fuzz: $h found a fault in its short run (seed 1, $runs inputs)" >&2
    return 1
  }
  echo "fuzz: $h ran $runs inputs: $(grep -o 'cov: [0-9]*' "$build/$h.short.log" | tail -1)"
}

long() {
  local seconds=$1
  shift
  local chosen=("$@")
  [ ${#chosen[@]} -eq 0 ] && chosen=("${harnesses[@]}")
  mkdir -p "$build/findings"
  local pids=()
  for h in "${chosen[@]}"; do
    # Harnesses of the same inputs share the folder, each taking up what the other finds.
    local found="$build/corpus-$(inputs "$h")"
    mkdir -p "$found"
    "$build/${h}_fuzz" "${common[@]}" -max_total_time="$seconds" $(dictionary "$h") $(limits "$h") \
      -artifact_prefix="$build/findings/$h-" "$found" $(stored "$h") \
      > "$build/$h.long.log" 2>&1 &
    pids+=($!)
  done
  local failed=0
  for i in "${!pids[@]}"; do
    local h=${chosen[$i]}
    if wait "${pids[$i]}"; then
      local execs cov
      execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$build/$h.long.log" | grep -o '[0-9]*$')
      cov=$(grep -o 'cov: [0-9]*' "$build/$h.long.log" | tail -1)
      echo "fuzz: $h ${seconds}s: ${execs:-?} exec/s, $cov, corpus $(ls "$build/corpus-$(inputs "$h")" | wc -l) inputs"
    else
      echo "fuzz: $h found a fault: see $build/$h.long.log and $build/findings/" >&2
      failed=1
    fi
  done
  return $failed
}

case "$mode" in
  replay)
    for h in "${harnesses[@]}"; do replay "$h"; done
    ;;
  short)
    for h in "${harnesses[@]}"; do replay "$h"; done
    # Each run depends only on its own seed and count, so they may share the cores.
    pids=()
    for h in "${harnesses[@]}"; do
      short "$h" &
      pids+=($!)
    done
    failed=0
    for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
    echo "fuzz: $((${#harnesses[@]} - failed)) passed, $failed failed"
    [ "$failed" -eq 0 ]
    ;;
  long)
    shift
    seconds=${1:-600}
    [ $# -gt 0 ] && shift
    long "$seconds" "$@"
    ;;
  *)
    echo "usage: scripts/fuzz.sh [replay | short | long [SECONDS] [HARNESS ...]]" >&2
    exit 2
    ;;
esac

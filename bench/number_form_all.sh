#!/usr/bin/env bash
# Compares NumberForm with its former implementation (hand-written exact arithmetic, kept in
# bench/number_form_all.cpp alone) on every one of the 2^32 floats, both signs, and times
# both. Run on demand: bench/number_form_all.sh [--threads N] [--step N]  (minutes)
#
# Goal: no float shows differently.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source "$root/bench/build_bench.sh"
build_bench orbi_platform
platform=$(find "$build" -name liborbi_platform.a -print -quit)
c++ -std=c++20 -O2 -Wall -Wextra -Werror -pthread -I src -o "$build/number_form_all" \
  bench/number_form_all.cpp "$platform"
"$build/number_form_all" "$@"

#!/usr/bin/env bash
# Installs what is missing (for building, running and testing), builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs the fuzz harnesses briefly, builds
# the optimised program, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORBI_SANITIZE=ON -DORBI_TESTS=ON > /dev/null
cmake --build build-asan -j"$(nproc)"
# The optimised program the README's run command builds: it must compile warning-free too.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)" --target orbiplot > /dev/null
# The fuzz harnesses: every stored input again, then a short run of each with a fixed seed.
scripts/fuzz.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

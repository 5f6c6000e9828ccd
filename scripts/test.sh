#!/usr/bin/env bash
# Installs what is missing (for building, running and testing), builds the whole suite
# twice, with GCC, AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and with
# clang linking the system's shared libraries (build-clang/), runs the fuzz harnesses
# briefly, builds the optimised program, then runs every test in both builds. Every build
# treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORBI_SANITIZE=ON -DORBI_TESTS=ON \
  -DORBI_WERROR=ON > /dev/null
cmake --build build-asan -j"$jobs"
# The other compiler, optimised, without the sanitizers, linking the system's shared
# libraries as a distribution's package does.
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBI_TESTS=ON -DORBI_WERROR=ON -DORBI_STATIC_RUNTIME=OFF -DORBI_STATIC_SYSTEM_LIBS=OFF \
  > /dev/null
cmake --build build-clang -j"$jobs"
# The optimised program the README's run command builds: it must compile warning-free too.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORBI_WERROR=ON > /dev/null
cmake --build build -j"$jobs" --target orbiplot > /dev/null
# The fuzz harnesses: every stored input again, then a short run of each with a fixed seed.
scripts/fuzz.sh
(
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$jobs"
)
ctest --test-dir build-clang --output-on-failure --no-tests=error -j"$jobs"

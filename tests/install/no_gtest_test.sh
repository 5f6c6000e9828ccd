#!/usr/bin/env bash
# A machine without GoogleTest and without Boost (the web host's library): the configure
# says that the tests and the web host are left out and why, and goes on; the program
# builds and installs, the installed program runs, and --host web says that it is not
# built in (exit status 2).
#   no_gtest_test.sh SOURCE_FOLDER CXX_COMPILER
set -euo pipefail
source=$1
compiler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S "$source" -B "$work/build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON \
  > "$work/configure.log" 2>&1 ||
  fail "the configure failed: $(cat "$work/configure.log")"
grep -q "The tests are not built: GoogleTest" "$work/configure.log" ||
  fail "the configure did not say that the tests are left out: $(cat "$work/configure.log")"
[ ! -e "$work/build/tests" ] || fail "the tests were configured without GoogleTest"
grep -q "Boost.Beast (Debian: libboost-dev) not found" "$work/configure.log" ||
  fail "the configure did not say that the web host is left out: $(cat "$work/configure.log")"

cmake --build "$work/build" -j2 --target orbiplot > "$work/build.log" 2>&1 ||
  fail "the program did not build: $(tail -n 30 "$work/build.log")"
cmake --install "$work/build" --prefix "$work/prefix" > "$work/install.log" 2>&1 ||
  fail "the program did not install: $(cat "$work/install.log")"
for f in bin/orbiplot share/orbiplot/ortext.bin share/man/man1/orbiplot.1 \
         share/bash-completion/completions/orbiplot; do
  [ -f "$work/prefix/$f" ] || fail "not installed: $f"
done
version=$(cd "$work" && "$work/prefix/bin/orbiplot" --version)
[ "$version" = "orbiplot $(sed -nE 's/^project\(orbiplot VERSION ([0-9.]+).*/\1/p' "$source/CMakeLists.txt")" ] ||
  fail "the installed program says '$version'"
status=0
(cd "$work" && "$work/prefix/bin/orbiplot" --host web) 2> "$work/web.err" || status=$?
[ "$status" = 2 ] && grep -q "^orbiplot: the web host is not built in" "$work/web.err" ||
  fail "--host web without the web host: status $status, $(cat "$work/web.err")"
echo "without GoogleTest and Boost: configured with messages, built, installed and run"

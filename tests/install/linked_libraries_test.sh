#!/usr/bin/env bash
# The shared libraries the built program needs, as the build options chose them: a library
# linked in statically is not among them, one linked in the ordinary way is, and the loader
# finds every one.
#   linked_libraries_test.sh ORBIPLOT RUNTIME LIBM CURSES ZLIB
# Each of the four is ON when the build linked it statically: the C++ runtime (libstdc++,
# libgcc), the maths library, ncursesw with tinfo, zlib.
set -u
program=$1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

needed=$(ldd "$program") || { echo "FAIL: ldd cannot read $program"; exit 1; }
if grep -q "not found" <<< "$needed"; then
  fail "the loader finds not every library: $(grep "not found" <<< "$needed")"
fi

# The names of the libraries needed, each up to its ".so".
names=$(awk '{ sub(/\.so.*/, "", $1); print $1 }' <<< "$needed")

# expect WHAT STATIC LIBRARY ...: each LIBRARY is needed exactly when WHAT is not linked
# statically.
expect() {
  local what=$1 static=$2 library
  shift 2
  for library in "$@"; do
    if grep -qxF "$library" <<< "$names"; then
      [ "$static" = ON ] && fail "$what is linked statically, yet the program needs $library"
    else
      [ "$static" = ON ] || fail "$what is linked shared, yet the program does not need $library"
    fi
  done
}
expect "the C++ runtime" "$2" libstdc++ libgcc_s
expect "the maths library" "$3" libm
expect "curses" "$4" libncursesw libtinfo
expect "zlib" "$5" libz

if [ "$failures" -gt 0 ]; then
  echo "$program needs:"
  echo "$needed"
  exit 1
fi
echo "linked libraries: runtime static $2, libm static $3, curses static $4, zlib static $5"

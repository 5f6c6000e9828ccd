#!/usr/bin/env bash
# The program's own objects (its base, parts and top) reach the host only through the PC:
# of the C library they use nothing but memory, strings, numbers and the C++ runtime's
# support, and of the C++ library no stream, file system, clock or thread. What the guard
# cannot poison (open, close, read, write, remove, time, clock_gettime ...) is found here,
# in the symbols the objects leave undefined (nm -u).
# Usage: host_symbols_test.sh LIBRARY ...
set -u
[ $# -gt 0 ] || { echo "usage: host_symbols_test.sh LIBRARY ..."; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The C symbols a program object may leave to the runtime: the C++ runtime's support, the
# sanitizers' hooks, and C functions of memory, strings and numbers that touch no host.
allowed_c='^(__cxa_[a-z_]+|__gxx_personality_v0|__gcc_personality_v0|_Unwind_[A-Za-z_]+'
allowed_c+='|__dso_handle|_GLOBAL_OFFSET_TABLE_|__stack_chk_fail|__tls_get_addr'
allowed_c+='|__(asan|ubsan|sanitizer|lsan|sancov)_[A-Za-z0-9_]+|__sancov_[a-z_]+'
allowed_c+='|mem(chr|cmp|cpy|move|set)|bcmp|str(len|nlen|cmp|ncmp|chr|rchr|str|spn|cspn)'
allowed_c+='|__(mem(cpy|move|set)|str(len|cpy))_chk'
allowed_c+='|(floor|ceil|trunc|round|lround|llround|rint|lrint|nearbyint|fmod|modf|frexp'
allowed_c+='|ldexp|scalbn|nextafter|copysign|fabs|fmin|fmax|sqrt|pow|exp|exp2|log|log2|log10'
allowed_c+='|sin|cos|tan|atan|atan2|hypot)[fl]?'
allowed_c+='|strto(f|d|ld|l|ul|ll|ull)|malloc|calloc|realloc|free|aligned_alloc'
allowed_c+='|__(u?(div|mod|mul)[sdt]i3|popcount[sdt]i2|clz[sdt]i2|ctz[sdt]i2)'
allowed_c+=')$'
# The C++ library's ways to the host, as demangled names begin.
refused_cxx='^std::(__cxx11::)?(basic_(i|o)?fstream|basic_filebuf|filesystem::|cout|cerr|clog'
refused_cxx+='|cin|wcout|wcerr|wclog|wcin|chrono::(_V2::)?(system|steady|high_resolution)_clock'
refused_cxx+='|this_thread::|thread|random_device|ios_base::Init)'

for library in "$@"; do
  [ -f "$library" ] || { echo "FAIL: no library $library"; exit 1; }
  nm --defined-only "$library" 2> /dev/null | awk 'NF == 3 {print $3}' >> "$work/defined"
  nm -u "$library" | awk 'NF >= 2 {print $2}' >> "$work/undefined"
done
sort -u "$work/defined" > "$work/defined.sorted"
# What the objects take from outside the program: their undefined symbols that none of
# them defines.
sort -u "$work/undefined" | comm -23 - "$work/defined.sorted" > "$work/outside"
[ -s "$work/outside" ] || { echo "FAIL: nm found no symbol in $*"; exit 1; }

failures=0
while IFS= read -r symbol; do
  case "$symbol" in
    _Z*)
      name=$(echo "$symbol" | c++filt)
      if [[ $name =~ $refused_cxx ]]; then
        echo "FAIL: $name (the host through the C++ library)"
        failures=$((failures + 1))
      fi
      ;;
    *)
      if ! [[ $symbol =~ $allowed_c ]]; then
        echo "FAIL: $symbol (a C library function outside memory, strings and numbers)"
        failures=$((failures + 1))
      fi
      ;;
  esac
done < "$work/outside"

if [ "$failures" -ne 0 ]; then
  echo "$failures symbol(s) of the host in the program's objects: reach it through the PC"
  exit 1
fi
echo "host symbols: $(wc -l < "$work/outside") symbols from outside the program, none of the host"

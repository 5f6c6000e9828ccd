#!/usr/bin/env bash
# Every include of src/ runs down the floors: a folder includes only itself and the folders
# below it, so no folder includes one that includes it back, and the program (base/, parts/,
# top/) never includes a host, the converters or the app. Each part includes only the base
# and the platform, never another part; only the top includes the parts. The program's
# files do not include the guard by hand: the build forces it in.
# Usage: include_floors_test.sh SRC_FOLDER
set -u
src=$(realpath "$1")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The folders a folder's files may include, itself included. A folder missing here fails:
# a new floor must be given its place.
declare -A may=(
  [platform]="platform"
  [hosts]="platform hosts"
  [base]="platform base"
  [parts/data]="platform base parts/data"
  [parts/forms]="platform base parts/forms"
  [parts/render]="platform base parts/render"
  [parts/output]="platform base parts/output"
  [top]="platform base parts/data parts/forms parts/render parts/output top"
  [convert]="platform hosts convert"
  [app]="platform hosts convert base top app"
  [.]="platform hosts convert base top app"
)
program='^(base|parts/[a-z_]+|top)$'

# The floor of a file: its folder under src/ ("." for main.cpp).
floor_of() {
  local folder
  folder=$(dirname "${1#"$src"/}")
  echo "$folder"
}

# The floor an included name lies in: the longest folder of the table it starts with.
floor_of_include() {
  local name=$1 best="" key
  for key in "${!may[@]}"; do
    [ "$key" = . ] && continue
    case "$name" in
      "$key"/*) [ ${#key} -gt ${#best} ] && best=$key ;;
    esac
  done
  echo "$best"
}

checked=0
while IFS= read -r -d '' file; do
  floor=$(floor_of "$file")
  relative=${file#"$src"/}
  if [ -z "${may[$floor]+set}" ]; then
    fail "$relative: the folder $floor has no floor in this test's table"
    continue
  fi
  while IFS=: read -r line name; do
    checked=$((checked + 1))
    if [[ $floor =~ $program ]] && [ "$name" = base/guard.h ]; then
      fail "$relative:$line includes the guard by hand (the build forces it in)"
      continue
    fi
    if [[ $name == *..* ]]; then
      fail "$relative:$line includes \"$name\" by a path that climbs out of its folder"
      continue
    fi
    # A name without a folder is the including file's own folder.
    [[ $name == */* ]] || name=$floor/$name
    target=$(floor_of_include "$name")
    if [ -z "$target" ]; then
      [ -e "$src/$name" ] || [ -e "$(dirname "$file")/${name##*/}" ] ||
        fail "$relative:$line includes \"$name\", which is in no floor of src/"
      continue
    fi
    allowed=" ${may[$floor]} "
    [[ $allowed == *" $target "* ]] ||
      fail "$relative:$line includes \"$name\": $floor may include only ${may[$floor]}"
  done < <(grep -noE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
    sed -E 's/^([0-9]+):.*"([^"]+)"/\1:\2/')
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

[ "$checked" -gt 0 ] || fail "no include found under $src"
if [ "$failures" -ne 0 ]; then
  echo "$failures include(s) against the floors"
  exit 1
fi
echo "include floors: $checked includes, all down the floors"

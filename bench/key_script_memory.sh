#!/usr/bin/env bash
# The peak memory of the headless host given key scripts of the largest size it takes
# (16 MB), one of each shape of item: plain keys, named keys, {busy} that all wait at once,
# {ahead} and {copy}. Each script ends the program at its first key, so what is measured is
# reading, checking and holding the script (and, for {busy}, every one of them waiting).
# Run on demand: bench/key_script_memory.sh
#
# Goal: under 64 MB for every script.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source "$root/bench/build_bench.sh"
bench_needs key_script_memory "time python3" /usr/bin/time python3
build_bench orbiplot

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive" "$work/dumps"

# Each script is as long as the limit allows: its items repeated, "<Esc>" before them or
# after them (after them for {busy}, which then all wait for their check point at once).
python3 - "$work" << 'PY'
import sys
limit = 16 << 20
shapes = {
    "plain": ("<Esc>", "x", ""),
    "named": ("<Esc>", "<F10>", ""),
    "busy": ("", "{busy 9 a}", "<Esc>"),
    "ahead": ("<Esc>", "{ahead ab}", ""),
    "copy": ("<Esc>", "{copy a b}", ""),
}
for name, (before, item, after) in shapes.items():
    count = (limit - len(before) - len(after)) // len(item)
    with open(f"{sys.argv[1]}/{name}.keys", "w") as out:
        out.write(before + item * count + after)
PY

status=0
printf '%-8s %12s %10s %10s\n' script bytes seconds "peak MB"
for shape in plain named busy ahead copy; do
  keys=$work/$shape.keys
  /usr/bin/time -f '%e %M' -o "$work/time" "$build/orbiplot" --host headless \
    --drive "A=$work/drive" --keys "$keys" --dump-dir "$work/dumps" --program-dir "$build" \
    --printer "$work/printer.prn"
  read -r seconds kb < "$work/time"
  mb=$(python3 -c "print(f'{$kb / 1024:.1f}')")
  verdict=met
  if (( kb >= 64 * 1024 )); then
    verdict=MISSED
    status=1
  fi
  printf '%-8s %12d %10s %10s  %s (goal < 64 MB)\n' "$shape" "$(stat -c %s "$keys")" \
    "$seconds" "$mb" "$verdict"
done
exit $status

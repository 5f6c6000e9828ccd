#!/usr/bin/env bash
# Times a whole scripted plot of a 1000-record database through the headless host beside the
# same 1000 values plotted from a report listing (the plot of bench/plot_1000.sh), and
# counts the system calls of the database plot. Run on demand: bench/database_1000.sh [runs]
#
# Goals: the database plot takes at most 1.3 times the listing plot, and at most 300 system
# calls (strace -f -c), start and end of the process included: its files are opened once
# for their read and read through a window, not opened again for every record.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-30}

source "$root/bench/build_bench.sh"
bench_needs database_1000 "hyperfine strace python3 gawk" hyperfine strace python3 awk
build_bench orbiplot orbi_mklisting orbi_mkdb

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/listing" "$work/database" "$work/dumps"

# The listing of bench/plot_1000.sh, and a database of the same 1000 AMOUNT values, each
# plotted with frame and axes on the widest plot area, the view form declined.
"$build/orbi_mklisting" --records 1000 "$work/listing/SALES.LST"
printf '3 ,22,2 ,78,N,Y,Y\r\n\032' > "$work/listing/SALES.ORB"
cp "$work/listing/SALES.ORB" "$work/database/SALES.ORB"
{
  printf 'name SALES\nnumbers 2\nfield NAME 6\nfield AMOUNT 12 right\n'
  awk '$1 ~ /^[A-Z][A-Z][A-Z]$/ && $2 ~ /^[0-9]+$/ { n++; printf "record R%04d | %s\n", n, $NF }' \
    "$work/listing/SALES.LST"
} > "$work/sales.db"
"$build/orbi_mkdb" "$work/sales.db" "$work/database"
printf 'a<Enter>n<Enter><F1><Enter>am<Enter><Up>n<F10>\n' > "$work/keys"

plot() {  # the plot command of a drive
  echo "$build/orbiplot --host headless --drive A=$work/$1 --keys $work/keys \
--dump-dir $work/dumps --program-dir $build --printer $work/printer.prn"
}

# One run of each first, to show that both plot the same 1000 points.
lines=()
for drive in listing database; do
  $(plot $drive)
  lines+=("$(sed -n 24p "$work/dumps/final.txt")")
done
echo "listing data line:  ${lines[0]}"
echo "database data line: ${lines[1]}"
if [[ ${lines[0]} != "X-axis:  1  to  1000 "* || ${lines[0]} != "${lines[1]}" ]]; then
  echo "database_1000: the two plots did not draw the same 1000 points" >&2
  exit 1
fi

strace -f -c -o "$work/strace.txt" $(plot database) > /dev/null
# The summary's last line: percent, seconds, usecs/call, calls, [errors,] total.
calls=$(awk '$NF == "total" { print $4 }' "$work/strace.txt")

hyperfine -N --warmup 5 --runs "$runs" --export-json "$work/times.json" \
  -n listing "$(plot listing)" -n database "$(plot database)"

python3 - "$work/times.json" "$calls" << 'PY'
import json, sys
times = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
calls = int(sys.argv[2])
l, d = times["listing"], times["database"]
print()
print(f"mean time   listing {l * 1000:8.2f} ms   database {d * 1000:8.2f} ms")
goals = [
    (f"database / listing = {d / l:.3f} (goal <= 1.3)", d <= 1.3 * l),
    (f"database plot      = {calls} system calls (goal <= 300)", calls <= 300),
]
for text, met in goals:
    print(("met     " if met else "MISSED  ") + text)
sys.exit(0 if all(met for _, met in goals) else 1)
PY

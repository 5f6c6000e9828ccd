#!/usr/bin/env bash
# Times orbiplot export of a 10,000,000-record report listing to a CSV file beside Debian's
# default awk (mawk) printing four fields of each line of it into a file, and measures the
# peak memory of the export as CSV and as JSON. Whole processes, timed by hyperfine in
# alternating rounds (bench/alternate.py); both read the listing from the page cache.
# Run on demand: bench/export_10m.sh [rounds [records]]
#
# Goals: the export takes at most 0.4 of the time of `mawk '{print $1","$2","$3","$4}'` on
# the same listing (a ratio of medians measured in one run), its output file made durable
# and renamed into place included; and its peak memory (maximum resident set size) stays
# under 16 MB in both formats, since it streams. The files lie on /dev/shm where it is a
# tmpfs with room for them (about 1.5 GB), so that the outputs cost no flush to a disk.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rounds=${1:-5}
records=${2:-10000000}

source "$root/bench/build_bench.sh"
bench_needs export_10m "hyperfine mawk python3 time" hyperfine mawk python3 /usr/bin/time
build_bench orbiplot orbi_mklisting

work=$(bench_work_folder export_10m)
trap 'rm -rf "$work"' EXIT
if (($(df --output=avail -k "$work" | tail -1) < 160 * records / 1000)); then
  rm -rf "$work"
  work=$(mktemp -d)
  echo "export_10m: no room for the files on /dev/shm; they lie in $work" >&2
fi

# Months of sales on pages of 50 records: page headings, the closing rule and TOTAL.
"$build/orbi_mklisting" --records "$records" "$work/SALES.LST"
echo "listing: $(stat -c %s "$work/SALES.LST") bytes, $records records"
cat > "$work/mawk.sh" << AWK
#!/bin/sh
exec mawk '{print \$1","\$2","\$3","\$4}' "$work/SALES.LST" > "$work/sales.awk"
AWK
chmod +x "$work/mawk.sh"

# One run of each first: every record exported, the first fields those awk prints.
"$build/orbiplot" export "$work/SALES.LST" -o "$work/sales.csv"
"$work/mawk.sh"
python3 - "$work/sales.csv" "$records" << 'PY'
import sys
with open(sys.argv[1], newline="") as f:
    header = f.readline().rstrip("\r\n").split(",")
    count = sum(1 for _ in f)
if header != ["MONTH", "YEAR", "UNITS", "GROSS AMOUNT", "AMOUNT"] or count != int(sys.argv[2]):
    sys.exit(f"export_10m: the export wrote {count} records under {header}")
print(f"exported: {count} records")
PY

python3 bench/alternate.py --rounds "$rounds" --runs 1 --json "$work/times.json" \
  "export=$build/orbiplot export $work/SALES.LST -o $work/sales.csv" "mawk=$work/mawk.sh"

peak() {  # the maximum resident set size of a command, in kilobytes
  /usr/bin/time -f '%M' -o "$work/peak" "$@" > /dev/null
  cat "$work/peak"
}
csv_kb=$(peak "$build/orbiplot" export "$work/SALES.LST" -o "$work/sales.csv")
json_kb=$(peak "$build/orbiplot" export "$work/SALES.LST" --format json -o "$work/sales.json")

python3 - "$work/times.json" "$csv_kb" "$json_kb" << 'PY'
import json, sys
sys.path.insert(0, "bench")
from alternate import ratio
results = json.load(open(sys.argv[1]))
csv_kb, json_kb = int(sys.argv[2]), int(sys.argv[3])
r, low, high = ratio(results, "export", "mawk")
print()
goals = [
    (f"export / mawk     = {r:.3f} (rounds {low:.3f}-{high:.3f}; goal <= 0.4)", r <= 0.4),
    (f"peak memory, CSV  = {csv_kb / 1024:.1f} MB (goal < 16)", csv_kb < 16 * 1024),
    (f"peak memory, JSON = {json_kb / 1024:.1f} MB (goal < 16)", json_kb < 16 * 1024),
]
for text, met in goals:
    print(("met     " if met else "MISSED  ") + text)
sys.exit(0 if all(met for _, met in goals) else 1)
PY

#!/usr/bin/env bash
# Times orbiplot export of a 1,000,000-record report listing to a CSV file beside Debian's
# default awk (mawk) printing four fields of each line of it into a file, and measures the
# peak memory of the export as CSV and as JSON. Run on demand: bench/export_1m.sh [runs]
#
# Goals: the export takes at most the time of `mawk '{print $1","$2","$3","$4}'` on the
# same listing (a ratio of at most 1, both measured in one run), its output file made
# durable and renamed into place included; and its peak memory (maximum resident set
# size) stays under 16 MB in both formats, since it streams.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-10}

source "$root/bench/build_bench.sh"
bench_needs export_1m "hyperfine mawk python3 time" hyperfine mawk python3 /usr/bin/time
build_bench orbiplot orbi_mklisting

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A million months of sales on 20,000 pages: page headings, the closing rule and TOTAL.
"$build/orbi_mklisting" --records 1000000 "$work/SALES.LST"
echo "listing: $(stat -c %s "$work/SALES.LST") bytes"

# One run of each first: every record exported, the first fields those awk prints.
"$build/orbiplot" export "$work/SALES.LST" -o "$work/sales.csv"
mawk '{print $1","$2","$3","$4}' "$work/SALES.LST" > "$work/sales.awk"
python3 - "$work/sales.csv" << 'PY'
import csv, sys
with open(sys.argv[1], newline="") as f:
    rows = list(csv.reader(f))
if rows[0] != ["MONTH", "YEAR", "UNITS", "GROSS AMOUNT", "AMOUNT"] or len(rows) != 1000001:
    sys.exit(f"export_1m: the export wrote {len(rows) - 1} records under {rows[0]}")
print(f"exported: {len(rows) - 1} records")
PY

hyperfine --warmup 2 --runs "$runs" --export-json "$work/times.json" \
  -n export "$build/orbiplot export $work/SALES.LST -o $work/sales.csv" \
  -n mawk "mawk '{print \$1\",\"\$2\",\"\$3\",\"\$4}' $work/SALES.LST > $work/sales.awk"

peak() {  # the maximum resident set size of a command, in kilobytes
  /usr/bin/time -f '%M' -o "$work/peak" "$@" > /dev/null
  cat "$work/peak"
}
csv_kb=$(peak "$build/orbiplot" export "$work/SALES.LST" -o "$work/sales.csv")
json_kb=$(peak "$build/orbiplot" export "$work/SALES.LST" --format json -o "$work/sales.json")

python3 - "$work/times.json" "$csv_kb" "$json_kb" << 'PY'
import json, sys
times = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
csv_kb, json_kb = int(sys.argv[2]), int(sys.argv[3])
e, m = times["export"], times["mawk"]
print()
print(f"mean time   export {e * 1000:8.1f} ms   mawk {m * 1000:8.1f} ms")
goals = [
    (f"export / mawk     = {e / m:.3f} (goal <= 1)", e <= m),
    (f"peak memory, CSV  = {csv_kb / 1024:.1f} MB (goal < 16)", csv_kb < 16 * 1024),
    (f"peak memory, JSON = {json_kb / 1024:.1f} MB (goal < 16)", json_kb < 16 * 1024),
]
for text, met in goals:
    print(("met     " if met else "MISSED  ") + text)
sys.exit(0 if all(met for _, met in goals) else 1)
PY

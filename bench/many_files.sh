#!/usr/bin/env bash
# Times orbiplot plot --out-dir and orbiplot export --out-dir over 200 report listings of
# 1000 records on a tmpfs folder, beside the README's shell loop of one-file runs and
# beside xargs -P running one-file runs on every processor; and the plot of 10,000 such
# listings (50 folders of 200) beside that of 200. Whole processes, timed by hyperfine in
# alternating rounds (bench/alternate.py). Run on demand: bench/many_files.sh [rounds]
#
# Goals, each a ratio of medians measured in one run:
#   plot --out-dir of 200 files   <= 0.25 x the shell loop, <= 0.5 x xargs -P (all cores)
#   plot --out-dir of 10,000 files <= 1.1 x 50 times that of 200 files (no cost grows
#   faster than the files; a run's own start and its workers' are spread over more files,
#   so that the ratio falls below 1)
#   export --out-dir of 200 files <= 0.25 x its shell loop
# The 10,000 files lie in folders of 200, as the 200 do: a run reads the folder of its data
# file (for the configuration files it may find there), so that a folder of 10,000 names
# costs each file's run a listing of them all, which is not what this figure measures. The
# outputs go to tmpfs as well, where the flush to disk costs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rounds=${1:-10}

source "$root/bench/build_bench.sh"
bench_needs many_files "hyperfine python3 findutils" hyperfine python3 xargs
build_bench orbiplot orbi_mklisting
orbiplot=$build/orbiplot
cores=$(nproc)

if [[ $(stat -f -c %T /dev/shm 2> /dev/null) == tmpfs ]]; then
  work=$(mktemp -d /dev/shm/many_files.XXXXXX)
else
  work=$(mktemp -d)
  echo "many_files: /dev/shm is no tmpfs here; the files lie in $work" >&2
fi
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/out"

for i in $(seq -w 1 200); do
  "$build/orbi_mklisting" --records 1000 --seed "$i" "$work/data/L$i.LST"
done
ls -d "$work"/data/*.LST > "$work/list200"
: > "$work/list10000"
for folder in $(seq -w 1 50); do
  mkdir -p "$work/big/d$folder"
  for i in $(seq -w 1 200); do
    ln "$work/data/L$i.LST" "$work/big/d$folder/F$folder$i.LST"
    echo "$work/big/d$folder/F$folder$i.LST" >> "$work/list10000"
  done
done
echo "data: 200 listings of 1000 records ($(du -sh --apparent-size "$work/data" | cut -f1)), \
10,000 in 50 folders; $cores processors"

# The README's loops, and one-file runs for xargs: a line of arguments for each file.
cat > "$work/loop_plot.sh" << LOOP
mkdir -p $work/out/loop_plot
for f in $work/data/*.LST; do
  b=\$(basename "\${f%.*}")
  $orbiplot plot "\$f" AMOUNT -o "$work/out/loop_plot/\$b.png" || echo "no picture of \$f" >&2
done
LOOP
cat > "$work/loop_export.sh" << LOOP
mkdir -p $work/out/loop_export
for f in $work/data/*.LST; do
  b=\$(basename "\${f%.*}")
  $orbiplot export "\$f" -o "$work/out/loop_export/\$b.csv" || echo "no records of \$f" >&2
done
LOOP
mkdir -p "$work/out/xargs"
while read -r f; do
  b=$(basename "${f%.*}")
  echo "$f AMOUNT -o $work/out/xargs/$b.png"
done < "$work/list200" > "$work/xargs_plot"

many_plot="$orbiplot plot --out-dir $work/out/many --field AMOUNT --files-from $work/list200"
many_10000="$orbiplot plot --out-dir $work/out/many_10000 --field AMOUNT --files-from $work/list10000"
many_export="$orbiplot export --out-dir $work/out/many_export --files-from $work/list200"
loop_plot="bash $work/loop_plot.sh"
loop_export="bash $work/loop_export.sh"
xargs_plot="xargs -a $work/xargs_plot -P $cores -L 1 $orbiplot plot"

# One run of each first: every file plotted or exported, the same bytes either way.
for command in "$many_plot" "$many_10000" "$many_export" "$loop_plot" "$loop_export" \
    "$xargs_plot"; do
  $command
done
for pair in "many loop_plot png 200" "many xargs png 200" "many_export loop_export csv 200"; do
  set -- $pair
  if [[ $(ls "$work/out/$1" | grep -c "\.$3\$") -ne $4 ]] || ! diff -rq "$work/out/$1" \
      "$work/out/$2" > /dev/null; then
    echo "many_files: $1 and $2 did not write the same $4 files" >&2
    exit 1
  fi
done
if [[ $(ls "$work/out/many_10000" | wc -l) -ne 10000 ]]; then
  echo "many_files: the plot of 10,000 files did not write them all" >&2
  exit 1
fi

python3 "$root/bench/alternate.py" --rounds "$rounds" --runs 3 --json "$work/times.json" \
  "plot --out-dir 200=$many_plot" "plot loop 200=$loop_plot" "plot xargs -P 200=$xargs_plot" \
  "plot --out-dir 10000=$many_10000" \
  "export --out-dir 200=$many_export" "export loop 200=$loop_export"

python3 - "$root/bench" "$work/times.json" << 'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
from alternate import ratio
results = json.load(open(sys.argv[2]))
for name in list(results):  # the 10,000 files against 50 times the 200
    if name == "plot --out-dir 10000":
        scaled = dict(results["plot --out-dir 200"])
        scaled["median"] *= 50
        scaled["round_medians"] = [m * 50 for m in scaled["round_medians"]]
        results["50 x plot --out-dir 200"] = scaled
goals = [
    ("plot --out-dir 200", "plot loop 200", 0.25),
    ("plot --out-dir 200", "plot xargs -P 200", 0.5),
    ("plot --out-dir 10000", "50 x plot --out-dir 200", 1.1),
    ("export --out-dir 200", "export loop 200", 0.25),
]
print()
met_all = True
for a, b, goal in goals:
    value, low, high = ratio(results, a, b)
    met = value <= goal
    met_all = met_all and met
    print(("met     " if met else "MISSED  ") +
          f"{a} / {b} = {value:.3f} (rounds {low:.3f}-{high:.3f}; goal <= {goal})")
sys.exit(0 if met_all else 1)
PY

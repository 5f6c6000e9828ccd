#!/usr/bin/env bash
# Times the scripted 1000-point listing plot of bench/plot_1000.sh from a folder that holds
# 10,000 other files beside it, and from a folder that holds only its own files. Run on
# demand: bench/big_folder.sh [runs]
#
# Goal: the plot from the big folder takes at most 2 times the plot from the small one:
# the folder is listed once for the chooser's screen, and a file whose name is there in
# capitals is found without listing it again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-30}

source "$root/bench/build_bench.sh"
bench_needs big_folder "hyperfine python3" hyperfine python3
build_bench orbiplot orbi_mklisting

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/small" "$work/dumps"
"$build/orbi_mklisting" --records 1000 "$work/small/SALES.LST"
printf '3 ,22,2 ,78,N,Y,Y\r\n\032' > "$work/small/SALES.ORB"
cp -r "$work/small" "$work/big"
python3 - "$work/big" << 'PY'
import pathlib, sys
folder = pathlib.Path(sys.argv[1])
for i in range(10000):
    (folder / ("F%05d.TXT" % i)).write_bytes(b"")
PY
printf 'a<Enter>n<Enter><F1><Enter>am<Enter><Up>n<F10>\n' > "$work/keys"

plot() {
  echo "$build/orbiplot --host headless --drive A=$work/$1 --keys $work/keys \
--dump-dir $work/dumps --program-dir $build --printer $work/printer.prn"
}
for folder in small big; do
  $(plot $folder)
  line=$(sed -n 24p "$work/dumps/final.txt")
  echo "$folder folder: $line"
  if [[ $line != "X-axis:  1  to  1000 "* ]]; then
    echo "big_folder: the plot from the $folder folder did not draw the 1000 points" >&2
    exit 1
  fi
done

hyperfine -N --warmup 5 --runs "$runs" --export-json "$work/times.json" \
  -n small "$(plot small)" -n big "$(plot big)"

python3 - "$work/times.json" << 'PY'
import json, sys
times = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
s, b = times["small"], times["big"]
print()
print(f"mean time   one file {s * 1000:8.2f} ms   10,000 files {b * 1000:8.2f} ms")
met = b <= 2 * s
print(("met     " if met else "MISSED  ") + f"big / small = {b / s:.3f} (goal <= 2)")
sys.exit(0 if met else 1)
PY

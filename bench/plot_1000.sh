#!/usr/bin/env bash
# Times a whole scripted 1000-point plot through the headless host -- start, the drive and
# printer questions, F1, the listing, the field, the reading, the configuration form, the
# finished plot and its PNG dump, the end -- side by side with gnuplot drawing the same 1000
# points to a 640 x 200 PNG and with a C++ program that only starts and ends; then the peak
# memory of each. Run on demand: bench/plot_1000.sh [runs]
#
# Goals: the plot run takes at most 0.08 of gnuplot's time and at most 1.3 times the bare
# program's, and its peak memory stays under 8 MB. The ratios depend on a quiet machine:
# other work running beside the benchmark lengthens the short runs the most. Where valgrind
# is installed, the instructions of one plot run are counted as well (callgrind), a number
# that does not change with the machine's load, to compare one version with another.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-30}

source "$root/bench/build_bench.sh"
bench_needs plot_1000 "hyperfine gnuplot-nox time python3" hyperfine gnuplot /usr/bin/time python3
build_bench orbiplot orbi_mklisting
c++ -std=c++20 -O2 -o "$build/bench_bare" bench/bare.cpp

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive" "$work/dumps"

# The data: a listing of 1000 monthly records over 20 pages; the AMOUNT column is plotted
# with frame and axes on the widest plot area, the view form declined.
"$build/orbi_mklisting" --records 1000 "$work/drive/SALES.LST"
printf '3 ,22,2 ,78,N,Y,Y\r\n\032' > "$work/drive/SALES.ORB"
printf 'a<Enter>n<Enter><F1><Enter>am<Enter><Up>n<F10>\n' > "$work/keys"

# The same 1000 values for gnuplot: the last column of every record line.
awk '$1 ~ /^[A-Z][A-Z][A-Z]$/ && $2 ~ /^[0-9]+$/ { n++; print n, $NF }' \
  "$work/drive/SALES.LST" > "$work/points.dat"
cat > "$work/plot.gp" << GP
set terminal png size 640,200
set output '$work/gnuplot.png'
unset key
plot '$work/points.dat' with lines
GP

plot_cmd="$build/orbiplot --host headless --drive A=$work/drive --keys $work/keys \
--dump-dir $work/dumps --program-dir $build --printer $work/printer.prn"
gnuplot_cmd="gnuplot $work/plot.gp"
bare_cmd="$build/bench_bare"

# One run first, to show that it plots what it should.
$plot_cmd
points=$(wc -l < "$work/points.dat")
dataline=$(sed -n 24p "$work/dumps/final.txt")
echo "gnuplot points: $points"
echo "plot data line: $dataline"
if [[ $points -ne 1000 || $dataline != "X-axis:  1  to  1000 "* || ! -s $work/dumps/final.png ]]; then
  echo "plot_1000: the plot run did not draw the 1000 points" >&2
  exit 1
fi

hyperfine -N --warmup 5 --runs "$runs" --export-json "$work/times.json" \
  -n orbiplot "$plot_cmd" -n gnuplot "$gnuplot_cmd" -n bare "$bare_cmd"

peak() {  # the maximum resident set size of a command, in kB
  /usr/bin/time -v "$@" 2>&1 > /dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
plot_kb=$(peak $plot_cmd)
gnuplot_kb=$(peak $gnuplot_cmd)
bare_kb=$(peak $bare_cmd)

instructions=0
if command -v valgrind > /dev/null; then
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" $plot_cmd > /dev/null 2>&1
  instructions=$(callgrind_annotate "$work/callgrind.out" |
    awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
fi

python3 - "$work/times.json" "$plot_kb" "$gnuplot_kb" "$bare_kb" "$instructions" << 'PY'
import json, sys
times = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
plot_kb, gnuplot_kb, bare_kb, instructions = map(int, sys.argv[2:6])
p, g, b = times["orbiplot"], times["gnuplot"], times["bare"]
print()
print(f"mean time   orbiplot {p * 1000:8.2f} ms   gnuplot {g * 1000:8.2f} ms   bare {b * 1000:8.2f} ms")
print(f"peak memory orbiplot {plot_kb / 1024:8.2f} MB   gnuplot {gnuplot_kb / 1024:8.2f} MB   bare {bare_kb / 1024:8.2f} MB")
if instructions:
    print(f"instructions orbiplot {instructions:,} (callgrind)")
goals = [
    (f"orbiplot / gnuplot = {p / g:.3f} (goal <= 0.08)", p <= 0.08 * g),
    (f"orbiplot / bare    = {p / b:.2f} (goal <= 1.3)", p <= 1.3 * b),
    (f"orbiplot peak      = {plot_kb / 1024:.2f} MB (goal < 8 MB)", plot_kb < 8 * 1024),
]
for text, met in goals:
    print(("met     " if met else "MISSED  ") + text)
sys.exit(0 if all(met for _, met in goals) else 1)
PY

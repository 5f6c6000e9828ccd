#!/usr/bin/env bash
# Times a whole scripted 1000-point plot through the headless host -- start, the drive and
# printer questions, F1, the listing, the field, the reading, the configuration form, the
# finished plot and its dumps, the end -- side by side with gnuplot drawing the same 1000
# points to a 640 x 200 PNG, with a C++ program that only starts and ends, and with the
# one-file `orbiplot plot` of the same listing to a PNG; whole processes, timed by
# hyperfine in alternating rounds (bench/alternate.py). Then the peak memory of each, and
# the instructions of the two plots (callgrind, where valgrind is installed), a count that
# does not move with the machine's load, to compare one version with another. Run on
# demand: bench/plot_1000.sh [rounds]
#
# Goals, each a ratio of medians measured in one run:
#   the headless plot      <= 0.08 x gnuplot, <= 1.1 x the bare program
#   orbiplot plot          <= 1.25 x the headless plot
#   the headless plot's peak memory < 8 MB
# Every file lies on /dev/shm where it is a tmpfs, so that the dumps, the PNGs and their
# renames cost no flush to a disk: the figures measure the programs. The ratios depend on
# a quiet machine: other work beside the benchmark lengthens the short runs the most.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rounds=${1:-10}

source "$root/bench/build_bench.sh"
bench_needs plot_1000 "hyperfine gnuplot-nox time python3" hyperfine gnuplot /usr/bin/time python3
build_bench orbiplot orbi_mklisting
c++ -std=c++20 -O2 -o "$build/bench_bare" bench/bare.cpp

work=$(bench_work_folder plot_1000)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive" "$work/dumps" "$work/out"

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
batch_cmd="$build/orbiplot plot $work/drive/SALES.LST AMOUNT -o $work/out/sales.png"
gnuplot_cmd="gnuplot $work/plot.gp"
bare_cmd="$build/bench_bare"

# One run of each first, to show that it plots what it should.
$plot_cmd
$batch_cmd
points=$(wc -l < "$work/points.dat")
dataline=$(sed -n 24p "$work/dumps/final.txt")
echo "gnuplot points: $points"
echo "plot data line: $dataline"
if [[ $points -ne 1000 || $dataline != "X-axis:  1  to  1000 "* || ! -s $work/dumps/final.png ||
  ! -s $work/out/sales.png ]]; then
  echo "plot_1000: the plot runs did not draw the 1000 points" >&2
  exit 1
fi

python3 bench/alternate.py --rounds "$rounds" --runs 10 --json "$work/times.json" \
  "headless=$plot_cmd" "plot=$batch_cmd" "gnuplot=$gnuplot_cmd" "bare=$bare_cmd"

peak() {  # the maximum resident set size of a command, in kB
  /usr/bin/time -v "$@" 2>&1 > /dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
plot_kb=$(peak $plot_cmd)
batch_kb=$(peak $batch_cmd)
gnuplot_kb=$(peak $gnuplot_cmd)
bare_kb=$(peak $bare_cmd)

instructions() {  # the instructions a command runs (callgrind), 0 without valgrind
  if ! command -v valgrind > /dev/null; then
    echo 0
    return
  fi
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" > /dev/null 2>&1
  callgrind_annotate "$work/callgrind.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}
plot_ir=$(instructions $plot_cmd)
batch_ir=$(instructions $batch_cmd)

python3 - "$work/times.json" "$plot_kb" "$batch_kb" "$gnuplot_kb" "$bare_kb" "$plot_ir" \
  "$batch_ir" << 'PY'
import json, sys
sys.path.insert(0, "bench")
from alternate import ratio
results = json.load(open(sys.argv[1]))
plot_kb, batch_kb, gnuplot_kb, bare_kb, plot_ir, batch_ir = map(int, sys.argv[2:8])
print()
print(f"peak memory  headless {plot_kb / 1024:.2f} MB   plot {batch_kb / 1024:.2f} MB   "
      f"gnuplot {gnuplot_kb / 1024:.2f} MB   bare {bare_kb / 1024:.2f} MB")
if plot_ir:
    print(f"instructions headless {plot_ir:,}   plot {batch_ir:,} (callgrind)")
goals = []
for a, b, most in (("headless", "gnuplot", 0.08), ("headless", "bare", 1.1),
                   ("plot", "headless", 1.25)):
    r, low, high = ratio(results, a, b)
    goals.append((f"{a} / {b} = {r:.3f} (rounds {low:.3f}-{high:.3f}; goal <= {most})",
                  r <= most))
goals.append((f"headless peak memory = {plot_kb / 1024:.2f} MB (goal < 8 MB)", plot_kb < 8 * 1024))
for text, met in goals:
    print(("met     " if met else "MISSED  ") + text)
sys.exit(0 if all(met for _, met in goals) else 1)
PY

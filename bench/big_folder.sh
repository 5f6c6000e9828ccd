#!/usr/bin/env bash
# Times a first plot of a 1000-point listing through the headless host from a folder that
# holds 10,000 other files beside it, and from a folder that holds only the listing; and,
# as the floor, a small C program that reads the names of each folder as the kernel hands
# them over (readdir) and ends. Whole processes, timed by hyperfine in alternating rounds
# (bench/alternate.py). The plot has no configuration file yet, so that it looks for the
# listing's and the default one among the folder's names; the configuration is typed, the
# view form declined. Run on demand: bench/big_folder.sh [rounds]
#
# Goal: the plot from the big folder costs at most 1.3 times what the kernel's listing of
# its names costs more than the plot from the small one:
#   big plot - small plot <= 1.3 x (listing of the big folder - listing of the small one)
# which holds when the plot lists the folder once, for the chooser's screen, and looks for
# every file afterwards among the names listed then (they stand across the key waits while
# nobody changes the folder). The folders lie under $TMPDIR, on the disk; the dumps on
# /dev/shm where it is a tmpfs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rounds=${1:-10}

source "$root/bench/build_bench.sh"
bench_needs big_folder "hyperfine python3" hyperfine python3 cc
build_bench orbiplot orbi_mklisting
cc -O2 -o "$build/bench_list_folder" bench/list_folder.c

work=$(mktemp -d)
dumps=$(bench_work_folder big_folder)
trap 'rm -rf "$work" "$dumps"' EXIT
mkdir -p "$work/small"
"$build/orbi_mklisting" --records 1000 "$work/small/SALES.LST"
cp -r "$work/small" "$work/big"
python3 - "$work/big" << 'PY'
import pathlib, sys
folder = pathlib.Path(sys.argv[1])
for i in range(10000):
    (folder / ("F%05d.TXT" % i)).write_bytes(b"")
PY
printf '%s%s\n' 'a<Enter>n<Enter><F1><Enter>am<Enter>03<Enter>22<Enter>02<Enter>78<Enter>' \
  'N<Enter>Y<Enter>Y<Enter>N<Enter>N<Enter>N<F10>' > "$work/keys"

plot() {
  echo "$build/orbiplot --host headless --drive A=$work/$1 --keys $work/keys \
--dump-dir $dumps --program-dir $build --printer $dumps/printer.prn"
}
for folder in small big; do
  $(plot $folder)
  line=$(sed -n 24p "$dumps/final.txt")
  echo "$folder folder: $line"
  if [[ $line != "X-axis:  1  to  1000 "* || -e $work/$folder/SALES.ORB ]]; then
    echo "big_folder: the plot from the $folder folder did not draw the 1000 points" >&2
    exit 1
  fi
done
# How often a plot reads the big folder's names (opendir opens it without blocking; the
# folder's lock opens it otherwise), once the folder has stood unchanged for a moment: the
# runs above wrote SCREEN.BAS into it, and a listing made within 20 ms of a change of the
# folder is made again after every key wait.
if command -v strace > /dev/null; then
  sleep 0.1
  listings=$(strace -f -e trace=openat $(plot big) 2>&1 | grep -c "\"$work/big\", O_RDONLY|O_NONBLOCK")
  echo "listings of the big folder in a plot: $listings"
fi

python3 bench/alternate.py --rounds "$rounds" --runs 10 --json "$work/times.json" \
  "small=$(plot small)" "big=$(plot big)" \
  "list_small=$build/bench_list_folder $work/small" "list_big=$build/bench_list_folder $work/big"

python3 - "$work/times.json" << 'PY'
import json, sys
results = json.load(open(sys.argv[1]))
def m(name):
    return results[name]["median"]
def round_extra(a, b):
    return [x - y for x, y in zip(results[a]["round_medians"], results[b]["round_medians"])]
plot = m("big") - m("small")
floor = m("list_big") - m("list_small")
rounds = [p / f for p, f in zip(round_extra("big", "small"), round_extra("list_big", "list_small"))]
print()
print(f"the 10,000 names cost the plot {plot * 1000:.2f} ms, the kernel's listing "
      f"{floor * 1000:.2f} ms")
ratio = plot / floor
met = ratio <= 1.3
print(("met     " if met else "MISSED  ") + f"(big - small) / (listing big - listing small) = "
      f"{ratio:.3f} (rounds {min(rounds):.3f}-{max(rounds):.3f}; goal <= 1.3)")
sys.exit(0 if met else 1)
PY

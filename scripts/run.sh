#!/usr/bin/env bash
# Installs what building and running needs where it is missing (not the tests' tools),
# builds the program (release, without the tests), and starts it in this terminal on
# drive A: the user's own copy of the example data drive (orbiplot --examples, which makes
# it on first use and says where), so the repository's own files are never written.
# Answer the drive question with A. Extra arguments are passed on to orbiplot. Each long
# step says what it does, the build shows its progress, and a failed step its error; when
# the program ends, the folder of drive A is said again, below the program's screen.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "run.sh: installing what building orbiplot needs, where it is missing ..."
scripts/deps.sh run

echo "run.sh: building orbiplot in build/ (some minutes the first time) ..."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORBI_TESTS=OFF > "$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build could not be set up (above: what cmake said)" >&2
  exit 1
fi
if ! cmake --build build -j"$(nproc)" --target orbiplot; then
  echo "run.sh: the build failed (above: the compiler's messages)" >&2
  exit 1
fi

status=0
build/orbiplot --examples "$@" || status=$?
# Where the user's copy of the examples lies, as orbiplot --examples finds it.
data_home=${XDG_DATA_HOME:-}
case "$data_home" in
  /*) ;;
  *) data_home="${HOME:-}/.local/share" ;;
esac
drive="$data_home/orbiplot/drive"
if [ -d "$drive" ]; then
  echo "run.sh: your copy of the example drive, drive A, is $drive"
fi
exit "$status"

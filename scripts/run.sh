#!/usr/bin/env bash
# Installs what building and running needs where it is missing (not the tests' tools),
# builds the program (release, without the tests), and starts it in this terminal on
# drive A: a writable copy of the example data drive in the user's data folder, made on
# first use, so the repository's own files are never written. Answer the drive question
# with A. Extra arguments are passed on to orbiplot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORBI_TESTS=OFF > /dev/null
cmake --build build -j"$(nproc)" --target orbiplot > /dev/null

data_home=${XDG_DATA_HOME:-}
case "$data_home" in
  /*) ;;
  *) data_home="$HOME/.local/share" ;;
esac
drive="$data_home/orbiplot/drive"
if [ ! -d "$drive" ]; then
  mkdir -p "$drive"
  for file in examples/*; do
    [ -f "$file" ] || continue
    [ "$(basename "$file")" = "README.md" ] && continue
    cp "$file" "$drive/"
  done
  echo "Made the data drive $drive from the examples."
fi
exec build/orbiplot --drive "A=$drive" "$@"

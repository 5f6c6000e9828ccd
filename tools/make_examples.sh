#!/usr/bin/env bash
# Rebuilds the generated files of the example data drive (examples/): the two databases
# from their descriptions in tools/examples/ and the long monthly sales listing.
# REGIONS.LST and WEEKLY.LST are written by hand. Usage: tools/make_examples.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target orbi_mkdb orbi_mklisting
for description in tools/examples/*.txt; do
  "$build/orbi_mkdb" "$description" examples
done
"$build/orbi_mklisting" --records 120 --page 50 --start-year 1980 examples/MONTHLY.LST

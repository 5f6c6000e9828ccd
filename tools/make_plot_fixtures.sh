#!/usr/bin/env bash
# Rebuilds the saved-plot fixtures of the scenario tests from their descriptions in
# tools/plots/. Usage: tools/make_plot_fixtures.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target orbi_mkplt
# description  file written, in each case folder's drive/ that follows
while read -r description file cases; do
  [[ -z "$description" || "$description" == \#* ]] && continue
  for case in $cases; do
    mkdir -p "tests/scenarios/output/$case/drive"
    "$build/orbi_mkplt" "tools/plots/$description.txt" "tests/scenarios/output/$case/drive/$file"
  done
done <<'TABLE'
blank    BLANK.PLT    print_blank_e print_blank_i print_key_stop print_type_n
corners  CORNERS.PLT  print_corners
sales    SALES.PLT    load_prefix
salary   SALARY.PLT   load_prefix
chart    CHART.PLT    load_one load_not_ready label_loaded_mask print_paperout print_timeout_before print_timeout_during print_label_mode
TABLE

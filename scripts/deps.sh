#!/usr/bin/env bash
# Installs the Debian packages that are missing, for one purpose:
#
#   scripts/deps.sh run [PACKAGE ...]     what building and running the program needs
#   scripts/deps.sh test [PACKAGE ...]    that, and what the tests and the fuzz harnesses need
#   scripts/deps.sh --list run|test       prints the packages of that purpose, one a line
#
# Further packages named after the purpose are installed along with them.
set -euo pipefail

# Building and running: the compiler and CMake; curses for the terminal, zlib for the
# pictures, cairo for the printout's PDF pages; the headers of SDL2 (the window) and chafa
# (the terminal's sixel images), both loaded only when used, and of X11; Boost's
# header-only Beast and Asio for the web host's server.
run_packages=(g++ cmake make pkg-config libncurses-dev zlib1g-dev libcairo2-dev
  libsdl2-dev libchafa-dev libx11-dev libboost-dev)
# The tests: GoogleTest, libpng to read pictures back and nlohmann-json to read the JSON
# dumps (the scenario runner), tmux for the terminal test, groff to check the man page,
# ghostscript to render the PDF pages back, python3 to read the export's CSV and JSON back
# with its own csv and json modules and to look for files that depend on each other; the
# distribution's own clang with its libFuzzer and sanitizer runtimes for the fuzz
# harnesses; the window test runs under Xvfb, typed into with xdotool, screenshots by
# ImageMagick; GNU parallel runs the README's lines that use it.
test_packages=(libgtest-dev libpng-dev nlohmann-json3-dev tmux groff-base ghostscript python3
  clang libclang-rt-dev xvfb xdotool imagemagick parallel)
# The terminal host tested in the terminals people have, under Xvfb (kitty on Mesa's
# software OpenGL; st is Debian's stterm); the web host's page in a real browser, driven
# through its WebDriver.
test_packages+=(xterm mlterm kitty stterm lxterminal libgl1 libgl1-mesa-dri chromium
  chromium-driver)

list=false
if [ "${1:-}" = "--list" ]; then
  list=true
  shift
fi
case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: scripts/deps.sh [--list] run|test [PACKAGE ...]" >&2
    exit 2
    ;;
esac
shift
packages+=("$@")
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where they are missing.
set -euo pipefail
packages=(g++ cmake make pkg-config libgtest-dev libncurses-dev libpng-dev zlib1g-dev tmux)
# Picture files and printouts: cairo writes the PDF pages, ghostscript renders them back in
# the tests, groff checks the man page.
packages+=(libcairo2-dev groff-base ghostscript)
# The fuzz harnesses: clang with libFuzzer and the sanitizers' runtimes.
packages+=(clang libclang-rt-14-dev)
# The window host (SDL2) and the terminal's sixel images (chafa), both loaded only when
# used; the window test runs under Xvfb, typed into with xdotool, screenshots by ImageMagick.
packages+=(libsdl2-dev libchafa-dev libx11-dev xvfb xdotool imagemagick)
# The terminal host tested in the terminals people have, under Xvfb (kitty on Mesa's
# software OpenGL).
packages+=(xterm mlterm kitty lxterminal libgl1 libgl1-mesa-dri)
packages+=("$@")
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

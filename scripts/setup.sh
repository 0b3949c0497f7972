#!/usr/bin/env bash
# Installs every Debian package the game, its tools and its tests need (clang builds the sanitizer
# tree and formats the sources; ccache keeps compiled objects between builds; emscripten builds
# the browser build, dpkg-dev unpacks the Debian sources of its libraries, brotli compresses its
# files, and Debian's chromium with npm's playwright-core runs its tests), then builds Chipmunk
# from Debian's source package without its debug checks (scripts/chipmunk.sh, kept between
# runs). Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache clang clang-format pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev x11-utils
  libchipmunk-dev libpugixml-dev dpkg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpixman-1-dev
  libmp3lame-dev libpng-dev fonts-dejavu-core fonts-dejavu-extra
  librsvg2-dev librsvg2-bin libimagequant-dev pngquant
  libfluidsynth-dev timgm6mb-soundfont
  xvfb xauth imagemagick valgrind
  clang-14 libclang-rt-14-dev
  openjdk-17-jdk-headless
  emscripten python3 chromium brotli
)
# node and npm run emscripten's tools and the browser tests; a machine that has them from
# elsewhere keeps those (Debian's npm would conflict with them).
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

bash "$(dirname "$0")/chipmunk.sh" >/dev/null

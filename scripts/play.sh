#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and its content pack in build/, and starts it.
# Every argument goes to the program, e.g.
#   bash scripts/play.sh --window 1280x720 --mute
#   bash scripts/play.sh --headless --seconds 8 --skip-videos --screenshot map.png
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build >/dev/null
# The program's target brings the content pack with it.
cmake --build build --target tovan tovan_content_pack -j "$(nproc)"
exec ./build/desktop/tovan "$@"

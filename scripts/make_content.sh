#!/usr/bin/env bash
# Builds the placeholder content pack into <build dir>/content/pack (default build/), or another
# content target such as contact_sheet.
#   bash scripts/make_content.sh [build dir] [target]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
target=${2:-tovan_content_pack}
bash scripts/setup.sh
cmake -S . -B "$dir" >/dev/null
cmake --build "$dir" --target "$target" -j "$(nproc)"
echo "$target: done in $dir/content"

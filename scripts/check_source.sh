#!/usr/bin/env bash
# Cheap checks of the tracked sources, run by CI before anything is built (a few seconds):
#   1. includes that point up a layer (CONTRIBUTING.md, "Layers"), that climb out of a folder with
#      "../", or that bring a library the layer must not see (SDL, pugixml, Chipmunk, pixman in
#      the game and the bot; in a host core header; in an engine header outside the SDL backend);
#   2. formatting: every C++ file as the root .clang-format has it.
# Every finding is printed as FILE:LINE: what is wrong. Exit status 1 when there is any.
#   bash scripts/check_source.sh            both checks
#   bash scripts/check_source.sh --includes only the include rules
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
cxx_files() {  # the tracked C++ files below the given folders or files
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -- "$@"
    else
        find "$@" -type f 2>/dev/null
    fi | grep -E '\.(cpp|h|hpp|cc)$'
}

# forbid "what may not be included" FOLDER... : each include of a path matching the extended
# regular expression (a quoted "layer/..." path or an <angled> library header) is a finding.
forbid() {
    local why=$1 pattern=$2
    shift 2
    local files
    files=$(cxx_files "$@")
    [ -z "$files" ] && return
    local hits
    hits=$(echo "$files" | xargs grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*$pattern" |
        awk -v why="$why" '{ split($0, f, ":"); line = $0; sub(/^[^:]*:[^:]*:[[:space:]]*/, "", line)
                             print f[1] ":" f[2] ": " why ": " line }')
    if [ -n "$hits" ]; then
        echo "$hits"
        status=1
    fi
}

# Library headers that only the engine's own sources (and the SDL backend's headers) may include.
libs='<(SDL[^>]*|SDL2/[^>]*|pugixml\.hpp|chipmunk/[^>]*|pixman[^>]*)>'
# The SDL backend's headers (engine/CMakeLists.txt, ENGINE_SDL_BACKEND) may show SDL types.
sdl_backend_headers='^engine/(platform/.*|render/SdlRenderer\.h|render/OffscreenRenderer\.h|audio/SdlAudioEngine\.h)$'

up='an include that points up a layer'
forbid "$up" '"(game|autoplay|host|desktop|content|tests|bench)/' engine
forbid "$up" '"(autoplay|host|desktop|content|tests|bench)/' game
forbid "$up" '"(host|desktop|content|tests|bench)/' autoplay
forbid "$up" '"(desktop|jni|web|content|tests|bench)/' host
forbid "$up" '"(jni|web|content|tests|bench)/' desktop
forbid "$up" '"(desktop|jni|content|tests|bench)/' web
forbid "$up" '"(engine|game|host|desktop|tests|bench)/' content
forbid "$up" '"(game|autoplay|host|desktop|content|bench|tests/(engine|game|autoplay|host|desktop|content))/' tests/support
forbid "$up" '"(game|autoplay|host|desktop|content|bench|tests/(game|autoplay|host|desktop|content))/' tests/engine
forbid "$up" '"(autoplay|host|desktop|content|bench|tests/(autoplay|host|desktop|content|engine))/' tests/game
forbid "$up" '"(host|desktop|content|bench|tests/(host|desktop|content|engine))/' tests/autoplay
forbid "$up" '"(desktop|jni|web|content|bench|tests/(desktop|content|engine))/' tests/host
forbid "$up" '"(engine|game|autoplay|host|desktop|bench|tests/(engine|game|autoplay|host|desktop))/' tests/content
forbid "$up" '"(content|bench|tests/(content|engine))/' tests/desktop
forbid "$up" '"(host|desktop|content|tests/(engine|game|autoplay|host|desktop|content))/' bench
forbid 'an include that climbs out of its folder (name it from the layer: "engine/...")' \
    '"[^"]*\.\./' engine game autoplay host desktop web content tests bench
forbid 'a library header in the game (the engine wraps what the game needs)' "$libs" game
forbid 'a library header in the bot (it sees the game and the engine only)' "$libs" autoplay
host_headers=$(cxx_files host | grep -E '\.h$')
if [ -n "$host_headers" ]; then
    # shellcheck disable=SC2086
    forbid 'a library header in a host core header (every shell includes them; keep it in the .cpp)' \
        "$libs" $host_headers
fi
headers=$(cxx_files engine | grep -E '\.h$' | grep -vE "$sdl_backend_headers")
if [ -n "$headers" ]; then
    # shellcheck disable=SC2086
    forbid 'a library header in a public engine header (keep it in the .cpp)' "$libs" $headers
fi

if [ "${1:-}" != "--includes" ]; then
    if ! command -v clang-format >/dev/null; then
        echo "clang-format is missing (bash scripts/setup.sh installs it)"
        exit 1
    fi
    # clang-format names each difference FILE:LINE:COLUMN; only the first few lines of each.
    if ! cxx_files . | xargs -P "$(nproc)" -n 50 clang-format --dry-run -Werror --ferror-limit=3 2>&1; then
        echo "formatting differs from .clang-format: run clang-format -i on the files above"
        status=1
    fi
fi

[ $status -eq 0 ] && echo "sources: includes and formatting are clean"
exit $status

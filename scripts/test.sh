#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
#   bash scripts/test.sh              normal build in build/
#   bash scripts/test.sh --sanitize   ASan+UBSan build in build-asan/, then TSan on the tests that
#                                     cross threads (tasks, picture decoding, loading, videos,
#                                     software drawing in bands), then the fuzz targets' corpora
#                                     (scripts/fuzz.sh --replay)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=${JOBS:-$(nproc)}  # JOBS: fewer parallel jobs on a shared machine
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

run_suite() {  # dir, sanitizer, ctest filter
    local dir=$1 san=$2 filter=${3:-}
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVAN_WERROR=$werror \
        -DTOVAN_SANITIZE="$san" -DTOVAN_BENCH=$([ -z "$san" ] && echo ON || echo OFF) >/dev/null
    cmake --build "$dir" -j "$jobs"
    local args=(--test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300)
    [ -n "$filter" ] && args+=(-R "$filter")
    ctest "${args[@]}"
}

if [ "${1:-}" = "--sanitize" ]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_suite build-asan address
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    run_suite build-tsan thread 'Thread|TextureCache|LoadScene|VideoPlayer|SoftwareRenderer|RendererChoice'
    # Every fuzz target over its checked-in corpus (clang, ASan+UBSan; seconds, not a campaign).
    bash scripts/fuzz.sh --replay
else
    run_suite build ""
fi

#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
#   bash scripts/test.sh              gcc build in build/: every test (and the benchmarks built);
#                                     then, where chromium is installed, the browser build,
#                                     pixman's own tests of its SIMD build under node, and the
#                                     page's tests in chromium (web/tests/)
#   bash scripts/test.sh --sanitize   clang ASan+UBSan build in build-asan/: every test; then a
#                                     gcc ThreadSanitizer build in build-tsan/: the tests labelled
#                                     "threads" (tasks, picture decoding, loading, videos,
#                                     software drawing in bands); then the fuzz
#                                     targets (built in build-asan/) over their corpora
# JOBS=N sets the parallel jobs (default: every core); CI=true makes warnings errors. ccache is
# used when present; the sanitizer trees take the content pack that build/ generates.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=${JOBS:-$(nproc)}  # JOBS: fewer parallel jobs on a shared machine
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

configure() {  # dir, cmake options...
    local dir=$1
    shift
    local generator=()
    # A new tree uses Ninja when it is there; an existing tree keeps the generator it has.
    if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
    cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTOVAN_WERROR=$werror "$@" >/dev/null
}

run_tests() {  # dir, ctest options...
    local dir=$1
    shift
    # Most tests wait on picture decoding: a few more at once than there are cores keeps them busy.
    ctest --test-dir "$dir" --output-on-failure -j "$((jobs * 3 / 2 + 1))" --timeout 300 "$@"
}

if [ "${1:-}" = "--sanitize" ]; then
    # One content pack for every tree: build/'s (made here if it is missing or stale).
    configure build
    cmake --build build -j "$jobs" --target tovan_content_pack
    pack=$PWD/build/content/pack

    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    configure build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTOVAN_SANITIZE=address -DTOVAN_BENCH=OFF -DTOVAN_SHARED_PACK="$pack"
    cmake --build build-asan -j "$jobs"
    run_tests build-asan

    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    configure build-tsan -DTOVAN_SANITIZE=thread -DTOVAN_BENCH=OFF -DTOVAN_SHARED_PACK="$pack"
    # Only the test programs that hold tests labelled "threads", and only their files with them.
    cmake --build build-tsan -j "$jobs" --target tovan_thread_tests
    run_tests build-tsan -L threads
    # Every fuzz target over its checked-in corpus (seconds, not a campaign), as build-asan built
    # them with clang, ASan and UBSan.
    bash scripts/fuzz.sh --replay build-asan
else
    configure build -DTOVAN_BENCH=ON
    cmake --build build -j "$jobs"
    run_tests build
    # The game in a real browser, whenever Debian's chromium is installed (CI installs it): the
    # browser build (web.sh), then the page's tests through npm's playwright-core.
    if [ -x /usr/bin/chromium ]; then
        bash scripts/web.sh --build-only
        JOBS=$jobs bash scripts/web_pixman_tests.sh
        (cd web/tests && npm ci --no-audit --no-fund --loglevel=error &&
            node --test --test-concurrency=1)
    fi
fi

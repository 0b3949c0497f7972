#!/usr/bin/env bash
# Runs pixman's own test programs, as scripts/web_libs.sh built them with WebAssembly SIMD, under
# node: each draws thousands of random compositions through the SIMD paths and compares a
# checksum of the results with the one the plain C code gives, so a SIMD path that draws wrong
# fails here.
#   bash scripts/web_pixman_tests.sh [LIBS]   LIBS: the prefix web_libs.sh printed (default
#                                             build-web/libs, the link the web build keeps)
# JOBS=N runs N at once (default: every core). A program that finds its test cannot run here
# (exit 77, as automake has it) is reported as skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-web/libs}/simd/tests
jobs=${JOBS:-$(nproc)}
[ -f "$dir/list" ] || { echo "pixman tests: none in $dir (run scripts/web_libs.sh)" >&2; exit 1; }
# node's fetch takes the loader's file name for an address; emscripten's loader reads the file.
export NODE_OPTIONS=--no-experimental-fetch
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run_one() {  # test name: its log in $out, its outcome and time on stdout
    local t=$1 start=$SECONDS rc=0
    timeout 600 node "$dir/$t.js" >"$out/$t.log" 2>&1 || rc=$?
    local took=$((SECONDS - start))
    case $rc in
    0) echo "pass $t ${took}s" ;;
    77) echo "skip $t" ;;
    *) echo "FAIL $t (exit $rc, ${took}s)"; tail -n 20 "$out/$t.log" | sed 's/^/    /' ;;
    esac
}
export -f run_one
export dir out

start=$SECONDS
results=$(xargs -P "$jobs" -I{} bash -c 'run_one {}' <"$dir/list")
echo "$results" | sort
passed=$(grep -c '^pass' <<<"$results" || true)
skipped=$(grep -c '^skip' <<<"$results" || true)
failed=$(grep -c '^FAIL' <<<"$results" || true)
echo "pixman tests: $passed passed, $skipped skipped, $failed failed ($((SECONDS - start)) s)"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]

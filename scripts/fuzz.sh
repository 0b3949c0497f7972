#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang 14 with ASan and UBSan, in build-fuzz/) and runs them.
#   bash scripts/fuzz.sh [SECONDS]   fuzzes every target for SECONDS (default 60), JOBS at a time
#                                    (default 4), and prints executions, crashes and new corpus
#                                    entries per target. New inputs go to build-fuzz/corpus/TARGET;
#                                    a crashing input is kept in build-fuzz/crashes/TARGET.
#                                    RUNS=N stops each target after N executions if that is sooner.
#   bash scripts/fuzz.sh --replay [TREE]
#                                    runs every target once over its checked-in corpus
#                                    (fuzz/corpus/TARGET): a crash once found and added there
#                                    stays found. With TREE, the targets that build tree already
#                                    built (the clang ASan tree has them: the sanitizer run
#                                    replays them from build-asan) instead of build-fuzz/.
# A crash is fixed in the code and its input copied into fuzz/corpus/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=fuzz
seconds=60
tree=""
case "${1:-}" in
    --replay)
        mode=replay
        tree=${2:-}
        ;;
    "") ;;
    *[!0-9]* | 0)
        echo "usage: bash scripts/fuzz.sh [SECONDS] | --replay [TREE]" >&2
        exit 2
        ;;
    *) seconds=$1 ;;
esac
jobs=${JOBS:-4}
targets=(frame_list store touch_script manifest recording png_header settings key_bindings
    gamepad_mappings)

bash scripts/setup.sh
if [ -z "$tree" ]; then
    tree=build-fuzz
    werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTOVAN_WERROR=$werror -DTOVAN_SANITIZE=address -DTOVAN_FUZZ=ON >/dev/null
    cmake --build build-fuzz -j "$jobs" --target fuzz_targets
fi

# Scratch files of the targets (the store syncs every write) go to memory when it can.
work=$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/tovan-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
root=$PWD
bin=$root/$tree/fuzz

if [ "$mode" = replay ]; then
    failed=0
    for t in "${targets[@]}"; do
        seeds=("$root/fuzz/corpus/$t"/*)
        if (cd "$work" && "$bin/fuzz_$t" "${seeds[@]}") >"$work/$t.log" 2>&1; then
            echo "fuzz replay $t: ${#seeds[@]} inputs, no crash"
        else
            echo "fuzz replay $t: FAILED"
            cat "$work/$t.log"
            failed=1
        fi
    done
    exit $failed
fi

run_target() {  # target: fuzzes it for $seconds, then writes its figures to $work/TARGET.result
    local t=$1
    local corpus=$root/build-fuzz/corpus/$t crashes=$root/build-fuzz/crashes/$t
    mkdir -p "$corpus" "$crashes" "$work/$t"
    local before status=0
    before=$(find "$corpus" -type f | wc -l)
    # The working directory is empty, so names the inputs give lead to no real file.
    (cd "$work/$t" && "$bin/fuzz_$t" -max_total_time="$seconds" -runs="${RUNS:--1}" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$root/fuzz/corpus/$t") \
        >"$work/$t.log" 2>&1 || status=$?
    local runs added crashed
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -1)
    added=$(($(find "$corpus" -type f | wc -l) - before))
    crashed=$([ "$status" -eq 0 ] && echo 0 || echo 1)
    echo "$t ${runs:-?} $crashed $added $status" >"$work/$t.result"
}

echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, $jobs at a time"
for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run_target "$t" &
done
wait

failed=0
printf '%-14s %14s %8s %12s\n' target executions crashes "new entries"
for t in "${targets[@]}"; do
    read -r name runs crashed added status <"$work/$t.result"
    printf '%-14s %14s %8s %12s\n' "$name" "$runs" "$crashed" "$added"
    if [ "$status" -ne 0 ]; then
        failed=1
        echo "--- $t stopped (exit $status); its log ends:"
        tail -40 "$work/$t.log"
        ls "build-fuzz/crashes/$t"
    fi
done
exit $failed

#!/usr/bin/env bash
# Instructions of every frame of each screen the bot plays (the map, the runner stages, the boss
# stages), counted by callgrind one frame at a time over every thread: the worst frame, the 99th
# percentile and the mean, with the game's allocations per frame (the bot's own set aside).
#   bench/frame_costs.sh BUILD [CODES...]   (default: every code runner_bench draws)
# WARM (600) frames are played first, then FRAMES (900) are counted, up to the frame the bot
# leaves the screen in (a stage won: what follows is the next screen's); CPUS (0,1) is where each
# run is pinned and PARALLEL (2) how many run at once.
set -euo pipefail
build=${1:?usage: frame_costs.sh BUILD [CODES...]}
shift
bench=$build/bench/runner_bench
codes=("$@")
[ ${#codes[@]} -eq 0 ] && mapfile -t codes < <("$bench" --drawn-codes)
warm=${WARM:-600} frames=${FRAMES:-900} cpus=${CPUS:-0,1} parallel=${PARALLEL:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # code -> one line of the table
    local code=$1 out=$work/$1
    taskset -c "$cpus" valgrind --tool=callgrind --instr-atstart=no --combine-dumps=yes \
        --dump-line=no --callgrind-out-file="$out.cg" \
        "$bench" --frame-costs "$code" "$warm" "$frames" >"$out.txt" 2>"$out.err"
    # Each frame's dump is a part of its own with its totals (the dump at the program's end is
    # not a frame).
    awk '/^desc: Trigger:/ {frame = /Client Request/} /^totals:/ && frame {print $2}' "$out.cg" |
        sort -n >"$out.frames"
    local allocs
    allocs=$(sed -n 's/.*allocations per frame \([0-9.]*\) (worst \([0-9]*\).*/\1 \2/p' "$out.txt")
    awk -v code="$code" -v allocs="$allocs" '
        { v[NR] = $1; sum += $1 }
        END {
            if (NR == 0) { printf "code %s: no frames counted\n", code; exit 1 }
            p = int(NR * 0.99 + 0.5); if (p < 1) p = 1; if (p > NR) p = NR
            split(allocs, a, " ")
            printf "code %-3s %6d frames  worst %7.2f M  p99 %7.2f M  mean %7.2f M  allocs/frame %s (worst %s)\n",
                code, NR, v[NR] / 1e6, v[p] / 1e6, sum / NR / 1e6, a[1], a[2]
        }' "$work/$code.frames"
}

running=0
for code in "${codes[@]}"; do
    measure "$code" >"$work/$code.line" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait
for code in "${codes[@]}"; do
    cat "$work/$code.line" 2>/dev/null || echo "code $code: failed ($(tail -1 "$work/$code.err"))"
done

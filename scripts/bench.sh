#!/usr/bin/env bash
# Runs every benchmark (Google Benchmark wall times; the media benchmark's OpenGL cases under Xvfb
# when there is no display) and counts instructions per frame with callgrind (two frame counts
# subtracted, so set-up cost drops out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVAN_BENCH=ON >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target core_bench core_frames media_bench media_frames \
    runner_bench physics_bench raster_bench campaign_bench tovan_content_pack tovan

display=()
[ -z "${DISPLAY:-}" ] && display=(xvfb-run -a -s '-screen 0 1920x1080x24')

./build/bench/core_bench --benchmark_min_time=1
"${display[@]}" ./build/bench/media_bench
taskset -c 0 ./build/bench/raster_bench
./build/bench/runner_bench
./build/bench/runner_bench --sprites
./build/bench/runner_bench --full-sprites
./build/bench/physics_bench
./build/bench/physics_bench --tunnel
# The whole game played by the bot, on the two cores CI has.
taskset -c 0,1 ./build/bench/campaign_bench
# Start-up to the world map's first frame, headless, on two cores.
python3 bench/startup.py --build build
# Frame times of the map and every stage in a window under Xvfb (no GPU) and headless with
# every frame drawn, on two cores.
python3 bench/window_frames.py --build build --cpus 0,1
# The browser build in Debian's chromium as a phone, on two cores: frame rates, frame work and
# heap per screen, and cold loads to the first map frame.
if [ -x /usr/bin/chromium ]; then
    bash scripts/web.sh --build-only
    (cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
    node bench/web_frames.mjs --cpus 0,1
fi

count() {  # [valgrind options] program args... -> instructions
    local out options=()
    out=$(mktemp)
    while [ "${1#--}" != "$1" ]; do options+=("$1"); shift; done
    valgrind --tool=callgrind "${options[@]}" --callgrind-out-file="$out" "$@" >/dev/null 2>&1
    callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
    rm -f "$out"
}
for mode in actions actions-forever visit visit-dirty visit-quads; do
    a=$(count ./build/bench/core_frames "$mode" 20)
    b=$(count ./build/bench/core_frames "$mode" 60)
    echo "$mode: $(( (b - a) / 40 )) instructions per frame, $(( (b - a) / 40 / 10000 )) per node or action (10,000)"
done
for world in 1 2 3 4 5; do
    for kind in ticks full-ticks; do
        a=$(count ./build/bench/runner_bench "--$kind" "$world" 600)
        b=$(count ./build/bench/runner_bench "--$kind" "$world" 3000)
        echo "world $world, $kind: $(( (b - a) / 2400 )) instructions per gameTimer tick"
    done
done
# Whole drawn frames (update and software drawing at 1363x768) of the map, the played runner
# stages and the boss stages: 60 frames counted after 30, every thread (one band per core the
# run may use).
for code in $(./build/bench/runner_bench --drawn-codes); do
    n=$(count --instr-atstart=no ./build/bench/runner_bench --counted-frames "$code" 30 60)
    echo "code $code, drawn frame: $(( n / 60 )) instructions per frame"
done
bash bench/media_callgrind.sh build
# Every frame of each screen the bot plays, counted alone: the worst, the 99th percentile, the mean
# and the allocations per frame.
bash bench/frame_costs.sh build

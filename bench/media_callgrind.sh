#!/usr/bin/env bash
# Instructions per frame of the media scenes, counted by callgrind with two frame counts
# subtracted (set-up drops out): sprites through the scene graph against the same quads handed
# raw to SDL, on the software renderer and on OpenGL (under Xvfb when there is no display).
#   bench/media_callgrind.sh [build dir]
set -euo pipefail
build=${1:-build}
frames=$build/bench/media_frames
lo=2 hi=6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # renderer path count shape frames
    local out=$work/$1.$2.$3.$4.$5
    local cmd=(valgrind --tool=callgrind --callgrind-out-file="$out" "$frames" sprites "$1" "$2" "$3" "$4" "$5")
    if [ "$1" = opengl ] && [ -z "${DISPLAY:-}" ]; then
        cmd=(xvfb-run -a -s '-screen 0 1920x1080x24' "${cmd[@]}")
    fi
    "${cmd[@]}" >/dev/null 2>&1
}
export -f run
export frames work

jobs=()
for r in software opengl; do
    for n in 1000 5000 20000; do
        for s in upright turned; do
            # Raw SDL geometry is the baseline of the OpenGL path only.
            for p in engine $([ "$r" = opengl ] && echo raw); do
                for f in $lo $hi; do jobs+=("$r $p $n $s $f"); done
            done
        done
    done
done
printf '%s\n' "${jobs[@]}" | xargs -P "$(nproc)" -L 1 bash -c 'run $0 $1 $2 $3 $4'

total() { callgrind_annotate "$work/$1" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'; }
perframe() { echo $(( ($(total "$1.$hi") - $(total "$1.$lo")) / (hi - lo) )); }
printf '%-9s %6s %-8s %14s %14s %7s %12s\n' renderer sprites shape engine/frame raw/frame ratio "own/sprite"
for r in software opengl; do
    for n in 1000 5000 20000; do
        for s in upright turned; do
            e=$(perframe "$r.engine.$n.$s")
            if [ "$r" = opengl ]; then
                w=$(perframe "$r.raw.$n.$s")
                printf '%-9s %6d %-8s %14d %14d %7s %12d\n' "$r" "$n" "$s" "$e" "$w" \
                    "$(awk -v e="$e" -v w="$w" 'BEGIN { printf "%.3f", e / w }')" $(( (e - w) / n ))
            else
                printf '%-9s %6d %-8s %14d %14s %7s %12d\n' "$r" "$n" "$s" "$e" - - $(( e / n ))
            fi
        done
    done
done

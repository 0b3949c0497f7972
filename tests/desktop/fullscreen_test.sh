#!/usr/bin/env bash
# Fullscreen on an X server without a window manager (a kiosk, a bare X session): nobody answers
# the window's request, so the window covers the screen itself. The program is started with
# --fullscreen on a 1600x900 screen of an X server of this test's own, and the window is seen
# to cover it at its corner; once it has ended, its settings keep a window size, not the screen's.
#   bash fullscreen_test.sh PROGRAM CONTENT_PACK
set -euo pipefail
program=$1
content=$2
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null ||
    { echo "no Xvfb or xwininfo (scripts/setup.sh installs them): skipped"; exit 77; }

tmp=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# The X server picks a free display and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do
    [ -s "$tmp/display" ] && break
    kill -0 "${pids[0]}" 2>/dev/null || { cat "$tmp/xvfb.log"; exit 1; }
    read -r -t 0.05 <> <(:) || true
done
[ -s "$tmp/display" ] || { echo "the X server did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$tmp/display")"

# The run's seconds are wall time in a window: long enough for a loaded machine to open it, and
# ended early, as a player closing it would (SDL takes SIGTERM as a quit), once it is seen.
SDL_AUDIODRIVER=dummy "$program" --content "$content" --skip-videos --mute --fullscreen \
    --seconds 120 --config "$tmp/config" --data "$tmp/data" >"$tmp/run.log" 2>&1 &
game=$!
pids+=($game)
geometry=""
for _ in $(seq 1200); do
    geometry=$(xwininfo -root -tree 2>/dev/null | awk '/"Tovan"/ { print $(NF-1); exit }')
    [ "$geometry" = "1600x900+0+0" ] && break
    kill -0 "$game" 2>/dev/null || break
    read -r -t 0.05 <> <(:) || true
done
kill -TERM "$game" 2>/dev/null || true
status=0
wait "$game" || status=$?
if [ "$geometry" != "1600x900+0+0" ]; then
    echo "the fullscreen window is at '$geometry', not over the 1600x900 screen"
    cat "$tmp/run.log"
    exit 1
fi
[ "$status" -eq 0 ] || { echo "the program ended with $status"; cat "$tmp/run.log"; exit 1; }
grep -q "no window manager" "$tmp/run.log" || { echo "the log does not say why"; exit 1; }
settings=$(cat "$tmp/config/settings.ini")
grep -q "^fullscreen = yes$" <<<"$settings" || { echo "$settings"; exit 1; }
if grep -q "^window = 1600x900$" <<<"$settings"; then
    echo "the screen's size was kept as the window's:"
    echo "$settings"
    exit 1
fi
echo "the fullscreen window covers the 1600x900 screen"

#!/usr/bin/env bash
# The Java host started the way a player starts it: the JVM runs the activity class, which loads
# the game's library and runs the game in a window (SDL's dummy driver: no display needed) with
# the Java classes behind its host calls; then a bad flag, which must come back as the desktop
# program's usage status.
#   java_host_test.sh JAVA LIBRARY_DIR HOST_JAR CONTENT_DIR
set -uo pipefail
java=$1 library_dir=$2 jar=$3 content=$4

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() {
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$java" -Dtovan.videoMillis=50 \
        -Djava.library.path="$library_dir" -cp "$jar" com.tovan.game.GameActivity "$@" \
        --content "$content" --data "$dir/data" --config "$dir/config" >"$dir/out.txt" 2>&1
}
fail() {
    echo "FAILED: $1"
    cat "$dir/out.txt"
    exit 1
}

run --seconds 3 --mute --strict --screenshot "$dir/shot.png"
status=$?
[ $status -eq 0 ] || fail "the game ended with status $status"
for line in "main: loaded by a Java VM" "main: tovan_native_init" \
    "Host (Java): GameActivity.playVideo(1)" \
    "Host (Java): VideoPlayer: video 1 over on tovan-video-player"; do
    grep -qF "$line" "$dir/out.txt" || fail "no line \"$line\""
done
[ -s "$dir/shot.png" ] || fail "no screenshot"

run --window 12x
status=$?
[ $status -eq 2 ] || fail "a bad --window gave status $status, not 2"
grep -qF -- "--window" "$dir/out.txt" || fail "the bad flag was not named"
echo "java_host_test: ok"

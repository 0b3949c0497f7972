#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and its content pack in build/, and starts it.
# Every argument goes to the program, e.g.
#   bash scripts/play.sh --window 1280x720 --mute
#   bash scripts/play.sh --headless --seconds 8 --skip-videos --screenshot map.png
# With --java first, the game starts from the Java host instead: a JVM runs its activity class,
# which loads the game's JNI library; the same window and loop, with the Java classes answering
# the game's host calls and videos (JAVA_TOOL_OPTIONS=-Dtovan.videoMillis=N sets their length):
#   bash scripts/play.sh --java --window 1280x720
set -euo pipefail
cd "$(dirname "$0")/.."

java_host=false
if [ "${1:-}" = "--java" ]; then
    java_host=true
    shift
fi

bash scripts/setup.sh
cmake -S . -B build >/dev/null
if $java_host; then
    cmake --build build --target tovan_jni tovan_java tovan_content_pack -j "$(nproc)"
    java=java
    [ -n "${JAVA_HOME:-}" ] && java="$JAVA_HOME/bin/java"
    # The game's frames run on the JVM's main thread: as much stack as a program's own main
    # thread gets.
    exec "$java" -Xss8m -Djava.library.path=build/jni \
        -cp build/jni/tovan-host.jar com.tovan.game.GameActivity "$@"
fi
# The program's target brings the content pack with it.
cmake --build build --target tovan tovan_content_pack -j "$(nproc)"
exec ./build/desktop/tovan "$@"

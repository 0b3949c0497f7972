// The host's activity: starts the game's native side and runs it (the same window and frame
// loop as the desktop program, with this host behind the game's host calls), and takes the
// game's video requests.
//   java -Djava.library.path=DIR -cp tovan-host.jar com.tovan.game.GameActivity [options]
// takes the desktop program's options (--help lists them).
package com.tovan.game;

public final class GameActivity {
    static {
        System.loadLibrary("tovan_jni");
    }

    private GameActivity() {}

    /** The game's one video request. */
    public static void playVideo(int video) {
        HostLog.call("GameActivity", "playVideo", video);
        VideoPlayer.playVideo(video);
    }

    /** The game's native entry: makes its application object. */
    static native void nativeInit();

    /** Runs the game until its window closes (or a headless run ends); the exit status. */
    static native int nativeRun(String[] args);

    public static void main(String[] args) throws InterruptedException {
        nativeInit();
        int status = nativeRun(args);
        VideoPlayer.shutdown();
        System.exit(status);
    }
}

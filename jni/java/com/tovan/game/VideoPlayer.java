// The host's video player. It has no films to show: a video "plays" for a short while
// (-Dtovan.videoMillis, 1500 by default) and then its end is reported to the game through the
// native method onOver, from the player's own thread.
package com.tovan.game;

import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;

public final class VideoPlayer {
    static {
        System.loadLibrary("tovan_jni");
    }

    static final String THREAD_NAME = "tovan-video-player";
    private static final long PLAY_MILLIS = Long.getLong("tovan.videoMillis", 1500L);
    private static final ScheduledExecutorService player =
            Executors.newSingleThreadScheduledExecutor(task -> {
                Thread thread = new Thread(task, THREAD_NAME);
                thread.setDaemon(true);
                return thread;
            });
    private static final AtomicInteger playing = new AtomicInteger();

    private VideoPlayer() {}

    /** The end of a video, into the game. */
    static native void onOver();

    static void playVideo(int video) {
        playing.incrementAndGet();
        player.schedule(() -> {
            HostLog.add("VideoPlayer: video " + video + " over on "
                    + Thread.currentThread().getName());
            onOver();
            playing.decrementAndGet();
        }, PLAY_MILLIS, TimeUnit.MILLISECONDS);
    }

    /** Videos asked for whose end has not been reported yet. */
    public static int playing() {
        return playing.get();
    }

    /** Drops videos not over yet and waits for an end being reported now, so none reaches a
     *  game that has stopped. */
    static void shutdown() throws InterruptedException {
        player.shutdownNow();
        player.awaitTermination(5, TimeUnit.SECONDS);
    }
}

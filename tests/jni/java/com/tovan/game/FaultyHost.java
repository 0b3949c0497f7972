// Host methods that misbehave, for the bridge's tests.
package com.tovan.game;

public final class FaultyHost {
    private FaultyHost() {}

    public static void fail(int code) {
        throw new IllegalStateException("host failure " + code);
    }

    public void notStatic() {}
}

// What the game asked of the host, in the order it came: each entry is printed and kept until
// read, so whoever embeds the host can check what arrived.
package com.tovan.game;

import java.util.ArrayList;
import java.util.List;

public final class HostLog {
    private static final List<String> entries = new ArrayList<>();

    private HostLog() {}

    /** Records "Class.method(arguments)", texts in double quotes. */
    static void call(String className, String method, Object... args) {
        StringBuilder entry = new StringBuilder(className).append('.').append(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) entry.append(", ");
            if (args[i] instanceof String) {
                entry.append('"').append(args[i]).append('"');
            } else {
                entry.append(args[i]);
            }
        }
        add(entry.append(')').toString());
    }

    static synchronized void add(String entry) {
        entries.add(entry);
        System.out.println("Host (Java): " + entry);
        System.out.flush();
    }

    /** The entries recorded since the last call, oldest first. */
    public static synchronized String[] take() {
        String[] taken = entries.toArray(new String[0]);
        entries.clear();
        return taken;
    }
}

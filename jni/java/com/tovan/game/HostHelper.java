// The host's helper class: game services, adverts, sharing, mail and the web site, reached by
// the game as static methods. This host has none of those services and logs what it is asked.
package com.tovan.game;

public final class HostHelper {
    private static final String NAME = "HostHelper";

    private HostHelper() {}

    public static void gameServicesSignIn() {
        HostLog.call(NAME, "gameServicesSignIn");
    }

    public static void showLeaderboards() {
        HostLog.call(NAME, "showLeaderboards");
    }

    public static void showAchievements() {
        HostLog.call(NAME, "showAchievements");
    }

    public static void updateTopScoreLeaderboard(int score) {
        HostLog.call(NAME, "updateTopScoreLeaderboard", score);
    }

    public static void updateTopLevelLeaderboard(int level) {
        HostLog.call(NAME, "updateTopLevelLeaderboard", level);
    }

    public static void updateAchievement(int achievement, int progress) {
        HostLog.call(NAME, "updateAchievement", achievement, progress);
    }

    public static void showChartBoostMoreApp() {
        HostLog.call(NAME, "showChartBoostMoreApp");
    }

    public static void showFullAddMob() {
        HostLog.call(NAME, "showFullAddMob");
    }

    public static void showAddMob() {
        HostLog.call(NAME, "showAddMob");
    }

    public static void showRevMob() {
        HostLog.call(NAME, "showRevMob");
    }

    public static void hideAddMob() {
        HostLog.call(NAME, "hideAddMob");
    }

    public static void showCB() {
        HostLog.call(NAME, "showCB");
    }

    public static void showFacebook() {
        HostLog.call(NAME, "showFacebook");
    }

    public static void showTwitter() {
        HostLog.call(NAME, "showTwitter");
    }

    public static void sendEmail(String text) {
        HostLog.call(NAME, "sendEmail", text);
    }

    public static void showSite() {
        HostLog.call(NAME, "showSite");
    }
}

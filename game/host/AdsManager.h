// The host's services (game services, adverts, sharing, mail, site, videos) as static calls of
// host class methods through the native-interface seam. A method the host lacks is skipped.
#pragma once

class AdsManager {
  public:
    static void gameServicesSignIn();
    static void showLeaderboards();
    static void showAchievements();
    static void updateTopScoreLeaderboard(int score);
    static void updateTopLevelLeaderboard(int level);
    static void updateAchievement(int a, int b);
    static void moreGames();
    static void showFullAddMob();
    static void showAddMob();
    static void showRevMob();
    static void hideAddMob();
    static void showCB();
    static void postFB();
    static void postTW();
    // text is UTF-8; null is sent as an empty text.
    static void sendEmail(const char* text);
    static void showSite();
    // Of the host activity class; the game asks for videos through WrapperClass. False when
    // the host has no video player, which then never reports an end.
    static bool playVideo(int n);
};

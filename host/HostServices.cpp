// The host methods every shell without the phone's services provides.
#include "host/HostServices.h"

#include <variant>

#include "engine/core/Log.h"
#include "host/Videos.h"

namespace host {

// Connects each method the game may call on its host to a handler that logs the call and remembers
// it. One constant table drives everything: makeRegistry walks it and registers a closure per row,
// and each closure goes through record when the game calls it. Only playVideo does more, passing
// its number on to the video player.
const std::vector<HostServices::Method>& HostServices::methods() {
    using host::kActivityClass;
    using host::kHelperClass;
    static const std::vector<Method> table = {
        {kHelperClass, "gameServicesSignIn", "()V", "no game services here; nothing to sign in"},
        {kHelperClass, "showLeaderboards", "()V", "would show the leaderboards"},
        {kHelperClass, "showAchievements", "()V", "would show the achievements"},
        {kHelperClass, "updateTopScoreLeaderboard", "(I)V", "would post the top score"},
        {kHelperClass, "updateTopLevelLeaderboard", "(I)V", "would post the top level"},
        {kHelperClass, "updateAchievement", "(II)V", "would update an achievement"},
        {kHelperClass, "showChartBoostMoreApp", "()V", "would show more games"},
        {kHelperClass, "showFullAddMob", "()V", "would show a full-screen advert"},
        {kHelperClass, "showAddMob", "()V", "would show a banner advert"},
        {kHelperClass, "showRevMob", "()V", "would show an advert"},
        {kHelperClass, "hideAddMob", "()V", "would hide the banner advert"},
        {kHelperClass, "showCB", "()V", "would show an interstitial advert"},
        {kHelperClass, "showFacebook", "()V", "would share on a social network"},
        {kHelperClass, "showTwitter", "()V", "would share on a social network"},
        {kHelperClass, "sendEmail", "(Ljava/lang/String;)V", "would open a mail"},
        {kHelperClass, "showSite", "()V", "would open the game's web site"},
        {kActivityClass, "playVideo", "(I)V", "shows the video's title card"},
    };
    return table;
}

namespace {
// Joins the arguments for the log, with strings in double quotes: the integers 3 and 100 give "3,
// 100". An argument that is not an int must hold a string, or std::get throws.
std::string describeArgs(const std::vector<host::HostArg>& args) {
    std::string text;
    for (const auto& a : args) {
        if (!text.empty()) text += ", ";
        if (const int* i = std::get_if<int>(&a))
            text += std::to_string(*i);
        else
            text += '"' + std::get<std::string>(a) + '"';
    }
    return text;
}
}  // namespace

// The line is stored first and logged from the stored copy, so the log and calls() show the same
// text.
void HostServices::record(const Method& method, const std::vector<host::HostArg>& args) {
    calls_.push_back(std::string(method.name) + "(" + describeArgs(args) + ")");
    engine::log("Host: %s: %s", calls_.back().c_str(), method.action);
}

std::unique_ptr<host::HostMethodRegistry> HostServices::makeRegistry(Videos* videos) {
    auto registry = std::make_unique<host::HostMethodRegistry>();
    for (const Method& m : methods()) {
        // Compared as std::string because == on two C strings would compare their addresses.
        const bool isVideo = std::string(m.name) == "playVideo";
        registry->add(m.classPath, m.name, m.signature,
                      [this, m, isVideo, videos](const std::vector<host::HostArg>& args) {
                          record(m, args);
                          // With a null player, playVideo is only recorded, like the other
                          // methods.
                          if (!isVideo || !videos) return;
                          // A missing first argument, or one that is not an int, leaves n null and
                          // plays number 0.
                          const int* n = args.empty() ? nullptr : std::get_if<int>(&args[0]);
                          // A call without its number still gets an end, or the game would
                          // wait for ever.
                          videos->play(n ? *n : 0);
                      });
    }
    return registry;
}

}  // namespace host

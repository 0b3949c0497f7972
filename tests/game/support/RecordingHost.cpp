// The recording host.
#include "tests/game/support/RecordingHost.h"

#include <algorithm>

namespace game_testing {

// Stands in for the Java host by turning a table of method descriptions into registered handlers
// that log their calls. The constructor walks this table and adds one handler per method not left
// out; each handler appends to calls_, which videoRequests() later filters. The table is built
// once and shared by all recorders.
const std::vector<HostMethod>& RecordingHost::hostMethods() {
    static const std::vector<HostMethod> kMethods = {
        {host::kHelperClass, "gameServicesSignIn", "()V"},
        {host::kHelperClass, "showLeaderboards", "()V"},
        {host::kHelperClass, "showAchievements", "()V"},
        {host::kHelperClass, "updateTopScoreLeaderboard", "(I)V"},
        {host::kHelperClass, "updateTopLevelLeaderboard", "(I)V"},
        {host::kHelperClass, "updateAchievement", "(II)V"},
        {host::kHelperClass, "showChartBoostMoreApp", "()V"},
        {host::kHelperClass, "showFullAddMob", "()V"},
        {host::kHelperClass, "showAddMob", "()V"},
        {host::kHelperClass, "showRevMob", "()V"},
        {host::kHelperClass, "hideAddMob", "()V"},
        {host::kHelperClass, "showCB", "()V"},
        {host::kHelperClass, "showFacebook", "()V"},
        {host::kHelperClass, "showTwitter", "()V"},
        {host::kHelperClass, "sendEmail", "(Ljava/lang/String;)V"},
        {host::kHelperClass, "showSite", "()V"},
        {host::kActivityClass, "playVideo", "(I)V"},
    };
    return kMethods;
}

RecordingHost::RecordingHost(const std::vector<std::string>& missing) {
    for (const HostMethod& m : hostMethods()) {
        // Matched by method name alone, whatever the class; a name not in the table has no effect.
        if (std::find(missing.begin(), missing.end(), m.name) != missing.end()) continue;
        HostCall call{m.classPath, m.name, m.signature, {}};
        // Each handler holds its own copy of the call with empty arguments, filled in after the
        // push. It also captures this, so the recorder must outlive its handlers and stay at the
        // same address.
        add(m.classPath, m.name, m.signature, [this, call](const std::vector<host::HostArg>& args) {
            calls_.push_back(call);
            calls_.back().args = args;
        });
    }
}

std::vector<int> RecordingHost::videoRequests() const {
    std::vector<int> videos;
    // The argument's count and type are checked before std::get, which would throw on another
    // type. Calls playVideo(1), showSite(), playVideo(2) give {1, 2}.
    for (const HostCall& c : calls_)
        if (c.name == "playVideo" && c.args.size() == 1 && std::holds_alternative<int>(c.args[0]))
            videos.push_back(std::get<int>(c.args[0]));
    return videos;
}

}  // namespace game_testing

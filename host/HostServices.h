// The host methods the game reaches through its native-interface seam: the helper class's
// adverts, leaderboards, achievements, sharing, mail and web site, which a shell without the
// phone's services (the desktop, the browser) logs, and the activity class's video player.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/host/NativeInterface.h"

namespace host {

class Videos;

class HostServices {
  public:
    struct Method {
        const char* classPath;
        const char* name;
        const char* signature;
        const char* action;  // what the host does instead, for the log
    };
    // Every method the host provides, playVideo included.
    static const std::vector<Method>& methods();

    // A registry of every method; calls are logged and remembered here (the video player gets
    // playVideo). The object must outlive the registry.
    std::unique_ptr<host::HostMethodRegistry> makeRegistry(Videos* videos);

    // One line per call, e.g. "updateAchievement(3, 100)", in the order they came.
    const std::vector<std::string>& calls() const { return calls_; }

  private:
    void record(const Method& method, const std::vector<host::HostArg>& args);
    std::vector<std::string> calls_;
};

}  // namespace host

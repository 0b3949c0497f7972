// A host for game tests: the helper and activity classes' static methods as a registry whose
// every method records its call (class, name, signature, arguments) instead of doing anything.
#pragma once

#include <string>
#include <vector>

#include "game/host/NativeInterface.h"

namespace game_testing {

struct HostMethod {
    const char* classPath;
    const char* name;
    const char* signature;
};

struct HostCall {
    std::string classPath;
    std::string name;
    std::string signature;
    std::vector<host::HostArg> args;
};

class RecordingHost : public host::HostMethodRegistry {
  public:
    // The 17 static methods the host provides: 16 of the helper class, "playVideo" of the
    // activity class.
    static const std::vector<HostMethod>& hostMethods();

    // Registers every host method but those named in `missing` (method names).
    explicit RecordingHost(const std::vector<std::string>& missing = {});

    const std::vector<HostCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // The numbers of the videos requested through the activity's "playVideo", in order.
    std::vector<int> videoRequests() const;

  private:
    std::vector<HostCall> calls_;
};

}  // namespace game_testing

// Content errors: a missing or broken picture, frame, sound, font or data file. Each is logged once
// by name and never crashes; strict mode (tests, --strict) hands every one to a failure handler.
#pragma once

#include <functional>
#include <string>

namespace engine {

class ContentError {
  public:
    using Handler = std::function<void(const std::string& kind, const std::string& name,
                                       const std::string& detail)>;

    // kind: "picture", "frame", "frame list", "sound", "music", "font", "store"...
    // Logged the first time a (kind, name) pair is reported; the handler sees every report.
    static void report(const std::string& kind, const std::string& name,
                       const std::string& detail = "");

    static void setStrict(bool strict);
    static bool strict();
    // Called for each report while strict mode is on (default handler: log and abort).
    static void setStrictHandler(Handler handler);
    static int count();
    // Forgets what was reported (the "once" memory and the count).
    static void reset();
};

}  // namespace engine

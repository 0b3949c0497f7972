// The host's own settings, kept in "settings.ini" in its configuration folder (apart from the
// game's store): the last window size and fullscreen state, the map's sound switch, and the music
// and effects volumes.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace host {

struct HostSettings {
    static constexpr const char* kFileName = "settings.ini";
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    engine::Size window{1363, 768};  // points
    bool fullscreen = false;
    bool sound = true;        // the map's sound switch
    int musicVolume = 100;    // percent
    int effectsVolume = 100;  // percent

    // The defaults, with each valid line of text in place of its default. Bad lines are
    // skipped with "line N: ..." in problems.
    static HostSettings parse(const std::string& text, std::vector<std::string>& problems);
    // The file at path; its absence is no problem (the defaults), a bad file is one.
    static HostSettings load(const std::string& path, std::vector<std::string>& problems);
    std::string text() const;
    bool save(const std::string& path, std::string& error) const;
    bool operator==(const HostSettings&) const = default;
};

}  // namespace host

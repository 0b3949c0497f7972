// Reading and writing the host's settings file.
#include "host/HostSettings.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "host/HostFiles.h"
#include "host/Options.h"

namespace host {

// Turns settings text into a HostSettings and back. Parsing starts from the defaults and
// overwrites one field per recognised line, so a missing line keeps its default and a later line
// for the same key replaces an earlier one. load adds the file handling around parse, and save
// writes what text() produces, so the key names and words in the two must stay in step.
HostSettings HostSettings::parse(const std::string& text, std::vector<std::string>& problems) {
    HostSettings s;
    for (const HostFiles::Line& line : HostFiles::parseLines(text, problems)) {
        const std::string at = "line " + std::to_string(line.number) + ": ";
        bool ok = true;
        if (line.key == "window") {
            ok = Options::parseWindowSize(line.value, s.window);
        } else if (line.key == "fullscreen") {
            // The words must match exactly: "Yes" or "true" is a bad value.
            ok = line.value == "yes" || line.value == "no";
            if (ok) s.fullscreen = line.value == "yes";
        } else if (line.key == "sound") {
            ok = line.value == "on" || line.value == "off";
            if (ok) s.sound = line.value == "on";
        } else if (line.key == "music_volume") {
            ok = Options::parseInteger(line.value, 0, 100, s.musicVolume);
        } else if (line.key == "effects_volume") {
            ok = Options::parseInteger(line.value, 0, 100, s.effectsVolume);
        } else {
            problems.push_back(at + "unknown setting " + HostFiles::quote(line.key));
            // Skips the check below, so an unknown name is reported once and not also as a bad
            // value.
            continue;
        }
        if (!ok)
            problems.push_back(at + "bad value " + HostFiles::quote(line.value) + " for " +
                               line.key + "; keeping the default");
    }
    return s;
}

HostSettings HostSettings::load(const std::string& path, std::vector<std::string>& problems) {
    std::error_code ec;
    // Only a definite "not there" returns quietly. If the check itself fails, ec is set and
    // readSmall goes on to report the reason.
    if (!std::filesystem::exists(path, ec) && !ec) return {};
    std::string text, error;
    if (!HostFiles::readSmall(path, kMaxFileBytes, text, error)) {
        problems.push_back(error + "; using the default settings");
        return {};
    }
    // Collected apart from the caller's list so that the path is put in front of this file's
    // problems only.
    std::vector<std::string> found;
    HostSettings s = parse(text, found);
    for (const std::string& p : found)
        problems.push_back(path + ": " + p);
    return s;
}

// Built from the fields alone, so comments a player added to the file are lost on saving. The '#'
// lines are dropped again by parseLines.
std::string HostSettings::text() const {
    return "# Tovan's desktop settings, rewritten when the game ends.\n"
           "# window: the window's size in points, WIDTHxHEIGHT (the game lays itself out for\n"
           "#   it at start); fullscreen: yes or no; sound: the map's sound switch, on or off;\n"
           "#   volumes: 0 (silent) to 100 (full).\n"
           "window = " +
           std::to_string(std::lround(window.width)) + "x" +
           std::to_string(std::lround(window.height)) + "\n" +
           "fullscreen = " + (fullscreen ? "yes" : "no") + "\n" +
           "sound = " + (sound ? "on" : "off") + "\n" +
           "music_volume = " + std::to_string(musicVolume) + "\n" +
           "effects_volume = " + std::to_string(effectsVolume) + "\n";
}

bool HostSettings::save(const std::string& path, std::string& error) const {
    return HostFiles::writeWhole(path, text(), error);
}

}  // namespace host

// The small text files the host reads and writes (touch scripts, settings, key bindings): read
// only when they are regular files of a bounded size, written whole or not at all, and quoted in
// messages with anything unprintable escaped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

class HostFiles {
  public:
    // False with the reason in error unless path is a regular file of at most maxBytes.
    static bool readSmall(const std::string& path, size_t maxBytes, std::string& text,
                          std::string& error);
    // Writes text to path through a temporary file of its own in the same directory (made
    // when missing), renamed over the old file: the file is either the old or the new one.
    static bool writeWhole(const std::string& path, const std::string& text, std::string& error);
    // Text fit for a message: quoted, bytes outside printable ASCII as \xNN, and cut to at most
    // maxChars characters of the original with "..." when longer.
    static std::string quote(const std::string& text, size_t maxChars = 40);
    // $XDG_CONFIG_HOME/tovan, else ~/.config/tovan; "" when there is no home to put it in.
    static std::string configDirectory();

    // "key = value" lines; '#' starts a comment, blank lines are skipped.
    struct Line {
        int number = 0;
        std::string key, value;
    };
    // The lines of text; a line that is not "key = value" is left out with "line N: ..." in
    // problems.
    static std::vector<Line> parseLines(const std::string& text,
                                        std::vector<std::string>& problems);
};

}  // namespace host

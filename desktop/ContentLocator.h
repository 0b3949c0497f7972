// Where the content pack is: the directory given on the command line, else $TOVAN_CONTENT,
// else a "pack" directory next to the program (an installed copy), else the pack the build
// tree made.
#pragma once

#include <string>

namespace desktop {

class ContentLocator {
  public:
    // The file every generated pack carries.
    static constexpr const char* kPackMarker = ".tovan-content-pack";

    struct Candidates {
        std::string commandLine;    // --content, "" when not given
        std::string environment;    // $TOVAN_CONTENT, "" when unset
        std::string programDir;     // the directory of the running program
        std::string buildTreePack;  // the build's pack directory
    };
    // The directory to use, or "" with a message in error. A directory that was named (flag or
    // environment) must be a pack (hold the marker); the automatic places count only when they
    // hold one.
    static std::string locate(const Candidates& candidates, std::string& error);
    // The directory of the running program ("" when it cannot be told).
    static std::string programDirectory(const char* argv0);
    // The pack this build tree made ("" for a build that names none).
    static std::string buildTreePack();
};

}  // namespace desktop

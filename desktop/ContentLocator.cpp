// Finding the content pack.
#include "desktop/ContentLocator.h"

#include <filesystem>
#include <system_error>

namespace desktop {

namespace {
// The search runs through the candidates in order and stops at the first that decides it. A named
// directory decides it either way, while an automatic one that fails is passed over without a
// message. File system errors go into an error code that is not looked at, so an unreadable place
// simply counts as no pack.
bool isDirectory(const std::string& dir) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir, ec);
}
bool holdsPack(const std::string& dir) {
    std::error_code ec;
    return isDirectory(dir) &&
           std::filesystem::exists(std::filesystem::path(dir) / ContentLocator::kPackMarker, ec);
}
}  // namespace

std::string ContentLocator::locate(const Candidates& c, std::string& error) {
    // A named directory is the player's choice: it is used or refused, never passed over.
    auto named = [&error](const std::string& dir, const std::string& what,
                          const std::string& missing) -> std::string {
        if (!isDirectory(dir)) {
            error = missing + dir;
            return "";
        }
        if (holdsPack(dir)) return dir;
        error = what + ": " + dir + " is not a content pack: it has no " + kPackMarker +
                " (make one with 'bash scripts/make_content.sh')";
        return "";
    };
    if (!c.commandLine.empty())
        return named(c.commandLine, "--content", "--content: no such directory: ");
    if (!c.environment.empty())
        return named(c.environment, "TOVAN_CONTENT", "TOVAN_CONTENT names no directory: ");
    // Without this check an empty program directory would give the relative path "pack", looked up
    // in the working directory.
    if (!c.programDir.empty()) {
        const std::string beside = (std::filesystem::path(c.programDir) / "pack").string();
        if (holdsPack(beside)) return beside;
    }
    // An empty path is refused by isDirectory, so a build that names no pack falls through to the
    // message.
    if (holdsPack(c.buildTreePack)) return c.buildTreePack;
    error =
        "no content pack found; make one with 'bash scripts/make_content.sh' or name one with "
        "--content DIR";
    return "";
}

std::string ContentLocator::programDirectory(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Success here clears ec, which forgets the failed link; with a null argv0 the failure stands
    // and the result is empty.
    if (ec && argv0) self = std::filesystem::absolute(argv0, ec);
    if (ec) return "";
    return self.parent_path().string();
}

}  // namespace desktop

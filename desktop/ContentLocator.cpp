// Finding the content pack.
#include "desktop/ContentLocator.h"

#include <filesystem>
#include <system_error>

namespace desktop {

namespace {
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
    if (!c.commandLine.empty()) {
        if (isDirectory(c.commandLine)) return c.commandLine;
        error = "--content: no such directory: " + c.commandLine;
        return "";
    }
    if (!c.environment.empty()) {
        if (isDirectory(c.environment)) return c.environment;
        error = "TOVAN_CONTENT names no directory: " + c.environment;
        return "";
    }
    if (!c.programDir.empty()) {
        const std::string beside = (std::filesystem::path(c.programDir) / "pack").string();
        if (holdsPack(beside)) return beside;
    }
    if (holdsPack(c.buildTreePack)) return c.buildTreePack;
    error =
        "no content pack found; make one with 'bash scripts/make_content.sh' or name one with "
        "--content DIR";
    return "";
}

std::string ContentLocator::programDirectory(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) self = std::filesystem::absolute(argv0, ec);
    if (ec) return "";
    return self.parent_path().string();
}

}  // namespace desktop

// The user's data and configuration folders.
#include "engine/core/UserDirectories.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {

// Builds the path as text, without creating or checking it on disk; the home folder comes from the
// password database when HOME is unset or empty.
std::string userDirectory(const char* variable, const char* belowHome, const std::string& app) {
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + app;
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        // The entry belongs to the C library and may be overwritten by later calls, so its path is
        // copied into the result.
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] == '\0') return "";
    return std::string(home) + "/" + belowHome + "/" + app;
}

}  // namespace engine

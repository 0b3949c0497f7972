// Content search path.
#include "engine/content/ContentPath.h"

#include <filesystem>
#include <system_error>

namespace engine {

namespace {
// Built on the first call, so static initialisers in other files can already use the list.
std::vector<std::string>& paths() {
    static std::vector<std::string> list;
    return list;
}

ContentPath::LookupObserver& lookupObserver() {
    static ContentPath::LookupObserver observer;
    return observer;
}

// The error_code overload keeps a missing or unreadable path from throwing; such a path simply
// counts as no file.
bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}
}  // namespace

void ContentPath::setSearchPaths(std::vector<std::string> directories) {
    paths() = std::move(directories);
}

void ContentPath::addSearchPath(const std::string& directory) {
    paths().push_back(directory);
}

const std::vector<std::string>& ContentPath::searchPaths() {
    return paths();
}

void ContentPath::setLookupObserver(LookupObserver observer) {
    lookupObserver() = std::move(observer);
}

// With directories a and b, x.png gives a/x.png if that file exists, else b/x.png, else x.png from
// the working directory, else an empty string. A file in a search directory therefore hides one of
// the same name in the working directory.
std::string ContentPath::fullPath(const std::string& name) {
    if (name.empty()) return {};
    if (lookupObserver()) lookupObserver()(name);
    const std::filesystem::path asGiven(name);
    if (asGiven.is_absolute()) return isFile(asGiven) ? name : std::string();
    for (const std::string& dir : paths()) {
        std::filesystem::path candidate = std::filesystem::path(dir) / asGiven;
        if (isFile(candidate)) return candidate.string();
    }
    return isFile(asGiven) ? name : std::string();
}

std::string ContentPath::directoryOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace engine

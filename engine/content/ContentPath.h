// Where content files are looked up: the game names files like "game_assets.png" and the engine
// finds them in the first directory of the search path that holds them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class ContentPath {
  public:
    // Directories tried in order. An empty list means the working directory only.
    static void setSearchPaths(std::vector<std::string> directories);
    static void addSearchPath(const std::string& directory);
    static const std::vector<std::string>& searchPaths();

    // The full path of an existing file, or "" when no directory holds it. Absolute names and
    // names that exist relative to the working directory are taken as they are.
    static std::string fullPath(const std::string& name);
    // Sees every name looked up, before the lookup (pictures, frame lists, fonts): a host that
    // brings content on demand, or a test, learns what each screen opens. Empty: none.
    using LookupObserver = std::function<void(const std::string& name)>;
    static void setLookupObserver(LookupObserver observer);
    // The directory part of a name, with its trailing slash ("" when it has none).
    static std::string directoryOf(const std::string& name);
};

}  // namespace engine

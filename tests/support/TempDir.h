// A scratch folder for one test: made fresh under $TMPDIR (else /tmp) with a unique name, so
// tests running in parallel, and two checkouts running their suites at once, never share a
// file; removed with everything in it when the object goes.
//
//   testing_support::TempDir dir;
//   std::ofstream(dir.file("script.txt")) << "1 down 5 5\n";
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testing_support {

class TempDir {
  public:
    // Throws when no folder can be made, so a test never writes to a shared fallback.
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tovan-test-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder from " + pattern + ": " +
                                     std::strerror(errno));
        path_ = pattern;
    }
    ~TempDir() {
        if (kept_) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A path inside the folder (nothing is created).
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The folder stays when the object goes: a test's artefacts, for a person to look at.
    void keep() { kept_ = true; }

  private:
    std::filesystem::path path_;
    bool kept_ = false;
};

}  // namespace testing_support

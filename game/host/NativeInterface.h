// The native-interface seam between the game and its host: static methods of host classes are
// looked up by class path, method name and signature, called, and their class reference
// released. A platform installs its implementation; the desktop host installs a registry of its
// own functions (HostMethodRegistry), a phone build would install one over its VM's interface.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace host {

// Host class paths in the platform's notation.
inline constexpr const char* kHelperClass = "com/tovan/game/HostHelper";
inline constexpr const char* kActivityClass = "com/tovan/game/GameActivity";
inline constexpr const char* kVideoPlayerClass = "com/tovan/game/VideoPlayer";

// An argument crossing to the host: a 32-bit integer or a host text.
using HostArg = std::variant<int, std::string>;

struct StaticMethod {
    void* classRef = nullptr;  // the local class reference the lookup returned
    void* method = nullptr;
    explicit operator bool() const { return classRef && method; }
};

class NativeInterface {
  public:
    virtual ~NativeInterface() = default;
    // An empty result (and a log line) when the class or method is not there.
    virtual StaticMethod findStaticMethod(const std::string& classPath, const std::string& name,
                                          const std::string& signature) = 0;
    virtual void callStaticVoidMethod(const StaticMethod& method,
                                      const std::vector<HostArg>& args) = 0;
    virtual void releaseClass(const StaticMethod& method) = 0;

    // The installed implementation (null: no host; every call is skipped).
    static NativeInterface* current();
    static void install(std::unique_ptr<NativeInterface> implementation);
};

// Host methods provided as plain functions, keyed by class path, name and signature.
class HostMethodRegistry : public NativeInterface {
  public:
    using Function = std::function<void(const std::vector<HostArg>&)>;
    void add(const std::string& classPath, const std::string& name, const std::string& signature,
             Function function);

    StaticMethod findStaticMethod(const std::string& classPath, const std::string& name,
                                  const std::string& signature) override;
    void callStaticVoidMethod(const StaticMethod& method,
                              const std::vector<HostArg>& args) override;
    void releaseClass(const StaticMethod& method) override;
    // Class references handed out and not yet released (a leak check for tests).
    int outstandingClassRefs() const { return outstanding_; }

  private:
    using Key = std::tuple<std::string, std::string, std::string>;
    std::map<Key, Function> methods_;
    std::map<std::string, int> classes_;  // class path -> token
    int outstanding_ = 0;
};

}  // namespace host

// The seam's installed implementation and the desktop's registry of host functions.
#include "game/host/NativeInterface.h"

#include "engine/core/Log.h"

namespace host {
namespace {
std::unique_ptr<NativeInterface>& installed() {
    // Created on first use, so it is ready even if another file's static initialiser installs a
    // host.
    static std::unique_ptr<NativeInterface> impl;
    return impl;
}
}  // namespace

NativeInterface* NativeInterface::current() {
    // The pointer stays owned here and is valid only until the next install.
    return installed().get();
}

void NativeInterface::install(std::unique_ptr<NativeInterface> implementation) {
    // Destroys the previous implementation; installing null leaves the game without a host.
    installed() = std::move(implementation);
}

void HostMethodRegistry::add(const std::string& classPath, const std::string& name,
                             const std::string& signature, Function function) {
    // Adding the same three-part key again replaces the function.
    methods_[Key{classPath, name, signature}] = std::move(function);
    // An existing token is left as it is, so a class can be given many methods.
    classes_.emplace(classPath, 0);
}

StaticMethod HostMethodRegistry::findStaticMethod(const std::string& classPath,
                                                  const std::string& name,
                                                  const std::string& signature) {
    auto cls = classes_.find(classPath);
    if (cls == classes_.end()) {
        engine::log("Host: no class %s", classPath.c_str());
        return {};
    }
    auto m = methods_.find(Key{classPath, name, signature});
    if (m == methods_.end()) {
        engine::log("Host: no static method %s.%s%s", classPath.c_str(), name.c_str(),
                    signature.c_str());
        return {};
    }
    // Counted only once both lookups have succeeded, so a failed one needs no release.
    ++outstanding_;
    // These addresses stay valid while more methods are added, because std::map does not move its
    // elements.
    return {&cls->second, &m->second};
}

void HostMethodRegistry::callStaticVoidMethod(const StaticMethod& method,
                                              const std::vector<HostArg>& args) {
    if (!method) return;
    // Undoes the void pointer made in findStaticMethod, so method must come from this kind of
    // registry.
    auto* fn = static_cast<Function*>(method.method);
    // Calling an empty std::function would throw, so one is passed over.
    if (*fn) (*fn)(args);
}

void HostMethodRegistry::releaseClass(const StaticMethod& method) {
    // An empty result has no class reference and leaves the count alone.
    if (method.classRef) --outstanding_;
}

}  // namespace host

// JNI_OnLoad and the activity's native methods.
#include "jni/JniEntry.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "desktop/DesktopHost.h"
#include "engine/core/Log.h"
#include "game/app/NativeEntry.h"
#include "host/Options.h"
#include "jni/JniInterface.h"

namespace {
// Set by JNI_OnLoad and read through keptJavaVm when nativeRun builds its bridge. It is atomic
// because the VM may load the library on one thread and call nativeRun on another.
std::atomic<JavaVM*> loadedBy{nullptr};

std::vector<std::string> javaArguments(JNIEnv* env, jobjectArray args) {
    std::vector<std::string> out;
    // A null array counts as no arguments, so GetArrayLength is not called on null.
    const jsize count = args ? env->GetArrayLength(args) : 0;
    for (jsize i = 0; i < count; ++i) {
        auto arg = static_cast<jstring>(env->GetObjectArrayElement(args, i));
        out.push_back(host::javaText(env, arg));
        // Every element fetched is a new local reference. Releasing it each turn keeps a long
        // command line from filling the VM's local reference table.
        if (arg) env->DeleteLocalRef(arg);
    }
    return out;
}
}  // namespace

JavaVM* host::keptJavaVm() {
    return loadedBy.load();
}

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    loadedBy.store(vm);
    engine::log("main: loaded by a Java VM");
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_tovan_game_GameActivity_nativeInit(JNIEnv* /*env*/,
                                                                   jclass /*cls*/) {
    tovan_native_init();
}

JNIEXPORT jint JNICALL Java_com_tovan_game_GameActivity_nativeRun(JNIEnv* env, jclass /*cls*/,
                                                                  jobjectArray args) {
    host::Options options;
    const std::string problem = host::Options::parse(javaArguments(env, args), options);
    // An empty text means the arguments were accepted; only then are the options used.
    if (!problem.empty()) {
        std::fprintf(stderr, "tovan: %s\nTry '--help'.\n", problem.c_str());
        return desktop::DesktopHost::kBadUsage;
    }
    if (options.help) {
        std::fputs(host::Options::usage().c_str(), stdout);
        // C's stdout buffer is separate from Java's own output, so the usage text is pushed out
        // before control returns to Java.
        std::fflush(stdout);
        return 0;
    }
    JavaVM* vm = host::keptJavaVm();
    // With no VM kept from JNI_OnLoad, the calling thread's environment supplies it.
    if (!vm && env->GetJavaVM(&vm) != JNI_OK) return desktop::DesktopHost::kFailed;
    // No C++ exception may unwind into the VM's frames.
    try {
        // The host lives inside the try block, so it is destroyed before this method returns to
        // the VM, whether run returns or throws.
        desktop::DesktopHost desktopHost(options);
        desktopHost.useHostBridge(std::make_unique<host::JniInterface>(vm));
        return desktopHost.run(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovan: stopped: %s\n", e.what());
    }
    return desktop::DesktopHost::kFailed;
}

// The Java VM of the test program and the fixture over it.
#include "tests/jni/JavaVmFixture.h"

#include <chrono>
#include <memory>
#include <thread>

#include "jni/JavaText.h"
#include "tests/support/BuildPaths.h"

// GCC says it builds with the address sanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define TOVAN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVAN_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(TOVAN_ADDRESS_SANITIZER)
// The Java VM keeps what it allocates for the life of the process and is never torn down, so
// at exit the leak checker would report its start-up allocations; only allocations made by the
// VM's own code are let go, the game's and the bridge's are still checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}
#endif

namespace jni_testing {

JavaVM* javaVm() {
    static JavaVM* vm = [] {
        std::string classPath =
            std::string("-Djava.class.path=") + testing_support::javaClassPath();
        std::string libraryPath =
            std::string("-Djava.library.path=") + testing_support::jniLibraryDirectory();
        // Interpreted only, the serial collector, no signal handlers and no attach listener: few
        // threads of the VM's own on a small machine. Checked JNI prints a warning for every
        // misuse it sees (an exception left unchecked, too many local references).
        std::string options[] = {
            classPath,          libraryPath, "-Dtovan.videoMillis=20",      "-Xint",
            "-XX:+UseSerialGC", "-Xrs",      "-XX:+DisableAttachMechanism", "-Xcheck:jni"};
        std::vector<JavaVMOption> vmOptions;
        for (std::string& o : options)
            vmOptions.push_back({o.data(), nullptr});
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(vmOptions.size());
        args.options = vmOptions.data();
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        void* env = nullptr;
        if (JNI_CreateJavaVM(&created, &env, &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

void JavaVmFixture::SetUp() {
    GameFixture::SetUp();
    ASSERT_NE(javaVm(), nullptr) << "no Java VM";
    takeJavaLog();
    auto bridge = std::make_unique<host::JniInterface>(javaVm());
    bridge_ = bridge.get();
    host::NativeInterface::install(std::move(bridge));
}

void JavaVmFixture::TearDown() {
    if (javaVm()) {
        EXPECT_TRUE(stepUntil([this] { return videosPlaying() == 0; }));
    }
    GameFixture::TearDown();
}

int JavaVmFixture::videosPlaying() {
    JNIEnv* e = env();
    jclass player = e->FindClass("com/tovan/game/VideoPlayer");
    jmethodID playing = player ? e->GetStaticMethodID(player, "playing", "()I") : nullptr;
    jint count = playing ? e->CallStaticIntMethod(player, playing) : -1;
    if (e->ExceptionCheck()) count = -1;
    if (count < 0) ADD_FAILURE() << "VideoPlayer.playing failed: " << host::takePendingException(e);
    if (player) e->DeleteLocalRef(player);
    return count;
}

JNIEnv* JavaVmFixture::env() {
    void* e = nullptr;
    return javaVm()->GetEnv(&e, JNI_VERSION_1_6) == JNI_OK ? static_cast<JNIEnv*>(e) : nullptr;
}

std::vector<std::u16string> JavaVmFixture::takeJavaLogUtf16() {
    std::vector<std::u16string> entries;
    JNIEnv* e = env();
    jclass log = e->FindClass("com/tovan/game/HostLog");
    if (!log) {
        ADD_FAILURE() << "no class HostLog: " << host::takePendingException(e);
        return entries;
    }
    jmethodID take = e->GetStaticMethodID(log, "take", "()[Ljava/lang/String;");
    auto array = take ? static_cast<jobjectArray>(e->CallStaticObjectMethod(log, take)) : nullptr;
    if (e->ExceptionCheck() || !array) {
        ADD_FAILURE() << "HostLog.take failed: " << host::takePendingException(e);
        e->DeleteLocalRef(log);
        return entries;
    }
    for (jsize i = 0; i < e->GetArrayLength(array); ++i) {
        auto text = static_cast<jstring>(e->GetObjectArrayElement(array, i));
        const jchar* chars = e->GetStringChars(text, nullptr);
        entries.emplace_back(reinterpret_cast<const char16_t*>(chars), e->GetStringLength(text));
        e->ReleaseStringChars(text, chars);
        e->DeleteLocalRef(text);
    }
    e->DeleteLocalRef(array);
    e->DeleteLocalRef(log);
    return entries;
}

std::vector<std::string> JavaVmFixture::takeJavaLog() {
    std::vector<std::string> entries;
    for (const std::u16string& entry : takeJavaLogUtf16())
        entries.push_back(host::utf16ToUtf8(entry));
    return entries;
}

bool JavaVmFixture::stepUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        driver().step();
    }
    return true;
}

}  // namespace jni_testing

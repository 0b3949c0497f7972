// Lookup, call and release over JNI, and the per-thread attachment to the VM.
#include "jni/JniInterface.h"

#include <variant>

#include "engine/core/Log.h"
#include "jni/JavaText.h"

namespace host {
namespace {
// Detaches, when the thread ends, a thread that this bridge attached.
struct Attachment {
    // Stays null on threads that were attached by someone else, such as the VM's own; the
    // destructor then leaves them attached.
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
// One per thread, so its destructor runs on the very thread that has to be detached.
thread_local Attachment attachment;
}  // namespace

std::string javaText(JNIEnv* env, jstring text) {
    if (!text) return "";
    // Counts UTF-16 units, not bytes or characters. The array from GetStringChars need not end in
    // a zero, so this length goes with it into the conversion.
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        // A null array means the VM ran out of memory and left an exception pending; it is
        // cleared, and the caller gets the same "" as for a null text.
        env->ExceptionClear();
        return "";
    }
    std::string utf8 =
        utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chars), length));
    // Comes after the conversion, which reads chars; utf8 owns its bytes and outlives the release.
    env->ReleaseStringChars(text, chars);
    return utf8;
}

std::string takePendingException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return "";
    // Must come before the lookups below: JNI forbids FindClass, GetMethodID and most other calls
    // while an exception is pending. The local reference in thrown keeps the object usable after
    // the clear.
    env->ExceptionClear();
    std::string text = "an exception";
    jclass object = env->FindClass("java/lang/Object");
    // Looked up on Object, yet the call is virtual, so the throwable's own toString runs and gives
    // its class name and message.
    jmethodID toString =
        object ? env->GetMethodID(object, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        if (env->ExceptionCheck())
            env->ExceptionClear();  // its toString threw in turn; the plain words do
        else if (description)
            text = javaText(env, description);
        if (description) env->DeleteLocalRef(description);
    } else {
        // A failed FindClass or GetMethodID raised an exception of its own, which would otherwise
        // stay pending after this function.
        env->ExceptionClear();
    }
    if (object) env->DeleteLocalRef(object);
    env->DeleteLocalRef(thrown);
    return text;
}

JniInterface::JniInterface(JavaVM* vm) : vm_(vm) {}

JNIEnv* JniInterface::environment() {
    if (!vm_) return nullptr;
    void* env = nullptr;
    // JNI_OK means the thread is already attached, and it is returned without touching attachment.
    // Only JNI_EDETACHED goes on to attach; other answers, such as an unsupported version, give
    // null.
    const jint state = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    if (state != JNI_EDETACHED) {
        engine::log("Host: the Java VM gives this thread no environment (%d)", state);
        return nullptr;
    }
    // A daemon: a thread of the game's must not keep the VM from shutting down.
    if (vm_->AttachCurrentThreadAsDaemon(&env, nullptr) != JNI_OK) {
        engine::log("Host: cannot attach this thread to the Java VM");
        return nullptr;
    }
    // Set only after a successful attach, so the destructor never detaches a thread this bridge
    // did not attach.
    attachment.vm = vm_;
    return static_cast<JNIEnv*>(env);
}

// The class in the result is a local reference, good only on the calling thread and owned by the
// caller, who gives it back through releaseClass. Each failure returns an empty StaticMethod with
// nothing left to release.
StaticMethod JniInterface::findStaticMethod(const std::string& classPath, const std::string& name,
                                            const std::string& signature) {
    JNIEnv* env = environment();
    if (!env) {
        engine::log("Host: no Java VM, %s skipped", name.c_str());
        return {};
    }
    jclass cls = env->FindClass(classPath.c_str());
    if (!cls) {
        engine::log("Host: no class %s (%s)", classPath.c_str(), takePendingException(env).c_str());
        return {};
    }
    jmethodID method = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
    if (!method) {
        engine::log("Host: no static method %s.%s%s (%s)", classPath.c_str(), name.c_str(),
                    signature.c_str(), takePendingException(env).c_str());
        env->DeleteLocalRef(cls);
        return {};
    }
    {
        // Remembers the signature for the check in callStaticVoidMethod, since a jmethodID cannot
        // be asked for it. Finding the same method again overwrites its entry. The braces end the
        // lock before the return.
        std::lock_guard<std::mutex> lock(foundMutex_);
        found_[method] = Found{classPath + "." + name, signature};
    }
    return {cls, method};
}

// Returns a copy, so the lock is not held during logging or the Java call. An unknown id gives an
// empty signature, which never equals signatureOf's result (at least "()V"), so the call is
// refused.
JniInterface::Found JniInterface::found(jmethodID method) {
    std::lock_guard<std::mutex> lock(foundMutex_);
    auto it = found_.find(method);
    return it == found_.end() ? Found{} : it->second;
}

// An int and two texts give "(ILjava/lang/String;Ljava/lang/String;)V". The ending is fixed at
// ")V", so a method found with another return type never matches and is not called.
std::string JniInterface::signatureOf(const std::vector<HostArg>& args) {
    std::string signature = "(";
    for (const HostArg& a : args)
        signature += std::holds_alternative<int>(a) ? "I" : "Ljava/lang/String;";
    return signature + ")V";
}

void JniInterface::callStaticVoidMethod(const StaticMethod& method,
                                        const std::vector<HostArg>& args) {
    if (!method) return;
    JNIEnv* env = environment();
    if (!env) return;
    const Found what = found(static_cast<jmethodID>(method.method));
    if (signatureOf(args) != what.signature) {
        // A mismatch would be undefined behaviour inside the VM.
        engine::log("Host: %s%s not called with arguments for %s", what.name.c_str(),
                    what.signature.c_str(), signatureOf(args).c_str());
        return;
    }
    std::vector<jvalue> values(args.size());
    // Kept apart from values because a jvalue does not tell whether it holds an int or a
    // reference; these are the ones to delete.
    std::vector<jstring> texts;
    bool ready = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (const int* n = std::get_if<int>(&args[i])) {
            values[i].i = *n;
            continue;
        }
        // NewStringUTF expects modified UTF-8, which writes a zero character as two bytes and
        // characters beyond U+FFFF as surrogate pairs, so plain UTF-8 will not do.
        jstring text = env->NewStringUTF(toModifiedUtf8(std::get<std::string>(args[i])).c_str());
        if (!text) {
            engine::log("Host: no Java text for %s (%s)", what.name.c_str(),
                        takePendingException(env).c_str());
            // No early return: with (7, "a", "b") failing at "b", the string for "a" is already in
            // texts and still has to be deleted below.
            ready = false;
            break;
        }
        texts.push_back(text);
        values[i].l = text;
    }
    if (ready) {
        env->CallStaticVoidMethodA(static_cast<jclass>(method.classRef),
                                   static_cast<jmethodID>(method.method), values.data());
        // A void call returns nothing that could show failure; the pending exception is the only
        // sign.
        if (env->ExceptionCheck())
            engine::log("Host: %s threw %s", what.name.c_str(), takePendingException(env).c_str());
    }
    // An attached native thread does not return to Java after each call, so undeleted strings
    // would pile up until it detaches.
    for (jstring text : texts)
        env->DeleteLocalRef(text);
}

void JniInterface::releaseClass(const StaticMethod& method) {
    if (!method.classRef) return;
    // Has to run on the thread that found the class, because a local reference means nothing on
    // another.
    if (JNIEnv* env = environment()) env->DeleteLocalRef(static_cast<jclass>(method.classRef));
}

}  // namespace host

// The native-interface seam over a Java VM: host classes are found by class path, their static
// methods by name and signature, and called with 32-bit integers and texts. No Java exception is
// ever left pending: a failed lookup or a method that throws is logged with the exception's text
// and cleared. Every local reference made here is released; a thread that is not attached to
// the VM is attached on its first call and detached when it ends.
#pragma once

#include <jni.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "game/host/NativeInterface.h"

namespace host {

class JniInterface : public NativeInterface {
  public:
    explicit JniInterface(JavaVM* vm);

    StaticMethod findStaticMethod(const std::string& classPath, const std::string& name,
                                  const std::string& signature) override;
    // Arguments that do not match the signature the method was found with are not sent.
    void callStaticVoidMethod(const StaticMethod& method,
                              const std::vector<HostArg>& args) override;
    void releaseClass(const StaticMethod& method) override;

    // The calling thread's environment, attaching the thread first when needed; null (and a log
    // line) when the VM refuses.
    JNIEnv* environment();

    // The signature that arguments of these kinds call for, e.g. "(ILjava/lang/String;)V".
    static std::string signatureOf(const std::vector<HostArg>& args);

  private:
    struct Found {
        std::string name;  // "com/tovan/game/HostHelper.showSite", for log lines
        std::string signature;
    };
    Found found(jmethodID method);

    JavaVM* vm_;
    std::mutex foundMutex_;
    std::map<jmethodID, Found> found_;
};

// A Java string in UTF-8 ("" for null).
std::string javaText(JNIEnv* env, jstring text);

// The pending exception's text ("java.lang.NoSuchMethodError: showNothing"), cleared; "" when
// none is pending.
std::string takePendingException(JNIEnv* env);

}  // namespace host

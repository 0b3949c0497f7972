// A game test fixture with the Java host behind the host bridge: one Java VM for the whole test
// program (a process can start only one), with the Java host's classes and the game's JNI
// library on its paths; what the Java side received is read back from its HostLog.
#pragma once

#include <jni.h>

#include <functional>
#include <string>
#include <vector>

#include "jni/JniInterface.h"
#include "tests/game/support/GameFixture.h"

namespace jni_testing {

// The VM, started on the first call from the calling thread (which stays attached).
JavaVM* javaVm();

class JavaVmFixture : public game_testing::GameFixture {
  protected:
    void SetUp() override;
    // Waits for the Java video player to report every video asked for, so no end of a video
    // reaches the next test or a process that is ending.
    void TearDown() override;

    // This thread's environment.
    JNIEnv* env();
    host::JniInterface& bridge() { return *bridge_; }
    // The Java HostLog's entries since the last call, oldest first, as Java has them and in
    // UTF-8.
    std::vector<std::u16string> takeJavaLogUtf16();
    std::vector<std::string> takeJavaLog();
    // Steps frames until done() holds, for at most `seconds` of wall time: the Java side
    // answers from threads of its own.
    // Videos the Java player has not reported the end of.
    int videosPlaying();
    bool stepUntil(const std::function<bool()>& done, double seconds = 20);

  private:
    host::JniInterface* bridge_ = nullptr;
};

}  // namespace jni_testing

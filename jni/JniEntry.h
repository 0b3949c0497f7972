// The library's entries for the JVM: JNI_OnLoad, which keeps the VM, and the static native
// methods of the host's activity class "com/tovan/game/GameActivity": nativeInit, the game's
// native entry, and nativeRun, which runs the game in the desktop host's window and loop with
// the Java host behind the host bridge. The end-of-video hook, the video player's "onOver", is
// the game library's own (game/app/NativeEntry.h) and exported from here under the same name.
#pragma once

#include <jni.h>

namespace host {
// The VM that loaded the library (null before JNI_OnLoad).
JavaVM* keptJavaVm();
}  // namespace host

extern "C" {
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT void JNICALL Java_com_tovan_game_GameActivity_nativeInit(JNIEnv* env, jclass cls);
// args: the desktop host's command line after the program name; returns its exit status.
JNIEXPORT jint JNICALL Java_com_tovan_game_GameActivity_nativeRun(JNIEnv* env, jclass cls,
                                                                  jobjectArray args);
}

// Paths of the build tree a test program was built in, each compiled into one small file of the
// program that uses it (tovan_checkout_paths() in tests/CMakeLists.txt): the checkout's absolute
// paths on the command line of every file would keep ccache from sharing objects between clones.
#pragma once

namespace testing_support {

// The content pack the build made, for runs of a game test program outside ctest.
const char* buildContentPack();
// The tovan program of the build.
const char* tovanProgram();
// The Java host's class folders (as a class path) and the folder of the game's JNI library.
const char* javaClassPath();
const char* jniLibraryDirectory();

}  // namespace testing_support

// Where the test program's Java VM finds the Java host and the game's JNI library.
#include "tests/support/BuildPaths.h"

namespace testing_support {

const char* javaClassPath() {
    return TOVAN_JAVA_CLASS_PATH;
}

const char* jniLibraryDirectory() {
    return TOVAN_JNI_LIBRARY_DIR;
}

}  // namespace testing_support

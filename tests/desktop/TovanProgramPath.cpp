// The tovan program that the program tests start.
#include "tests/support/BuildPaths.h"

namespace testing_support {

const char* tovanProgram() {
    return TOVAN_PROGRAM;
}

}  // namespace testing_support

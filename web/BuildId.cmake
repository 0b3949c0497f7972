# cmake -DOUT=file.cpp -DINPUTS="a;b;..." -P BuildId.cmake
# The browser build's identity: a digest of everything the program is linked from (its own
# libraries, the game's, the engine's), written as the definition of host::linkedBuildId(). A
# recording made in the page names it, and replays on this build only.
set(digests "")
foreach(input IN LISTS INPUTS)
  file(SHA1 ${input} digest)
  string(APPEND digests ${digest})
endforeach()
string(SHA1 id "${digests}")
set(text "// Made by web/BuildId.cmake: the digest of what the browser build is linked from.
#include \"host/BuildIdentity.h\"

namespace host {

std::string linkedBuildId() {
    return \"wasm-${id}\";
}

}  // namespace host
")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()

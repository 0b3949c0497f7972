// Which build this is: a recorded game names the build that made it and replays on that build
// only. Each kind of build has its own source of it: an ELF program its linker's build id note
// (host/ElfBuildId.cpp), the browser build a digest of what it was linked from (web/).
#pragma once

#include <string>

namespace host {

// The identity of the program or library this code is linked into; "" when it has none.
std::string linkedBuildId();

}  // namespace host

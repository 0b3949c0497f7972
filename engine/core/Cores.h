// How many processor cores this process may run on: the CPU affinity mask it was started with
// (taskset, a container's CPU set), not the machine's core count.
#pragma once

namespace engine {

// At least 1.
unsigned availableCores();

}  // namespace engine

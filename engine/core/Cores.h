// How many processor cores this process may run on: the CPU affinity mask it was started with
// (taskset, a container's CPU set), not the machine's core count.
#pragma once

namespace engine {

// At least 1; 1 where the program cannot start threads.
unsigned availableCores();

// Whether this build can start threads. A browser build without shared memory cannot: there
// every job runs on the game's own thread.
bool threadsAvailable();

}  // namespace engine

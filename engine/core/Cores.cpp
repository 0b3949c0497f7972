// Cores from the scheduler's affinity mask.
#include "engine/core/Cores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {

// The count is 1 without threads, otherwise the size of the Linux affinity mask, or the standard
// library's figure when that call fails.
bool threadsAvailable() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return false;
#else
    return true;
#endif
}

unsigned availableCores() {
    if (!threadsAvailable()) return 1;
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    // hardware_concurrency may return 0 for an unknown count, which max raises to 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace engine

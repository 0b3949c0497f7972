// Counts heap allocations made by the whole program, so a benchmark can show that a steady-state
// frame allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {
uint64_t allocationCount();
// Blocks allocated and not yet freed (a memory-growth check over long runs).
int64_t liveAllocationCount();

// Where allocations come from: between start and stop, every allocation's call stack is kept
// (the first 256 distinct stacks; later new ones are counted as unrecorded).
void startRecordingSites();
void stopRecordingSites();
// Records again after a stop, keeping what was recorded (to leave out a part of each frame, the
// bot's, say).
void resumeRecordingSites();
struct AllocationSite {
    uint64_t count = 0;
    // Innermost first, from the first caller outside the allocator and the C and C++
    // libraries; demangled function names where the program exports them (ENABLE_EXPORTS).
    std::vector<std::string> callers;
};
// The recorded stacks, most frequent first; `unrecorded` counts allocations that found no room.
std::vector<AllocationSite> recordedSites(uint64_t& unrecorded);
// One line per site: allocations per `per` (frames, say) and its first `depth` callers.
std::string describeSites(double per, int depth, size_t maxSites);
}  // namespace bench

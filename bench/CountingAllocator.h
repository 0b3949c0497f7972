// Counts heap allocations made by the whole program, so a benchmark can show that a steady-state
// frame allocates nothing.
#pragma once

#include <cstdint>

namespace bench {
uint64_t allocationCount();
// Blocks allocated and not yet freed (a memory-growth check over long runs).
int64_t liveAllocationCount();
}  // namespace bench

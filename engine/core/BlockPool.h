// Free lists of small blocks, one per size class, so that what play makes and drops every few
// frames (nodes, sprites, actions, animations, their short lists) reuses memory instead of going
// to the heap. A released block waits in the list of the thread that released it; the memory of
// the lists is kept for the program's life, so the pool holds what play needed at its busiest.
// Blocks above kLargest bytes go to the heap as usual. In a build with the address sanitizer every
// block goes to the heap, so that its checks (an object touched after its release, an object
// never released) see each object on its own.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
#define TOVAN_BLOCK_POOL_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVAN_BLOCK_POOL_HEAP 1
#endif
#endif

class BlockPool {
  public:
    static constexpr size_t kGrain = 16;
    static constexpr size_t kLargest = 1024;
#ifdef TOVAN_BLOCK_POOL_HEAP
    static constexpr bool kPooled = false;
#else
    static constexpr bool kPooled = true;
#endif

    // A block of at least `size` bytes aligned to kGrain; never null (throws like operator new).
    static void* allocate(size_t size);
    // `size` is the one the block was asked for with.
    static void deallocate(void* block, size_t size) noexcept;

    // Blocks of `size`'s class waiting in this thread's list.
    static size_t freeBlocks(size_t size);
};

// A standard allocator over the pool, for the lists of objects that come and go.
template <typename T>
class PoolAllocator {
  public:
    using value_type = T;
    static_assert(alignof(T) <= BlockPool::kGrain, "the pool aligns blocks to kGrain");

    PoolAllocator() = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: rebinding, as allocators do

    T* allocate(size_t n) { return static_cast<T*>(BlockPool::allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { BlockPool::deallocate(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T>
using PooledVector = std::vector<T, PoolAllocator<T>>;

}  // namespace engine

// The size classes' free lists. Each thread has lists of its own (no locks on the way); their
// blocks are cut from chunks that stay allocated, listed in one shared table so that memory
// checkers see them reachable.
#include "engine/core/BlockPool.h"

#include <array>
#include <mutex>

namespace engine {
namespace {

constexpr size_t kClasses = BlockPool::kLargest / BlockPool::kGrain;
// Each chunk holds this many bytes of blocks (or one block, for the largest classes).
constexpr size_t kChunkBytes = 16 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

size_t classOf(size_t size) {
    return size == 0 ? 0 : (size - 1) / BlockPool::kGrain;
}

size_t classBytes(size_t cls) {
    return (cls + 1) * BlockPool::kGrain;
}

thread_local std::array<FreeBlock*, kClasses> tFree{};

std::mutex& chunksLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

// Never destroyed: blocks may be in use until the very end.
std::vector<void*>& chunks() {
    static std::vector<void*>* all = new std::vector<void*>();
    return *all;
}

void refill(size_t cls) {
    const size_t bytes = classBytes(cls);
    const size_t count = bytes >= kChunkBytes ? 1 : kChunkBytes / bytes;
    auto* chunk = static_cast<unsigned char*>(::operator new(count* bytes));
    {
        std::lock_guard<std::mutex> hold(chunksLock());
        chunks().push_back(chunk);
    }
    FreeBlock* head = tFree[cls];
    for (size_t i = count; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(chunk + i * bytes);
        block->next = head;
        head = block;
    }
    tFree[cls] = head;
}

}  // namespace

void* BlockPool::allocate(size_t size) {
    if (!kPooled || size > kLargest) return ::operator new(size);
    const size_t cls = classOf(size);
    if (!tFree[cls]) refill(cls);
    FreeBlock* block = tFree[cls];
    tFree[cls] = block->next;
    return block;
}

void BlockPool::deallocate(void* block, size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size > kLargest) {
        ::operator delete(block);
        return;
    }
    const size_t cls = classOf(size);
    auto* free = static_cast<FreeBlock*>(block);
    free->next = tFree[cls];
    tFree[cls] = free;
}

size_t BlockPool::freeBlocks(size_t size) {
    if (!kPooled || size > kLargest) return 0;
    size_t n = 0;
    for (const FreeBlock* b = tFree[classOf(size)]; b; b = b->next)
        ++n;
    return n;
}

}  // namespace engine

// Replaces the global allocation functions with counting ones: operator new and delete, and the C
// library's malloc, calloc, realloc and free (so what SDL, pixman and the C++ library allocate is
// seen too). The C functions forward to the C library's own.
#include "bench/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> gAllocations{0};
std::atomic<int64_t> gLive{0};

// Counted in malloc and free below.
void* allocate(std::size_t size) noexcept {
    return std::malloc(size ? size : 1);
}

void release(void* p) noexcept {
    std::free(p);
}

void counted(void* p) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (p) gLive.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    void* p = __libc_malloc(size);
    counted(p);
    return p;
}
void* calloc(std::size_t count, std::size_t size) {
    void* p = __libc_calloc(count, size);
    counted(p);
    return p;
}
void* realloc(void* old, std::size_t size) {
    void* p = __libc_realloc(old, size);
    // A new block (not a resize in place) counts as an allocation.
    if (p != old) {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        if (!old && p) gLive.fetch_add(1, std::memory_order_relaxed);
        if (old && !p && size == 0) gLive.fetch_sub(1, std::memory_order_relaxed);
    }
    return p;
}
void free(void* p) {
    if (p) gLive.fetch_sub(1, std::memory_order_relaxed);
    __libc_free(p);
}
}

namespace bench {
uint64_t allocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}
int64_t liveAllocationCount() {
    return gLive.load(std::memory_order_relaxed);
}
}  // namespace bench

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

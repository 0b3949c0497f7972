// Replaces the global allocation functions with counting ones: operator new and delete, and the C
// library's malloc, calloc, realloc and free (so what SDL, pixman and the C++ library allocate is
// seen too). The C functions forward to the C library's own. While sites are recorded, each
// allocation's call stack goes into a fixed table (no allocation inside the allocator).
#include "bench/CountingAllocator.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
std::atomic<uint64_t> gAllocations{0};
std::atomic<int64_t> gLive{0};

constexpr int kStackDepth = 24;
// The allocator's own frames (these functions, malloc, operator new, the containers' allocators)
// are among the first this many.
constexpr size_t kAllocatorFrames = 8;
constexpr size_t kMaxSites = 256;
struct Stack {
    std::array<void*, kStackDepth> pcs{};
    int depth = 0;
    uint64_t count = 0;
};
std::array<Stack, kMaxSites> gSites;
size_t gSiteCount = 0;
uint64_t gUnrecorded = 0;
std::atomic<bool> gRecording{false};
std::atomic_flag gSitesLock = ATOMIC_FLAG_INIT;
thread_local bool tInRecorder = false;

void recordSite() {
    if (!gRecording.load(std::memory_order_relaxed) || tInRecorder) return;
    tInRecorder = true;
    Stack here;
    here.depth = backtrace(here.pcs.data(), kStackDepth);
    while (gSitesLock.test_and_set(std::memory_order_acquire)) {
    }
    size_t i = 0;
    while (i < gSiteCount &&
           (gSites[i].depth != here.depth ||
            !std::equal(here.pcs.begin(), here.pcs.begin() + here.depth, gSites[i].pcs.begin())))
        ++i;
    if (i < gSiteCount) {
        ++gSites[i].count;
    } else if (gSiteCount < kMaxSites) {
        here.count = 1;
        gSites[gSiteCount++] = here;
    } else {
        ++gUnrecorded;
    }
    gSitesLock.clear(std::memory_order_release);
    tInRecorder = false;
}

// The function a return address lies in, demangled; its library's name when the symbol is not
// exported.
std::string functionAt(void* pc, bool& outsideProgram) {
    Dl_info info{};
    outsideProgram = false;
    if (!dladdr(pc, &info)) return "?";
    const char* object = info.dli_fname ? info.dli_fname : "?";
    outsideProgram = std::strstr(object, ".so") != nullptr;
    if (!info.dli_sname) {
        const char* slash = std::strrchr(object, '/');
        return std::string("(") + (slash ? slash + 1 : object) + ")";
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : info.dli_sname;
    std::free(demangled);
    // The parameter lists make the lines long and say little here.
    if (const size_t paren = name.find('('); paren != std::string::npos && paren > 0)
        name.erase(paren);
    return name;
}

// The allocation functions and the C++ library's allocation paths (the counting functions
// above them have no exported names).
bool isAllocatorFrame(const std::string& name) {
    static const char* const kSkipped[] = {
        "recordSite",    "counted",      "allocate", "malloc",        "calloc",
        "realloc",       "operator new", "(libc.so", "(libstdc++.so", "std::__new_allocator",
        "std::allocator"};
    for (const char* skipped : kSkipped)
        if (name.rfind(skipped, 0) == 0) return true;
    return false;
}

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
    recordSite();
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
        recordSite();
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

void startRecordingSites() {
    // The first stack walk loads the unwinder, which allocates: done here, before recording.
    std::array<void*, 2> warm{};
    backtrace(warm.data(), static_cast<int>(warm.size()));
    while (gSitesLock.test_and_set(std::memory_order_acquire)) {
    }
    gSiteCount = 0;
    gUnrecorded = 0;
    gSitesLock.clear(std::memory_order_release);
    gRecording = true;
}

void stopRecordingSites() {
    gRecording = false;
}

void resumeRecordingSites() {
    gRecording = true;
}

std::vector<AllocationSite> recordedSites(uint64_t& unrecorded) {
    std::vector<Stack> stacks;
    while (gSitesLock.test_and_set(std::memory_order_acquire)) {
    }
    stacks.assign(gSites.begin(), gSites.begin() + static_cast<ptrdiff_t>(gSiteCount));
    unrecorded = gUnrecorded;
    gSitesLock.clear(std::memory_order_release);
    std::vector<AllocationSite> sites;
    for (const Stack& stack : stacks) {
        AllocationSite site;
        site.count = stack.count;
        std::vector<std::string> names;
        size_t first = 0;
        for (int i = 0; i < stack.depth; ++i) {
            bool outside = false;
            names.push_back(functionAt(stack.pcs[static_cast<size_t>(i)], outside));
        }
        // The callers start after the allocator's frames at the top (the counting functions,
        // which have no exported names, among them).
        for (size_t i = 0; i < names.size() && i < kAllocatorFrames; ++i) {
            if (isAllocatorFrame(names[i]))
                first = i + 1;
            else if (names[i].rfind("(runner_bench", 0) != 0)
                break;
        }
        for (size_t i = first; i < names.size(); ++i) {
            std::string name = std::move(names[i]);
            if (name.rfind("std::thread::_State_impl", 0) == 0) name = "[a thread's start]";
            // Runs of frames in one library read as one.
            if (!site.callers.empty() && name[0] == '(' && site.callers.back() == name) continue;
            site.callers.push_back(std::move(name));
        }
        if (site.callers.empty()) site.callers.push_back("[no callers found]");
        sites.push_back(std::move(site));
    }
    std::stable_sort(
        sites.begin(), sites.end(),
        [](const AllocationSite& a, const AllocationSite& b) { return a.count > b.count; });
    return sites;
}

std::string describeSites(double per, int depth, size_t maxSites) {
    uint64_t unrecorded = 0;
    // Stacks that differ only beyond the callers shown are one site here.
    std::vector<AllocationSite> sites;
    for (AllocationSite& site : recordedSites(unrecorded)) {
        if (site.callers.size() > static_cast<size_t>(depth))
            site.callers.resize(static_cast<size_t>(depth));
        auto same = std::find_if(sites.begin(), sites.end(), [&](const AllocationSite& s) {
            return s.callers == site.callers;
        });
        if (same != sites.end())
            same->count += site.count;
        else
            sites.push_back(std::move(site));
    }
    std::stable_sort(
        sites.begin(), sites.end(),
        [](const AllocationSite& a, const AllocationSite& b) { return a.count > b.count; });
    uint64_t total = unrecorded;
    for (const AllocationSite& site : sites)
        total += site.count;
    char number[32];
    std::snprintf(number, sizeof number, "%8.3f  ", static_cast<double>(total) / per);
    std::string text = number + std::string("in all\n");
    for (size_t i = 0; i < sites.size() && i < maxSites; ++i) {
        std::snprintf(number, sizeof number, "%8.3f  ", static_cast<double>(sites[i].count) / per);
        text += number;
        for (int d = 0; d < depth && d < static_cast<int>(sites[i].callers.size()); ++d)
            text += (d ? " < " : "") + sites[i].callers[static_cast<size_t>(d)];
        text += "\n";
    }
    if (sites.size() > maxSites) {
        uint64_t rest = 0;
        for (size_t i = maxSites; i < sites.size(); ++i)
            rest += sites[i].count;
        std::snprintf(number, sizeof number, "%8.3f  ", static_cast<double>(rest) / per);
        text += number + std::string("in ") + std::to_string(sites.size() - maxSites) +
                " other stacks\n";
    }
    if (unrecorded) text += std::to_string(unrecorded) + " allocations beyond the table\n";
    return text;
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

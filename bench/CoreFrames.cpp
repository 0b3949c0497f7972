// Fixed work for instruction counting: builds one benchmark scene and runs N frames of it.
//   core_frames actions|actions-forever|visit|visit-dirty|visit-quads FRAMES
// (visit: cached transforms; visit-dirty: every transform recomputed; visit-quads: recomputed and
// every leaf draws a solid quad through a renderer that only counts)
// Run it under callgrind with two frame counts; the difference divided by the extra frames is the
// cost of one steady-state frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/CoreScenes.h"
#include "bench/CountingAllocator.h"
#include "engine/scene/Director.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: %s actions|actions-forever|visit|visit-dirty|visit-quads FRAMES\n",
                     argv[0]);
        return 2;
    }
    const char* mode = argv[1];
    const int frames = std::atoi(argv[2]);
    bench::NullRenderer renderer;
    const bool visit = std::strncmp(mode, "visit", 5) == 0;
    const bool quads = std::strcmp(mode, "visit-quads") == 0;
    const bool dirty = quads || std::strcmp(mode, "visit-dirty") == 0;
    engine::Scene* scene = bench::startHeadless(visit ? &renderer : nullptr);
    if (visit)
        bench::addVisitTree(scene, 10000, quads);
    else
        bench::addActionNodes(scene, 10000, std::strcmp(mode, "actions-forever") == 0);
    engine::Director& d = engine::Director::instance();
    for (int i = 0; i < 10; ++i)
        d.mainLoop(1.0f / 60);
    uint64_t allocs = bench::allocationCount();
    for (int i = 0; i < frames; ++i) {
        if (dirty) bench::dirtyAll(scene);
        d.mainLoop(1.0f / 60);
    }
    std::printf("%s: %d frames, %llu allocations\n", mode, frames,
                static_cast<unsigned long long>(bench::allocationCount() - allocs));
    return 0;
}

// Fixed work for instruction counting: one media scene and N frames of it.
//   media_frames sprites software|opengl engine|raw COUNT upright|turned FRAMES
//   media_frames busy FRAMES           (prints the allocations made by those frames)
// Run it under callgrind with two frame counts; the difference divided by the extra frames is the
// cost of one steady-state frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/CountingAllocator.h"
#include "bench/MediaScenes.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

using namespace engine;
using bench::MediaTarget;

int main(int argc, char** argv) {
    Log::setSilent(true);
    const bool sprites = argc == 7 && std::strcmp(argv[1], "sprites") == 0;
    const bool busy = argc == 3 && std::strcmp(argv[1], "busy") == 0;
    if (!sprites && !busy) {
        std::fprintf(stderr,
                     "usage: %s sprites software|opengl engine|raw COUNT upright|turned FRAMES\n"
                     "       %s busy FRAMES\n",
                     argv[0], argv[0]);
        return 2;
    }
    const bool gl = sprites && std::strcmp(argv[2], "opengl") == 0;
    auto target = MediaTarget::open(gl ? MediaTarget::Kind::OpenGL : MediaTarget::Kind::Software);
    if (!target) return 1;
    target->install();
    Director& director = Director::instance();
    Scene* scene = bench::startScene();
    if (busy) {
        bench::addBusyScene(scene, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        const int frames = std::atoi(argv[2]);
        for (int i = 0; i < 120; ++i)
            director.mainLoop(1.0f / 60), target->finishEngineFrame();
        const uint64_t before = bench::allocationCount();
        for (int i = 0; i < frames; ++i)
            director.mainLoop(1.0f / 60), target->finishEngineFrame();
        std::printf("busy: %d frames, %llu allocations\n", frames,
                    static_cast<unsigned long long>(bench::allocationCount() - before));
    } else {
        const bool raw = std::strcmp(argv[3], "raw") == 0;
        if (raw && !target->gpu()) {
            std::fprintf(stderr, "raw geometry is the OpenGL baseline only\n");
            return 2;
        }
        const int count = std::atoi(argv[4]);
        const bool turned = std::strcmp(argv[5], "turned") == 0;
        const int frames = std::atoi(argv[6]);
        bench::makeAtlas("s", 1);
        bench::addSprites(scene, "s", count, turned);
        const bench::RawQuads quads = bench::captureQuads(scene);
        for (int i = 0; i < frames + 2; ++i) {
            if (raw) {
                bench::drawRaw(*target->gpu(), quads);
                target->finishRawFrame();
            } else {
                director.mainLoop(1.0f / 60);
                target->finishEngineFrame();
            }
        }
    }
    director.reset();
    return 0;
}

// Media benchmarks (wall time): sprites through the scene graph against the same quads handed
// raw to SDL, on the software and OpenGL renderers; draw calls for interleaved atlases; the
// asynchronous load of five atlases against decoding them in turn; allocations per busy frame,
// and per frame of a window drawn in software where a few sprites move.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "bench/CountingAllocator.h"
#include "bench/MediaScenes.h"
#include "engine/content/ContentPath.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/render/SdlTexture.h"
#include "engine/scene/Director.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;
using bench::MediaTarget;

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Leaves nothing of the previous case behind. The scene goes first, then the sprite frames and
// textures it was drawn from, and only then does the new target take over. The sprites cases all
// make an atlas named "s", on whichever renderer they were given, so an entry kept from an earlier
// case would share its name.
void fresh(MediaTarget& target) {
    Director::instance().reset();
    SpriteFrameCache::instance().removeAllSpriteFrames();
    TextureCache::instance().removeAllTextures();
    target.install();
}

void spritesEngine(benchmark::State& state, MediaTarget* target, int count, bool turned) {
    fresh(*target);
    bench::makeAtlas("s", 1);
    Scene* scene = bench::startScene();
    bench::addSprites(scene, "s", count, turned);
    Director& director = Director::instance();
    // Three untimed frames first, so the work of the first frames stays out of the measured time.
    for (int i = 0; i < 3; ++i)
        director.mainLoop(1.0f / 60);
    for (auto _ : state) {
        director.mainLoop(1.0f / 60);
        target->finishEngineFrame();
    }
    // These figures describe the last frame alone, not a sum over the iterations.
    const FrameStats stats = target->renderer().lastFrameStats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
}

// Draws the picture of spritesEngine without the scene graph: the quads are captured once, before
// the loop, so an iteration costs only the submission and the finish. The target must have a
// gpu(), which main checks before registering this case.
void spritesRaw(benchmark::State& state, MediaTarget* target, int count, bool turned) {
    fresh(*target);
    bench::makeAtlas("s", 1);
    Scene* scene = bench::startScene();
    bench::addSprites(scene, "s", count, turned);
    const bench::RawQuads quads = bench::captureQuads(scene);
    for (auto _ : state) {
        bench::drawRaw(*target->gpu(), quads);
        target->finishRawFrame();
    }
    // A quad is two triangles, six indices: 30000 indices are 5000 quads.
    state.counters["quads"] = static_cast<double>(quads.indices.size() / 6);
}

void interleaved(benchmark::State& state, MediaTarget* target, int runLength) {
    fresh(*target);
    bench::makeAtlas("ia", 1);
    bench::makeAtlas("ib", 2);
    bench::makeAtlas("ic", 3);
    Scene* scene = bench::startScene();
    const int runs = bench::addInterleavedSprites(scene, 2000, runLength);
    Director& director = Director::instance();
    for (auto _ : state) {
        director.mainLoop(1.0f / 60);
        target->finishEngineFrame();
    }
    const int calls = target->renderer().lastFrameStats().drawCalls;
    state.counters["runs"] = runs;
    state.counters["drawCalls"] = calls;
    // The test is for equality, so it fails both when a run is split over several draw calls and
    // when several runs end up in one.
    if (calls != runs) state.SkipWithError("draw calls differ from runs");
}

void decodeSequential(benchmark::State& state, const std::vector<std::string>* files) {
    for (auto _ : state) {
        for (const std::string& f : *files) {
            RefPtr<Texture> t =
                SdlTexture::create(SdlTexture::decodeFile(ContentPath::fullPath(f)));
            benchmark::DoNotOptimize(t.get());
        }
        // No director frame runs in this case, so the pool is emptied by hand, once for each round
        // of files; otherwise autoreleased objects would pile up over the iterations.
        AutoreleasePool::instance().drain();
    }
}

// Queues all the files at once, then runs frames until each has reported back. The time therefore
// includes the polling: a picture that is ready waits for the current sleep to end and for the
// next frame.
void decodeAsync(benchmark::State& state, const std::vector<std::string>* files) {
    TextureCache& cache = TextureCache::instance();
    Director& director = Director::instance();
    // The frames that deliver the pictures draw nothing: no scene of an earlier case, no view.
    director.reset();
    director.runWithScene(Scene::create());
    for (auto _ : state) {
        // The callbacks hold a reference to this local, so the iteration may not end before all of
        // them have run; the loop below sees to that.
        int done = 0;
        for (const std::string& f : *files)
            cache.addImageAsync(f, [&](Texture*) { ++done; });
        while (done < static_cast<int>(files->size())) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            director.mainLoop(0);
        }
        // Emptying the cache is not timed, but it has to happen: with the textures still cached,
        // the next iteration would not measure decoding.
        state.PauseTiming();
        cache.removeAllTextures();
        director.mainLoop(0);
        state.ResumeTiming();
    }
    state.counters["workers"] = cache.workerThreadCount();
}

void busyFrameAllocations(benchmark::State& state, MediaTarget* target) {
    fresh(*target);
    Scene* scene = bench::startScene();
    bench::addBusyScene(scene, kFont);
    Director& director = Director::instance();
    // Two seconds of game time (120 frames of 1/60 s) pass before the count is read, so
    // allocations made while the scene warms up are left out.
    for (int i = 0; i < 120; ++i) {
        director.mainLoop(1.0f / 60);
        target->finishEngineFrame();
    }
    // The counter covers the whole program, so allocations by other threads during the loop are
    // included. 1200 more over 600 frames would report 2.
    const uint64_t before = bench::allocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        director.mainLoop(1.0f / 60);
        target->finishEngineFrame();
        ++frames;
    }
    state.counters["allocsPerFrame"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames);
    state.counters["quads"] = target->renderer().lastFrameStats().quads;
}

// A window's software frame (hidden; shown by the window system when there is one): each frame a
// group of sprites moves, its old and new places are drawn again, copied into the window and
// shown. Nothing of that may allocate once the first frames are past.
void windowFrameAllocations(benchmark::State& state) {
    std::unique_ptr<MediaTarget> target = MediaTarget::open(MediaTarget::Kind::Window);
    if (!target) {
        state.SkipWithError("no window here");
        return;
    }
    fresh(*target);
    bench::makeAtlas("w", 3);
    Scene* scene = bench::startScene();
    bench::addSprites(scene, "w", 300, true);
    Director& director = Director::instance();
    uint64_t frame = 0;
    auto step = [&] {
        // The groups take turns, one a frame, and the direction flips after each full round. With
        // 3 groups, frames 0 to 2 put groups 0 to 2 at x = 1 and frames 3 to 5 put them back at 0;
        // frame 4 gives group 4 % 3 = 1 and 4 / 3 % 2 = 1, so x = 0. The scene must have at least
        // one child, or the modulo divides by zero.
        Node* group = scene->getChildren()[frame % scene->getChildrenCount()];
        group->setPosition(frame / scene->getChildrenCount() % 2 == 0 ? 1.0f : 0.0f, 0);
        ++frame;
        director.mainLoop(1.0f / 60);
    };
    for (int i = 0; i < 120; ++i)
        step();
    const uint64_t before = bench::allocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        step();
        ++frames;
    }
    state.counters["allocsPerFrame"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames);
    state.counters["quads"] = target->renderer().lastFrameStats().quads;
    // The target belongs to this function, so the scene is let go here, while the target still
    // exists.
    Director::instance().reset();
}

}  // namespace

// The cases are registered at run time because they depend on which targets open. They keep plain
// pointers to the targets and to the file list, so both must live until RunSpecifiedBenchmarks
// returns.
int main(int argc, char** argv) {
    Log::setSilent(true);
    benchmark::Initialize(&argc, argv);
    std::vector<std::unique_ptr<MediaTarget>> targets;
    // A renderer that does not open is left out and its cases are not registered; the list may end
    // up empty.
    for (auto kind : {MediaTarget::Kind::Software, MediaTarget::Kind::OpenGL})
        if (auto t = MediaTarget::open(kind)) targets.push_back(std::move(t));

    for (auto& t : targets) {
        for (int n : {1000, 5000, 20000})
            for (bool turned : {false, true}) {
                // The engine and raw cases share this suffix, so their results pair up by name.
                const std::string suffix = std::string(t->name()) + "/" + std::to_string(n) +
                                           (turned ? "/turned10pc" : "/upright");
                benchmark::RegisterBenchmark(("sprites/engine/" + suffix).c_str(), spritesEngine,
                                             t.get(), n, turned)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
                // Raw SDL geometry is the baseline of the GPU path only.
                if (t->gpu())
                    benchmark::RegisterBenchmark(("sprites/raw/" + suffix).c_str(), spritesRaw,
                                                 t.get(), n, turned)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime();
            }
        for (int run : {1, 50, 400})
            benchmark::RegisterBenchmark(
                ("interleaved3/" + std::string(t->name()) + "/run" + std::to_string(run)).c_str(),
                interleaved, t.get(), run)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    // The directory has to outlast the runs too, since the decode cases read their pictures from
    // it through the search path set below.
    const testing_support::TempDir dir;
    std::vector<std::string> files = bench::writeDecodePictures(dir.path().string());
    ContentPath::setSearchPaths({dir.path().string()});
    benchmark::RegisterBenchmark("decode5/sequential", decodeSequential, &files)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("decode5/async", decodeAsync, &files)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The first target is the software one if it opened, else OpenGL.
    if (!targets.empty())
        benchmark::RegisterBenchmark("busyFrame/allocations", busyFrameAllocations,
                                     targets.front().get())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    // Last: its window's software frame keeps pictures' pixels, which the OpenGL runs let go.
    benchmark::RegisterBenchmark("windowFrame/allocations", windowFrameAllocations)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The director lets go of its scene before the targets are destroyed.
    Director::instance().reset();
    targets.clear();
    return 0;
}

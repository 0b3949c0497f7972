// Engine core benchmarks: per-action cost of a frame's update and per-node cost of a visit,
// with the heap allocations of a steady-state frame reported as a counter; the save store's
// opening and listing against the number of its entries.
#include <benchmark/benchmark.h>

#include <fstream>

#include "bench/CoreScenes.h"
#include "bench/CountingAllocator.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/TempDir.h"

using namespace engine;

static void BM_FrameUpdateWithRunningActions(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene* scene = bench::startHeadless(nullptr);
    bench::addActionNodes(scene, count, state.range(1) != 0);
    Director& d = Director::instance();
    for (int i = 0; i < 120; ++i)
        d.mainLoop(1.0f / 60);  // reach the steady state
    uint64_t allocs = bench::allocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        d.mainLoop(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocationCount() - allocs) / static_cast<double>(frames);
    state.counters["ns_per_action"] =
        benchmark::Counter(static_cast<double>(frames) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    d.reset();
}
// Args: nodes, the action is a repeat-forever around the sequence.
BENCHMARK(BM_FrameUpdateWithRunningActions)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

static void BM_VisitWithTransforms(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool dirty = state.range(1) != 0;
    const bool quads = state.range(2) != 0;
    bench::NullRenderer renderer;
    Scene* scene = bench::startHeadless(&renderer);
    bench::addVisitTree(scene, count, quads);
    Director& d = Director::instance();
    d.mainLoop(1.0f / 60);
    uint64_t allocs = bench::allocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        if (dirty) bench::dirtyAll(scene);
        d.mainLoop(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocationCount() - allocs) / static_cast<double>(frames);
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(frames) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["quads"] = renderer.lastFrameStats().quads;
    d.reset();
}
// Args: nodes, every transform recomputed each frame, leaves draw a quad.
BENCHMARK(BM_VisitWithTransforms)
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 0})
    ->Args({10000, 1, 1})
    ->Unit(benchmark::kMicrosecond);

// Start-up opens the save and lists its entries (the recording's header, the state hash): both
// must stay linear in the entries a hand-edited or foreign file may hold.
static void BM_StoreOpenAndList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    testing_support::TempDir dir;
    {
        std::ofstream out(dir.file(KeyValueStore::kFileName));
        out << "<?xml version=\"1.0\"?>\n<store>\n";
        for (int i = 0; i < count; ++i)
            out << "  <integer key=\"entry" << i << "\">" << i << "</integer>\n";
        out << "</store>\n";
    }
    size_t listed = 0;
    for (auto _ : state) {
        KeyValueStore store(dir.path().string());
        listed = store.entries().size();
        benchmark::DoNotOptimize(listed);
    }
    if (listed != static_cast<size_t>(count)) state.SkipWithError("the file did not read whole");
    state.SetComplexityN(count);
}
BENCHMARK(BM_StoreOpenAndList)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

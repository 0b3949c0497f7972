// Physics in the boss worlds: one frame of physics (fixed steps plus the node sync) through the
// engine and through the solver directly, in the same run, and a check of how many logs pass
// through the floor for each choice of sub-steps and solver iterations.
//   physics_bench [benchmark flags]   Google Benchmark: forest (43 logs, two drags), ice (20 rocks)
//   physics_bench --tunnel            logs below the floor after 20 s, per sub-steps and iterations
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/CountingAllocator.h"
#include "bench/PhysicsScenes.h"

using namespace engine;

namespace {

// The forest's worst case: 15 logs left on the ground, a drop of 28 more, two fingers dragging.
void forestWorstCase(bench::PhysicsPattern& p) {
    p.dropLogs(15);
    for (int i = 0; i < 300; ++i)
        p.frame();
    p.dropLogs(28);
    p.addDrags();
    for (int i = 0; i < 60; ++i)
        p.frame();
}

void iceCase(bench::PhysicsPattern& p) {
    p.throwRocks(20);
    for (int i = 0; i < 60; ++i)
        p.frame();
}

void runFrames(benchmark::State& state, bench::PhysicsPattern& p) {
    const uint64_t allocs = bench::allocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        p.frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocationCount() - allocs) / static_cast<double>(frames);
    state.counters["below_floor"] = p.bodiesBelowFloor();
}

PhysicsWorldDef worldDef(const benchmark::State& state) {
    PhysicsWorldDef def;
    def.subSteps = static_cast<int>(state.range(1));
    return def;
}

void BM_ForestFrame(benchmark::State& state) {
    const bool engine = state.range(0) != 0;
    auto p = engine ? bench::makeEnginePattern(true, worldDef(state))
                    : bench::makeBarePattern(true, worldDef(state));
    forestWorstCase(*p);
    runFrames(state, *p);
}

void BM_IceFrame(benchmark::State& state) {
    const bool engine = state.range(0) != 0;
    auto p = engine ? bench::makeEnginePattern(false, worldDef(state))
                    : bench::makeBarePattern(false, worldDef(state));
    iceCase(*p);
    runFrames(state, *p);
    state.counters["contacts"] = p->contacts();
}

// Args: 1 through the engine or 0 on the solver directly; sub-steps per step (the engine's
// default is 4). A fixed number of frames, so that both time the same stretch of the same motion.
void cases(benchmark::internal::Benchmark* b) {
    for (int sub : {4, 3, 2})
        for (int engine : {0, 1})
            b->Args({engine, sub});
    b->Iterations(1200)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_ForestFrame)->Apply(cases);
BENCHMARK(BM_IceFrame)->Apply(cases);

int tunnelReport() {
    std::printf("scale sub-steps iterations  28 logs  15+28 logs  15+28 with drags\n");
    for (float scale : {1.0f, 0.625f, 0.42f})
        for (int sub : {1, 2, 3, 4}) {
            for (int it : {10, 20}) {
                PhysicsWorldDef def;
                def.subSteps = sub;
                def.iterations = it;
                int counts[3];
                for (int c = 0; c < 3; ++c) {
                    auto p = bench::makeEnginePattern(true, def, scale);
                    if (c == 0) {
                        p->dropLogs(28);
                    } else {
                        p->dropLogs(15);
                        for (int i = 0; i < 300; ++i)
                            p->frame();
                        p->dropLogs(28);
                        if (c == 2) p->addDrags();
                    }
                    for (int i = 0; i < 20 * 60; ++i)
                        p->frame();
                    counts[c] = p->bodiesBelowFloor();
                }
                std::printf("%5.3f %9d %10d  %7d  %10d  %16d\n", static_cast<double>(scale), sub,
                            it, counts[0], counts[1], counts[2]);
            }
        }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--tunnel") == 0) return tunnelReport();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One tick of a runner stage's frame loop (gameTimer) for each world after 60 s of running, and
// the sprite count after 1 and 10 minutes. The hero is taken off: left alone he would run into
// the first block and hold the world still, and his step has a benchmark of its own.
//   runner_bench [benchmark flags]          Google Benchmark, one case per world
//   runner_bench --ticks WORLD N            fixed work for callgrind: 60 s of frames, N ticks
//   runner_bench --sprites                  nodes on each stage after 1 and 10 minutes
//   runner_bench --full-ticks WORLD N       as --ticks, with the hero and 20 live enemies
//   runner_bench --full-sprites             nodes and heap blocks after 1 and 10 minutes of play
//   runner_bench --drawn-frames CODE N      fixed work for callgrind: N whole frames (update and
//                                           software drawing at 1363x768) of the map (code 0),
//                                           a played runner stage (1..5) or a boss stage (6..10)
//   runner_bench --drawn-codes              the codes --drawn-frames can draw, one a line
//   runner_bench --frame-costs CODE S N     the bot plays the screen (the map, which it leaves
//                                           at once, is left to idle with its animations):
//                                           S frames, then N frames
//                                           (fewer when it leaves the screen sooner),
//                                           each dumped on its own under valgrind
//                                           --tool=callgrind --instr-atstart=no
//                                           --combine-dumps=yes (bench/frame_costs.sh reads the
//                                           worst, p99 and mean), and the allocations per frame
//                                           (the bot's own set aside)
//   runner_bench --frame-sites CODE S N     as --frame-costs without callgrind: where the game's
//                                           allocations of the N frames come from, by caller
//                                           (with those of the frame that leaves the screen)
//   runner_bench --counted-frames CODE S N  as --drawn-frames, S frames, then N frames counted
//                                           alone under valgrind --tool=callgrind
//                                           --instr-atstart=no (every thread, update and drawing)
// BM_StateHash hashes the state of a played stage, as --record and --replay do every second.
// BM_DrawnFrame draws a real frame of the map, of each played runner stage and of each boss
// stage through the engine's software renderer, with the allocations (malloc and new) of each
// frame.
// The full population keeps the hero, who jumps whenever he is on his feet and punches between
// jumps (a scripted player), and tops the spawner's list up to 20 enemies of the world's mix;
// the kill count is held at 0 so the stage is never won.
// The content pack is $TOVAN_CONTENT, else the pack of the build the binary sits in.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/Autoplayer.h"
#include "bench/CountingAllocator.h"
#include "engine/content/ContentPath.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "engine/store/KeyValueStore.h"
#include "game/actors/Counter.h"
#include "game/actors/EnemyManage.h"
#include "game/actors/EnemyObject.h"
#include "game/actors/Tovan.h"
#include "game/app/Globals.h"
#include "game/app/StateHash.h"
#include "game/flow/AssetGroups.h"
#include "game/flow/SceneRouter.h"
#include "game/host/WrapperClass.h"
#include "game/runner/RunnerScene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
engine::ManualClock gClock;

std::string contentDirectory() {
    if (const char* dir = std::getenv("TOVAN_CONTENT"); dir && dir[0]) return dir;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
            "content" / "pack")
        .string();
}

int countNodes(const engine::Node* root) {
    int n = 1;
    for (const engine::Node* child : root->getChildren())
        n += countNodes(child);
    return n;
}

// The drawn benchmarks' frame; the view draws nothing while it is null.
std::unique_ptr<engine::OffscreenRenderer> gScreen;

constexpr int kWorlds = 5;

// A headless stage of the world (or the map, code 0, or a boss stage, codes 6..10), opened as
// the loading scene opens it; without `bKeepHero` the runner's hero is taken off. Null for the
// map and the boss stages.
RunnerScene* openStage(int nWorld, bool bKeepHero = false) {
    engine::Director& d = engine::Director::instance();
    d.reset();
    engine::Clock::setSource(&gClock);
    auto* view = engine::HeadlessView::create("bench", {1363, 768});
    view->setRenderer(gScreen.get());
    d.setView(view);
    engine::ContentPath::setSearchPaths({contentDirectory()});
    resetGlobals();
    winSize = d.getWinSize();
    fScaleX = fScaleY = fScaleN = fScaleRetina = 1;
    nStageNum = nNextStage = nWorld;
    bDragonStage = nWorld > kWorlds;
    if (bDragonStage) nStageNum = nWorld - kWorlds;
    for (int code : {0, nWorld})
        for (const std::string& stem : AssetGroups::stems(code)) {
            engine::TextureCache::instance().addImage(AssetGroups::picture(stem));
            engine::SpriteFrameCache::instance().addSpriteFramesWithFile(
                AssetGroups::frameList(stem));
        }
    engine::Scene* scene = SceneRouter::createScene(nWorld);
    d.runWithScene(scene);
    // The forest asks for its video; the bench does not wait for one.
    WrapperClass::resumeAfterVideo();
    if (nWorld == 0 || bDragonStage) return nullptr;
    auto* stage = static_cast<RunnerScene*>(scene->getChildren().front());
    if (!bKeepHero) {
        stage->pTovan->removeFromParent();
        stage->pTovan = nullptr;
    }
    return stage;
}

constexpr size_t kPopulation = 20;

// The scripted player and the enemy top-up, run before each tick of the full population.
void play(RunnerScene* stage, int64_t nTick) {
    Tovan* hero = stage->pTovan;
    if (hero->nState == Tovan::kRunning) {
        if (nTick % 40 == 0)
            hero->jumpAction();
        else if (nTick % 40 == 20)
            hero->attack(static_cast<int>(nTick / 40 % 2));
    }
    // The kills are not let reach the target: a won stage would walk off to the boss.
    Counter::resetScore();
    EnemyManage* spawner = stage->pEnemyManage;
    while (spawner->vecEnemies.size() < kPopulation)
        spawner->addEnemy(EnemyManage::chooseType(nStageNum));
}

void runFor(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
        engine::Director::instance().mainLoop(kFrame);
}

// The stage's tick on its own: its loop is taken off the scheduler and called here, and what
// the tick hands to the autorelease pool is released as a frame would.
RunnerScene* steadyStage(int nWorld) {
    RunnerScene* stage = openStage(nWorld);
    runFor(60);
    stage->unschedule("gameTimer");
    return stage;
}

void tick(RunnerScene* stage) {
    stage->gameTimer(kFrame);
    engine::AutoreleasePool::instance().drain();
}

void runPlayed(RunnerScene* stage, double seconds, int64_t& nTick) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        play(stage, nTick++);
        engine::Director::instance().mainLoop(kFrame);
    }
}

RunnerScene* steadyPlayedStage(int nWorld, int64_t& nTick) {
    RunnerScene* stage = openStage(nWorld, true);
    runPlayed(stage, 60, nTick);
    stage->unschedule("gameTimer");
    return stage;
}

void BM_GameTimerFullPopulation(benchmark::State& state) {
    const int nWorld = static_cast<int>(state.range(0));
    int64_t nTick = 0;
    RunnerScene* stage = steadyPlayedStage(nWorld, nTick);
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        play(stage, nTick++);
        state.ResumeTiming();
        tick(stage);
        ++ticks;
    }
    state.counters["enemies"] = static_cast<double>(stage->pEnemyManage->vecEnemies.size());
    state.counters["nodes"] = countNodes(stage);
    engine::Director::instance().reset();
}
BENCHMARK(BM_GameTimerFullPopulation)
    ->DenseRange(1, 5)
    ->ArgName("world")
    ->Unit(benchmark::kMicrosecond);

void BM_GameTimer(benchmark::State& state) {
    const int nWorld = static_cast<int>(state.range(0));
    RunnerScene* stage = steadyStage(nWorld);
    const uint64_t allocations = bench::allocationCount();
    int64_t ticks = 0;
    for (auto _ : state) {
        tick(stage);
        ++ticks;
    }
    state.counters["nodes"] = countNodes(stage);
    state.counters["allocs/tick"] =
        static_cast<double>(bench::allocationCount() - allocations) / static_cast<double>(ticks);
    engine::Director::instance().reset();
}
BENCHMARK(BM_GameTimer)->DenseRange(1, 5)->ArgName("world")->Unit(benchmark::kMicrosecond);

// The state hash that a recorded or replayed run takes once per second of game time, on a played
// stage with its full population.
void BM_StateHash(benchmark::State& state) {
    int64_t nTick = 0;
    RunnerScene* stage = steadyPlayedStage(static_cast<int>(state.range(0)), nTick);
    uint64_t hash = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hash ^= StateHash::compute());
    state.counters["nodes"] = countNodes(stage);
    engine::Director::instance().reset();
}
BENCHMARK(BM_StateHash)->DenseRange(1, 5)->ArgName("world")->Unit(benchmark::kMicrosecond);

// The map (code 0), a runner stage played for 10 s by the scripted player, or a boss stage
// (the boss attacks, nobody touches the screen), drawn every frame.
struct DrawnScene {
    RunnerScene* stage = nullptr;
    int64_t nTick = 0;

    explicit DrawnScene(int code) {
        gScreen = engine::OffscreenRenderer::create({1363, 768});
        stage = openStage(code, true);
        for (int i = 0; i < 600; ++i)
            frame();
    }
    ~DrawnScene() {
        engine::Director::instance().reset();
        gScreen.reset();
    }
    void frame() {
        if (stage) play(stage, nTick++);
        engine::Director::instance().mainLoop(kFrame);
    }
    void recordAllocationSites() {
        bench::startRecordingSites();
        for (int i = 0; i < kSiteFrames; ++i)
            frame();
        bench::stopRecordingSites();
    }
    // Allocation sites: frames recorded, callers shown per stack, stacks listed.
    static constexpr int kSiteFrames = 600;
    static constexpr int kSiteDepth = 6;
    static constexpr size_t kSiteLines = 12;
};

// The allocation sites of each drawn case's last run.
std::map<int64_t, std::string> gSitesByCode;

void BM_DrawnFrame(benchmark::State& state) {
    DrawnScene scene(static_cast<int>(state.range(0)));
    const uint64_t allocations = bench::allocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.frame();
        ++frames;
    }
    const engine::FrameStats stats = gScreen->lastFrameStats();
    state.counters["quads"] = stats.quads;
    state.counters["bands"] = gScreen->bandCount();
    // Frame pixels composited in the last frame (the frame has 1363 x 768 = 1.05 M).
    state.counters["px"] = static_cast<double>(gScreen->lastDrawStats().pixels);
    state.counters["pieces"] = static_cast<double>(gScreen->lastDrawStats().pieces);
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocationCount() - allocations) / static_cast<double>(frames);
    // Where they come from, over frames of their own after the timed ones; printed after the
    // table (the last run of each case is the one kept).
    scene.recordAllocationSites();
    gSitesByCode[state.range(0)] = bench::describeSites(
        DrawnScene::kSiteFrames, DrawnScene::kSiteDepth, DrawnScene::kSiteLines);
}

void printAllocationSites() {
    if (gSitesByCode.empty()) return;
    std::printf(
        "\nAllocations per drawn frame by call stack, innermost caller first. (runner_bench) is a "
        "function\nwithout an exported name; [a thread's start] under pixman is a band of the "
        "software renderer\nmaking its image over a picture region drawn for the first time.\n");
    for (const auto& [code, sites] : gSitesByCode)
        std::printf("\ncode %lld, allocations per drawn frame by caller (%d frames):\n%s",
                    static_cast<long long>(code), DrawnScene::kSiteFrames, sites.c_str());
}

// The map, every runner stage and every boss stage the routing table has a scene for.
void drawnCodes(benchmark::internal::Benchmark* b) {
    for (int code = 0; code < SceneRouter::kCodeCount; ++code)
        if (SceneRouter::hasScene(code)) b->Arg(code);
}
BENCHMARK(BM_DrawnFrame)
    ->Apply(drawnCodes)
    ->ArgName("code")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The screen played by the bot for `warm` frames, then `counted` frames each dumped apart to
// callgrind; prints the allocations of the counted frames, the bot's own taken out, and with
// `sites` where they come from.
int frameCosts(int code, int warm, int counted, bool sites = false) {
    gScreen = engine::OffscreenRenderer::create({1363, 768});
    openStage(code, true);
    autoplay::Settings settings;
    // A stage is played as the bot plays it alone. On the map the bot taps the first world within
    // three seconds, which would leave nothing to measure: the map is measured as a player sees
    // it while choosing, every animation running and nothing tapped.
    if (code > 0) settings.nOnlyStage = code;
    autoplay::Autoplayer bot(settings);
    const bool botPlays = code > 0;
    engine::Director& director = engine::Director::instance();
    // Held so that no later scene can take its place in memory and pass for it.
    const engine::RefPtr<engine::Scene> opened(director.getRunningScene());
    std::vector<engine::TouchPoint> points(1);
    // Returns the allocations the game made in the frame.
    auto frame = [&] {
        const uint64_t before = bench::allocationCount();
        if (sites) bench::stopRecordingSites();
        std::vector<autoplay::PlayerInput> inputs;
        if (botPlays) inputs = bot.frame(director.getGameTime());
        if (sites) bench::resumeRecordingSites();
        const uint64_t botOwn = bench::allocationCount() - before;
        using Phase = engine::EventDispatcher::Phase;
        for (const autoplay::PlayerInput& in : inputs) {
            if (in.kind == autoplay::PlayerInput::Kind::Tilt) {
                engine::Acceleration a;
                a.x = in.x;
                a.y = in.y;
                a.z = in.z;
                a.timestamp = director.getGameTime();
                director.getEventDispatcher().dispatchAcceleration(a);
                continue;
            }
            points[0] = {in.touchId, in.point};
            const Phase phase = in.kind == autoplay::PlayerInput::Kind::Down   ? Phase::Began
                                : in.kind == autoplay::PlayerInput::Kind::Move ? Phase::Moved
                                                                               : Phase::Ended;
            director.getEventDispatcher().dispatchTouches(phase, points);
        }
        director.mainLoop(kFrame);
        return bench::allocationCount() - before - botOwn;
    };
    for (int i = 0; i < warm; ++i) {
        frame();
        if (director.getRunningScene() != opened) {
            std::fprintf(stderr, "code %d: the bot left the screen at warm-up frame %d\n", code,
                         i + 1);
            return 1;
        }
    }
    std::vector<uint64_t> allocations;
    allocations.reserve(static_cast<size_t>(counted));
    // Frames are the screen's while it runs: once the bot has left it (a stage won, the map
    // left for a stage), the frame that changed screens and those after are the next screen's
    // (its loading), not counted here.
    bool left = false;
    if (sites) bench::startRecordingSites();
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < counted; ++i) {
        const uint64_t made = frame();
        if (director.getRunningScene() != opened) {
            CALLGRIND_ZERO_STATS;
            left = true;
            break;
        }
        allocations.push_back(made);
        CALLGRIND_DUMP_STATS;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    if (sites) bench::stopRecordingSites();
    counted = static_cast<int>(allocations.size());
    uint64_t total = 0, worst = 0;
    int framesAllocating = 0;
    for (uint64_t n : allocations) {
        total += n;
        worst = std::max(worst, n);
        framesAllocating += n > 0;
    }
    std::printf(
        "code %d: %d frames, allocations per frame %.3f (worst %llu, %d frames allocate)%s\n", code,
        counted, counted ? static_cast<double>(total) / counted : 0.0,
        static_cast<unsigned long long>(worst), framesAllocating,
        left ? "; then the screen was left" : "");
    // Three callers tell where an allocation is made; every site is listed.
    if (sites && counted > 0) std::printf("%s", bench::describeSites(counted, 3, 1000).c_str());
    director.reset();
    gScreen.reset();
    return 0;
}

int printSpriteCounts() {
    std::printf("%-6s %14s %14s\n", "world", "nodes at 1 min", "nodes at 10 min");
    for (int nWorld = 1; nWorld <= 5; ++nWorld) {
        RunnerScene* stage = openStage(nWorld);
        runFor(60);
        const int atOne = countNodes(stage);
        runFor(540);
        std::printf("%-6d %14d %14d\n", nWorld, atOne, countNodes(stage));
    }
    engine::Director::instance().reset();
    return 0;
}

int printPlayedCounts() {
    std::printf("%-6s %14s %15s %16s %17s\n", "world", "nodes at 1 min", "nodes at 10 min",
                "allocs live 1 min", "allocs live 10 min");
    for (int nWorld = 1; nWorld <= 5; ++nWorld) {
        int64_t nTick = 0;
        RunnerScene* stage = openStage(nWorld, true);
        runPlayed(stage, 60, nTick);
        const int atOne = countNodes(stage);
        const int64_t liveOne = bench::liveAllocationCount();
        runPlayed(stage, 540, nTick);
        std::printf("%-6d %14d %15d %16lld %17lld\n", nWorld, atOne, countNodes(stage),
                    static_cast<long long>(liveOne),
                    static_cast<long long>(bench::liveAllocationCount()));
    }
    engine::Director::instance().reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Without its pack every screen would be measured nearly empty.
    const std::string pack = contentDirectory();
    if (!std::filesystem::is_regular_file(std::filesystem::path(pack) /
                                          AssetGroups::frameList(AssetGroups::stems(0).front()))) {
        std::fprintf(stderr, "runner_bench: no content pack in %s (set TOVAN_CONTENT)\n",
                     pack.c_str());
        return 2;
    }
    // Each run plays from a fresh start and leaves the player's progress alone: progress saved
    // by an earlier run would change what the map shows and how soon the bot leaves it.
    engine::KeyValueStore::setInstance(engine::KeyValueStore::inMemory({}));
    // The hero's development lines (his bumps into blocks) would fill the report.
    engine::Log::setSilent(true);
    if (argc == 4 && std::strcmp(argv[1], "--ticks") == 0) {
        RunnerScene* stage = steadyStage(std::atoi(argv[2]));
        const int n = std::atoi(argv[3]);
        for (int i = 0; i < n; ++i)
            tick(stage);
        std::printf("world %s: %d ticks, %d nodes\n", argv[2], n, countNodes(stage));
        engine::Director::instance().reset();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--full-ticks") == 0) {
        int64_t nTick = 0;
        RunnerScene* stage = steadyPlayedStage(std::atoi(argv[2]), nTick);
        const int n = std::atoi(argv[3]);
        for (int i = 0; i < n; ++i) {
            play(stage, nTick++);
            tick(stage);
        }
        std::printf("world %s: %d ticks, %d nodes, %zu enemies\n", argv[2], n, countNodes(stage),
                    stage->pEnemyManage->vecEnemies.size());
        engine::Director::instance().reset();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--drawn-frames") == 0) {
        const int n = std::atoi(argv[3]);
        DrawnScene scene(std::atoi(argv[2]));
        const uint64_t allocations = bench::allocationCount();
        for (int i = 0; i < n; ++i)
            scene.frame();
        std::printf("code %s: %d drawn frames, %llu allocations\n", argv[2], n,
                    static_cast<unsigned long long>(bench::allocationCount() - allocations));
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--counted-frames") == 0) {
        DrawnScene scene(std::atoi(argv[2]));
        for (int i = std::atoi(argv[3]); i > 0; --i)
            scene.frame();
        const int n = std::atoi(argv[4]);
        CALLGRIND_START_INSTRUMENTATION;
        for (int i = 0; i < n; ++i)
            scene.frame();
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("code %s: %d frames counted\n", argv[2], n);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--frame-costs") == 0)
        return frameCosts(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 5 && std::strcmp(argv[1], "--frame-sites") == 0)
        return frameCosts(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), true);
    if (argc == 2 && std::strcmp(argv[1], "--drawn-codes") == 0) {
        for (int code = 0; code < SceneRouter::kCodeCount; ++code)
            if (SceneRouter::hasScene(code)) std::printf("%d\n", code);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--sprites") == 0) return printSpriteCounts();
    if (argc == 2 && std::strcmp(argv[1], "--full-sprites") == 0) return printPlayedCounts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printAllocationSites();
    return 0;
}

// A fight paused and resumed anywhere is the fight it would have been without the pause: frame
// for frame the same stage once the pause's own frames are left out, so no point is lost and
// every catch is made. The ice fight (rocks in the air, in bounce and on their way past the hero,
// a hit reaction under way) and the cloud fight (webs shot at birds), paused through the pause
// button and through going to the background the way a lost window focus does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Application.h"
#include "game/actors/Counter.h"
#include "game/app/NativeEntry.h"
#include "game/app/StateHash.h"
#include "game/bosses/LevelThreeMonsterScene.h"
#include "game/bosses/LevelTwoMonsterScene.h"
#include "tests/game/bosses/BossFixture.h"

namespace {

using boss_test::kFollowUpFrames;
using boss_test::kPopInFrames;

constexpr long kSeed = 4242;
// Fight frames played in every run.
constexpr int kFightFrames = 1800;
// Frames the overlay stays up beyond its pop-in.
constexpr int kExtraPauseFrames = 37;
// The cloud fight's trigger finger: a shot every this many fight frames.
constexpr int kShotEvery = 21;

enum class PauseWay { Button, Background };

struct PauseCase {
    const char* pName;
    int nWorld;
    // Fight frames before which the fight is paused, in order.
    std::vector<int> vecPauseAt;
    PauseWay way;
};

// What a run leaves to compare: the score after every second of the fight, the stage's and the
// physics world's hashes at its end, and what the fight counted on its way.
struct Outcome {
    std::vector<int> vecScores;
    uint64_t nStageHash = 0;
    uint64_t nPhysicsHash = 0;
    int nPenalties = 0;
    int nHits = 0;
};

class PausedFightTest : public boss_test::BossFixture,
                        public ::testing::WithParamInterface<PauseCase> {
  protected:
    // The input every run gets at fight frame f: none in the ice (the hero stands where he
    // starts and returns what comes at him), a shot now and then in the cloud.
    void playerInput(BossScene* boss, int nWorld, int f) {
        if (nWorld != 3 || f % kShotEvery != 0) return;
        auto* cloud = static_cast<LevelThreeMonsterScene*>(boss);
        pressAt(centreOf(cloud->pFireItem), 7);
    }

    // A tap begun and ended between two frames, so it takes no frame of the fight's.
    void pressAt(engine::Vec2 p, int nId) {
        driver().touchBegin(nId, p);
        driver().touchEnd(nId, p);
    }
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace(
            {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
    }

    // Up the overlay comes the way the case says, stays a while and goes with the play button.
    void pauseAndResume(BossScene* boss, PauseWay way) {
        engine::Application* app =
            way == PauseWay::Background ? engine::Application::getInstance() : nullptr;
        pressAt(centreOf(boss->pPauseItem), 9);
        ASSERT_TRUE(boss->bPaused);
        if (app) {
            app->applicationDidEnterBackground();
            driver().steps(kExtraPauseFrames);
            app->applicationWillEnterForeground();
        }
        driver().steps(kPopInFrames + kExtraPauseFrames);
        pressAt(centreOf(boss->pPlayItem), 9);
        // The resume comes at the start of a frame, which is then the fight's next frame.
        for (int i = 0; i < 2 * kFollowUpFrames && boss->bPaused; ++i)
            driver().step();
        ASSERT_FALSE(boss->bPaused);
    }

    template <typename Stage>
    Outcome play(int nWorld, const std::vector<int>& vecPauseAt, PauseWay way) {
        // Every run opens its stage in place of a scene already running, so that each starts on
        // the same frame.
        runScene(engine::Scene::create());
        tovan_native_init();  // the application object, which the background reaches
        srand48(kSeed);
        Stage* boss = openBoss<Stage>(nWorld);
        Outcome out;
        size_t nextPause = 0;
        int nLastScore = 0;
        for (int f = 0; f < kFightFrames; ++f) {
            playerInput(boss, nWorld, f);
            // A won fight (the boss leaving) has no pause button.
            if (nextPause < vecPauseAt.size() && vecPauseAt[nextPause] == f && !boss->isDying()) {
                ++nextPause;
                pauseAndResume(boss, way);  // its last frame is fight frame f
                if (HasFatalFailure()) return out;
            } else {
                driver().step();
            }
            if (Counter::nScore > nLastScore) out.nHits += Counter::nScore - nLastScore;
            if (Counter::nScore < nLastScore) out.nPenalties += nLastScore - Counter::nScore;
            nLastScore = Counter::nScore;
            if (f % 60 == 59) out.vecScores.push_back(Counter::nScore);
        }
        out.nStageHash = StateHash::ofTree(boss);
        if (engine::PhysicsWorld* world = boss->getScene()->getPhysicsWorld())
            out.nPhysicsHash = world->stateHash();
        return out;
    }

    Outcome playWorld(int nWorld, const std::vector<int>& vecPauseAt, PauseWay way) {
        return nWorld == 2 ? play<LevelTwoMonsterScene>(nWorld, vecPauseAt, way)
                           : play<LevelThreeMonsterScene>(nWorld, vecPauseAt, way);
    }
};

TEST_P(PausedFightTest, LosesNoPointAndCatchesAsOftenAsTheFightNeverPaused) {
    const PauseCase& c = GetParam();
    const Outcome plain = playWorld(c.nWorld, {}, c.way);
    // The fight has something to lose: hits made, and in the ice points taken off.
    ASSERT_GE(plain.nHits, 2);
    if (c.nWorld == 2) {
        ASSERT_GE(plain.nPenalties, 1);
    }

    const Outcome paused = playWorld(c.nWorld, c.vecPauseAt, c.way);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(paused.vecScores, plain.vecScores);
    EXPECT_EQ(paused.nHits, plain.nHits);
    EXPECT_EQ(paused.nPenalties, plain.nPenalties);
    EXPECT_EQ(paused.nPhysicsHash, plain.nPhysicsHash);
    EXPECT_EQ(paused.nStageHash, plain.nStageHash) << "the same stage at the same fight time";
}

// Pauses all through the fight, a few prime numbers of frames apart so that they fall on every
// phase of a spit, a bounce, a reaction, a flight.
std::vector<int> everyFrames(int nStart, int nGap) {
    std::vector<int> at;
    for (int f = nStart; f < kFightFrames; f += nGap)
        at.push_back(f);
    return at;
}

INSTANTIATE_TEST_SUITE_P(
    Fights, PausedFightTest,
    ::testing::Values(
        PauseCase{"IceOnce", 2, {1}, PauseWay::Button},
        PauseCase{"IceAllThrough", 2, everyFrames(23, 89), PauseWay::Button},
        PauseCase{"IceInTheBackground", 2, everyFrames(61, 211), PauseWay::Background},
        PauseCase{"CloudAllThrough", 3, everyFrames(13, 97), PauseWay::Button},
        PauseCase{"CloudInTheBackground", 3, everyFrames(47, 193), PauseWay::Background}),
    [](const ::testing::TestParamInfo<PauseCase>& param) {
        return std::string(param.param.pName);
    });

}  // namespace

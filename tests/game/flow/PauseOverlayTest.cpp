// The pause overlay on every runner world: what pausing holds still and what runs on, the
// buttons' pop-in, the resume 0.7 s after the play button, sound off, and one follow-up per
// pause whatever else is tapped during the pop-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "game/actors/EnemyManage.h"
#include "game/actors/Grum.h"
#include "game/actors/Tovan.h"
#include "tests/game/flow/PauseFixture.h"

namespace {

using pause_test::kFollowUpFrames;
using pause_test::kPopInFrames;
using EffectState = engine::RecordingAudioEngine::EffectState;

// Only direct children of the front layer are looked at, and the first particle system found is
// returned. Null means there is none, so the caller asserts on the result before using it.
engine::ParticleSystem* emitterOf(RunnerScene* stage) {
    for (engine::Node* child : stage->pFrontLayer->getChildren())
        if (auto* emitter = dynamic_cast<engine::ParticleSystem*>(child)) return emitter;
    return nullptr;
}

// The positions are copied out, so one call before and one after a run of frames can be compared
// as whole vectors. A single moved piece is enough to make them differ.
std::vector<engine::Vec2> skyPositions(RunnerScene* stage) {
    std::vector<engine::Vec2> positions;
    for (engine::Sprite* piece : stage->vecSkyPieces)
        positions.push_back(piece->getPosition());
    return positions;
}

// Finds the id by searching the recorded calls for the first playEffect of that path, so it has to
// run before clearCalls wipes the record. 0 stands for not found.
unsigned ambientId(const engine::RecordingAudioEngine& audio, const char* pAmbient) {
    for (const engine::RecordingAudioEngine::Call& call : audio.calls())
        if (call.name == "playEffect" && call.path == pAmbient) return call.id;
    return 0;
}

// The parameter is the world number, passed straight to playStage.
class PauseTest : public pause_test::PauseFixture, public ::testing::WithParamInterface<int> {};

TEST_P(PauseTest, PausingHoldsTheStageHeroAndHazardsWhileTheSceneryAndParticlesRunOn) {
    RunnerScene* stage = playStage(GetParam());
    ASSERT_NE(stage, nullptr);
    stage->createNewObs();
    const unsigned nAmbient = ambientId(audio(), stage->world().pAmbient);
    ASSERT_NE(nAmbient, 0u);
    // The ambient id is already taken, so the record can be emptied. The click count below then
    // covers the pause tap alone.
    audio().clearCalls();

    tapOn(stage->pPauseItem);
    // Read after the tap, not before it: a tap runs frames of its own, and the stage may still
    // scroll during them.
    const float fBlockX = stage->vecBlocks.front()->getPositionX();
    EXPECT_TRUE(stage->pPauseDim->isVisible());
    EXPECT_FALSE(stage->pPauseItem->isVisible());
    EXPECT_FALSE(stage->isTouchEnabled());
    EXPECT_TRUE(stage->isFrozen());
    EXPECT_TRUE(stage->pTovan->pSprite->isFrozen());
    for (const auto& hazard : stage->vecHazards)
        EXPECT_TRUE(hazard->isFrozen());
    EXPECT_TRUE(audio().isMusicPaused());
    EXPECT_EQ(audio().effectState(nAmbient), EffectState::Paused);
    EXPECT_EQ(audio().countCalls("playEffect", "snd/click.mp3"), 1);

    const std::vector<engine::Vec2> sky = skyPositions(stage);
    const engine::ParticleSystem* emitter = emitterOf(stage);
    ASSERT_NE(emitter, nullptr);
    const int nParticles = emitter->getParticleCount();
    const float fHeroY = stage->pTovan->getPositionY();
    // 120 frames are 2 s at 60 frames a second, longer than the whole pop-in, which ends about 90
    // frames after the tap. The stage is therefore checked well after the overlay has come to
    // rest.
    driver().steps(120);
    EXPECT_EQ(stage->vecBlocks.front()->getPositionX(), fBlockX) << "the frame loop ran";
    EXPECT_EQ(stage->pTovan->getPositionY(), fHeroY);
    EXPECT_NE(skyPositions(stage), sky) << "the sky stopped";
    EXPECT_GT(emitter->getParticleCount(), nParticles) << "the particles stopped";
    EXPECT_FALSE(emitter->isFrozen());

    // A tap on the stage itself reaches nobody: touch is off.
    driver().tap({900, 200});
    EXPECT_EQ(stage->pTovan->nState, Tovan::kRunning);
    EXPECT_TRUE(stage->pPauseDim->isVisible());
}

TEST_P(PauseTest, PausingHoldsTheHelpersGlowAndButtonAndEveryEnemyUntilTheResume) {
    RunnerScene* stage = playStage(GetParam());
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->pGrum, nullptr);
    ASSERT_NE(stage->pEnemyManage, nullptr);
    // Two of the world's own mix.
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(stage->pEnemyManage->addEnemy(EnemyManage::chooseType(GetParam())), nullptr);
    pauseAndSettle(stage);
    EXPECT_TRUE(stage->pGrum->pButtonLight->isFrozen());
    EXPECT_FALSE(stage->pGrum->pButton->isEnabled());
    EXPECT_FALSE(stage->pGrum->isFrozen()) << "the helper's own calls go on";
    for (const auto& enemy : stage->pEnemyManage->vecEnemies)
        EXPECT_TRUE(enemy->pBody->isFrozen());

    tapOn(stage->pPlayItem);
    driver().steps(kFollowUpFrames);
    EXPECT_FALSE(stage->pGrum->pButtonLight->isFrozen());
    EXPECT_TRUE(stage->pGrum->pButton->isEnabled());
    for (const auto& enemy : stage->pEnemyManage->vecEnemies)
        EXPECT_FALSE(enemy->pBody->isFrozen());
}

TEST_P(PauseTest, TheButtonsPopInAfterTheirDelaysAndSettleAtFullSize) {
    RunnerScene* stage = playStage(GetParam());
    ASSERT_NE(stage, nullptr);
    // Full size on screen is fScaleY, not 1, so every expected scale below is multiplied by it.
    const float s = fScaleY;
    // Each button waits 0.2, 0.5 or 0.8 s, grows eased to 1.2 in 0.3 s, then goes to 0.9,
    // 1.1, 0.95 and 1, 0.1 s each. Frames after the tap, with the scale expected then.
    struct Check {
        // Counted from the end of the pause tap, not from the previous check.
        int nFrame;
        engine::Node* pItem;
        // Both bounds are inclusive. Equal bounds demand the exact value, as for the 0 before the
        // delay ends and the full size at the end.
        float fLow, fHigh;
    };
    std::vector<Check> checks;
    // The second value is the delay in frames at 60 a second: 0.2 s is 12, 0.5 s is 30 and 0.8 s
    // is 48.
    const std::pair<engine::Node*, int> items[] = {
        {stage->pMenuItem, 12}, {stage->pPlayItem, 30}, {stage->pRestartItem, 48}};
    // For the play button d is 30: still 0 at frame 29, at its 1.2 peak at 48, then 0.9, 1.1 and
    // 0.95 at 54, 60 and 66. At frame 33, 3 of the 18 growing frames have passed; even growth
    // would give 0.2, while the bound allows only about 0.033.
    for (const auto& [pItem, d] : items) {
        checks.push_back({d - 1, pItem, 0, 0});
        // Eased in: a sixth into the grow it is far below a sixth of 1.2.
        checks.push_back({d + 3, pItem, 0.001f * s, 0.2f * s / 6});
        checks.push_back({d + 18, pItem, 1.19f * s, 1.21f * s});
        checks.push_back({d + 24, pItem, 0.89f * s, 0.91f * s});
        checks.push_back({d + 30, pItem, 1.09f * s, 1.11f * s});
        checks.push_back({d + 36, pItem, 0.94f * s, 0.96f * s});
        // The last change ends at d + 42, which is 18 frames of growing and four steps of 6. One
        // frame more lets the scale land exactly on its end value.
        checks.push_back({d + 43, pItem, s, s});
    }
    // The loop below can only run time forward, and the buttons overlap: the menu button's last
    // check is at frame 55, the play button's first at 29. Unsorted, the step count would be 29 -
    // 55 = -26.
    std::stable_sort(checks.begin(), checks.end(),
                     [](const Check& a, const Check& b) { return a.nFrame < b.nFrame; });
    tapOn(stage->pPauseItem);
    int nFrame = 0;
    for (const Check& check : checks) {
        // Only the difference is stepped. Two buttons can share a frame, such as 48 for menu and
        // play, and the second check then asks for 0 steps.
        driver().steps(check.nFrame - nFrame);
        nFrame = check.nFrame;
        SCOPED_TRACE(nFrame);
        EXPECT_GE(check.pItem->getScale(), check.fLow);
        EXPECT_LE(check.pItem->getScale(), check.fHigh);
    }
}

TEST_P(PauseTest, PlayResumesEverything0Point7SecondsLaterAndThePauseWorksAgain) {
    RunnerScene* stage = playStage(GetParam());
    ASSERT_NE(stage, nullptr);
    stage->createNewObs();
    const unsigned nAmbient = ambientId(audio(), stage->world().pAmbient);
    const std::string music = audio().currentMusic();
    audio().clearCalls();
    // The second round shows that a resume leaves the overlay ready for another pause. The audio
    // record is not cleared between rounds, which is why the resumeMusic count is expected to be
    // nRound + 1.
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        pauseAndSettle(stage);
        tapOn(stage->pPlayItem);
        // Stopping two frames short and then running those two pins the resume to a narrow window:
        // too early fails the first checks, too late the second ones.
        driver().steps(kFollowUpFrames - 2);
        EXPECT_TRUE(stage->pPauseDim->isVisible()) << "resumed before 0.7 s";
        EXPECT_TRUE(stage->isFrozen());
        driver().steps(2);
        EXPECT_FALSE(stage->pPauseDim->isVisible());
        EXPECT_TRUE(stage->pPauseItem->isVisible());
        EXPECT_TRUE(stage->isTouchEnabled());
        EXPECT_FALSE(stage->isFrozen());
        EXPECT_FALSE(stage->pTovan->pSprite->isFrozen());
        for (const auto& hazard : stage->vecHazards)
            EXPECT_FALSE(hazard->isFrozen());
        // Each button must be back at 0, the scale from which the next pop-in starts.
        for (engine::Node* item : {stage->pMenuItem, stage->pPlayItem, stage->pRestartItem})
            EXPECT_EQ(item->getScale(), 0);
        EXPECT_TRUE(audio().isMusicPlaying());
        EXPECT_EQ(audio().currentMusic(), music);
        EXPECT_EQ(audio().effectState(nAmbient), EffectState::Playing);
        EXPECT_EQ(audio().countCalls("resumeMusic"), nRound + 1);
    }
    // The world scrolls again and the hero takes taps again.
    const float fBlockX = stage->vecBlocks.front()->getPositionX();
    // No separate steps are needed before the checks, as the tap itself runs the frames that
    // scroll the block. The same spot had no effect on the hero while paused.
    driver().tap({900, 200});
    EXPECT_LT(stage->vecBlocks.front()->getPositionX(), fBlockX);
    EXPECT_NE(stage->pTovan->nState, Tovan::kRunning);
}

TEST_P(PauseTest, WithTheSoundOffPausingAndResumingMakeNoSoundAndLeaveTheMusicAlone) {
    RunnerScene* stage = playStage(GetParam());
    ASSERT_NE(stage, nullptr);
    // The music has to be playing before the sound is switched off, or the final check that it
    // still plays would prove nothing.
    ASSERT_TRUE(audio().isMusicPlaying());
    bSoundStatus = false;
    audio().clearCalls();
    pauseAndSettle(stage);
    EXPECT_TRUE(stage->isFrozen());
    tapOn(stage->pPlayItem);
    driver().steps(kFollowUpFrames);
    EXPECT_FALSE(stage->isFrozen());
    // The name is streamed only when the check fails, and then there is at least one call, so
    // front() is not reached on an empty list.
    EXPECT_TRUE(audio().calls().empty()) << audio().calls().front().name;
    EXPECT_TRUE(audio().isMusicPlaying());
}

// Range leaves out its end, so this runs worlds 1 to 5.
INSTANTIATE_TEST_SUITE_P(EveryWorld, PauseTest, ::testing::Range(1, 6), runner_test::worldName);

// Two overlay taps in one pause: only the first is taken.
enum class Button { Play, Menu, Restart };

// One row of the table: the follow-up must be that of the first button, whatever the second is.
struct DoubleTap {
    const char* pName;
    Button first;
    Button second;
    int nGapFrames;  // from the first tap's end to the second's start
};

// The gaps are short enough that the second button is still over half size when tapped, which the
// test asserts.
const DoubleTap kDoubleTaps[] = {
    {"PlayTwice", Button::Play, Button::Play, 1},
    {"PlayThenRestart", Button::Play, Button::Restart, 6},
    {"PlayThenMenu", Button::Play, Button::Menu, 2},
    {"MenuThenRestart", Button::Menu, Button::Restart, 6},
    {"RestartThenMenu", Button::Restart, Button::Menu, 2},
    {"RestartTwice", Button::Restart, Button::Restart, 10},
    {"MenuTwice", Button::Menu, Button::Menu, 1},
};

// GoogleTest finds this by argument type; without it a failing row would be printed as raw bytes.
void PrintTo(const DoubleTap& c, std::ostream* os) {
    *os << c.pName;
}

class DoubleTapTest : public pause_test::PauseFixture,
                      public ::testing::WithParamInterface<DoubleTap> {
  protected:
    engine::Node* button(RunnerScene* stage, Button b) {
        switch (b) {
            case Button::Play:
                return stage->pPlayItem;
            case Button::Menu:
                return stage->pMenuItem;
            default:
                return stage->pRestartItem;
        }
    }
};

TEST_P(DoubleTapTest, OnlyTheFirstOverlayTapOfAPauseHasAFollowUp) {
    const DoubleTap& c = GetParam();
    // World 2 is fixed because the music path, the LevelTwoScene check and the nPrevStage value
    // below all belong to it. Change them together.
    RunnerScene* stage = playStage(2);
    ASSERT_NE(stage, nullptr);
    pauseAndSettle(stage);
    // Drops the click of the pause button, so the one click expected below is that of the first
    // overlay tap.
    audio().clearCalls();
    tapOn(button(stage, c.first));
    driver().steps(c.nGapFrames);
    engine::Node* second = button(stage, c.second);
    ASSERT_GT(second->getScale(), 0.5f) << "the second tap would miss its button";
    tapOn(second);
    // Twice the follow-up time, so that a follow-up wrongly started by the second tap would also
    // have come due.
    driver().steps(2 * kFollowUpFrames);

    EXPECT_EQ(audio().countCalls("playEffect", "snd/click.mp3"), 1);
    const int nResumes = audio().countCalls("resumeMusic");
    const int nRestarts = audio().countCalls("playMusic", "snd/Rvx_gameplay_looped.mp3");
    // Left for the map: through the loading scene to the map, no runner stage on.
    const bool bLeft = runner_test::stageOf(runningScene()) == nullptr && nPrevStage == 2;
    switch (c.first) {
        case Button::Play:
            EXPECT_EQ(nResumes, 1);
            EXPECT_EQ(nRestarts, 0);
            EXPECT_EQ(runner_test::stageOf(runningScene()), stage);
            EXPECT_FALSE(stage->pauseOverlay.isPaused());
            EXPECT_EQ(stage->pRestartItem->getScale(), 0);
            break;
        case Button::Menu:
            EXPECT_EQ(nResumes, 0);
            EXPECT_EQ(nRestarts, 0);
            EXPECT_TRUE(bLeft);
            // 0 is the routing code of the world map.
            EXPECT_EQ(nNextStage, 0);
            break;
        case Button::Restart:
            EXPECT_EQ(nResumes, 0);
            // The restart sound and the new stage's own music: one restart.
            EXPECT_EQ(nRestarts, 2);
            EXPECT_FALSE(bLeft);
            // The fixture's reference keeps the old stage alive, so a new stage cannot be given
            // the same address and the pointers can be compared.
            EXPECT_NE(runner_test::stageOf(runningScene()), stage);
            EXPECT_NE(dynamic_cast<LevelTwoScene*>(runner_test::stageOf(runningScene())), nullptr);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, DoubleTapTest, ::testing::ValuesIn(kDoubleTaps),
                         [](const ::testing::TestParamInfo<DoubleTap>& tap) {
                             return tap.param.pName;
                         });

class PauseEarlyTapTest : public pause_test::PauseFixture {};

TEST_F(PauseEarlyTapTest, PlayTappedDuringThePopInLeavesNoButtonGrowingBack) {
    RunnerScene* stage = playStage(1);
    ASSERT_NE(stage, nullptr);
    tapOn(stage->pPauseItem);
    // Growing starts at frame 30 for play and 48 for restart, so frame 44 lies between the two.
    driver().steps(44);  // the play button is growing; the restart button has not begun
    ASSERT_GT(stage->pPlayItem->getScale(), 0.3f);
    ASSERT_EQ(stage->pRestartItem->getScale(), 0);
    tapOn(stage->pPlayItem);
    // The extra 90 frames cover the restart button's 48 of delay and 42 of pop-in. Had its
    // animation outlived the play tap, it would stand at full size by now.
    driver().steps(kFollowUpFrames + 90);
    EXPECT_FALSE(stage->pauseOverlay.isPaused());
    EXPECT_FALSE(stage->isFrozen());
    for (engine::Node* item : {stage->pMenuItem, stage->pPlayItem, stage->pRestartItem})
        EXPECT_EQ(item->getScale(), 0);
}

}  // namespace

// The hero's actions: creation, the state table (jumps, punches, the combo, hurts), each
// animation with what follows it, the footsteps loop, and the random draws in their order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/game/actors/HeroFixture.h"

namespace {

using engine::RecordingAudioEngine;
using hero_test::HeroFixture;
using hero_test::kFrame;

// Drives the hero through his action calls and checks the state, the picture on his body, the
// recorded audio calls and the random draws that result. Each test starts from a freshly opened
// first world, with the calls made while opening dropped from the audio log. Time moves only
// through frames(), which runs engine actions (animations and the delayed jump impulse) but not
// the hero's own step, so speed and position change only where an action or the test sets them.
// goStand serves throughout as the way back to running between cases, and nJumpCount has to be
// cleared separately.
class HeroActionsTest : public HeroFixture {
  protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_TRUE(openHero(1));
        audio().clearCalls();
    }

    // Effects played whose path starts with the prefix.
    int effectsPlayed(const std::string& prefix) {
        int n = 0;
        // rfind with start position 0 can match only at the very beginning. A full path therefore
        // counts one file, while a shorter prefix such as "snd/character_jump" counts all its
        // numbered variants together.
        for (const RecordingAudioEngine::Call& call : audio().calls())
            if (call.name == "playEffect" && call.path.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    RecordingAudioEngine::EffectState steps() { return audio().effectState(hero->nStepSoundId); }
    // Engine frames (no motion) until he is running again; how long that took.
    float secondsUntilRunning(float fLimit = 3) {
        int n = 0;
        // The limit makes an animation that never ends return about 3 s and fail the caller's
        // comparison instead of hanging. If he is running already, the result is 0, so callers put
        // him in another state first.
        while (hero->nState != Tovan::kRunning && n * kFrame < fLimit) {
            frames(1);
            ++n;
        }
        return static_cast<float>(n) * kFrame;
    }
};

TEST_F(HeroActionsTest, OnTheStageHeRunsAtHisPlaceWithTheFootstepsLooping) {
    EXPECT_EQ(hero->pGameLayer, stage);
    EXPECT_EQ(hero->getParent(), stage->pFrontLayer);
    EXPECT_EQ(hero->getLocalZOrder(), 100);
    EXPECT_EQ(hero->getPosition(), engine::Vec2(Tovan::initX(), Tovan::initY()));
    EXPECT_EQ(Tovan::initX(), 0.25f * winSize.width);
    EXPECT_EQ(Tovan::initY(), 100 * fScaleY);
    EXPECT_EQ(Tovan::getW(), 105 * fScaleY);
    EXPECT_EQ(Tovan::getH(), 180 * fScaleY);
    EXPECT_EQ(hero->getChildrenCount(), 1u);
    EXPECT_EQ(hero->pSprite->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(hero->pSprite->getScale(), fScaleY);
    EXPECT_EQ(hero->nState, Tovan::kRunning);
    EXPECT_TRUE(showsOneOf("run%02d.png", 1, 17));
    ASSERT_NE(hero->nStepSoundId, 0u);
    EXPECT_EQ(steps(), RecordingAudioEngine::EffectState::Playing);
    EXPECT_TRUE(audio().isEffectLooping(hero->nStepSoundId));
    // "run" loops for ever: 17 frames of 0.04 s, and again.
    frames(60);
    EXPECT_EQ(hero->pSprite->getNumberOfRunningActions(), 1);
    EXPECT_TRUE(showsOneOf("run%02d.png", 1, 17));
}

TEST_F(HeroActionsTest, WithSoundOffThereIsNoFootstepsLoopAndNoSoundAtAll) {
    bSoundStatus = false;
    // The stage is opened again because the hero from SetUp was created with sound on and already
    // has a footsteps loop.
    ASSERT_TRUE(openHero(1));
    audio().clearCalls();
    EXPECT_EQ(hero->nStepSoundId, 0u);
    hero->jumpAction();
    frames(10);
    // After ten frames the impulse has made him jump, and punches are ignored in that state.
    // goStand puts him back to running so that the attacks below are really taken.
    hero->goStand();
    hero->attack(0);
    hero->attack(2);
    hero->hitAction(0);
    frames(60);
    EXPECT_TRUE(audio().calls().empty());
    EXPECT_EQ(hero->nState, Tovan::kRunning);
}

TEST_F(HeroActionsTest, TheRandomDrawsAreTheSameWithSoundOnOrOff) {
    // The number drawn at the end shows how many draws the actions used: one draw more or less
    // with sound off would shift the sequence and return another value. Resetting the state and
    // the jump count first makes both runs take the same path, since the first run leaves him
    // hurt, where a jump is refused.
    auto drawAfterActions = [this]() {
        hero->goStand();
        hero->nJumpCount = 0;
        srand48(99);
        hero->jumpAction();
        hero->goStand();
        hero->attack(1);
        hero->hitAction(0);
        return lrand48();
    };
    const long nWithSound = drawAfterActions();
    bSoundStatus = false;
    EXPECT_EQ(drawAfterActions(), nWithSound);
}

// Each action: the frames it shows first, how long it plays and what follows.
struct AnimationCase {
    const char* pName;
    const char* pFormat;    // its frames
    int nFirst, nFirstAlt;  // the number of its first frame (a hurt starts on either picture)
    float fSeconds;         // 0: it does not end in goStand
};

// Each length is the number of pictures times the time per picture: the landing takes 13 * 0.03 =
// 0.39 s, and "punch3", the combo's animation, 28 * 0.04 = 1.12 s.
const AnimationCase kAnimations[] = {
    {"landing", "jump%02d.png", 19, 19, 13 * 0.03f},
    {"punch1", "punch1_%02d.png", 1, 1, 16 * 0.04f},
    {"punch2", "punch2_%02d.png", 1, 1, 14 * 0.04f},
    {"punch3", "punch4_%02d.png", 1, 1, 28 * 0.04f},
    {"hit1", "hit1-%d.png", 1, 2, 15 * 0.04f},
    {"hit2", "hit2-%d.png", 1, 2, 15 * 0.04f},
    {"jump", "jump%02d.png", 1, 1, 0},
};

TEST_F(HeroActionsTest, EachAnimationShowsItsFramesAndOneShotsEndInRunning) {
    for (const AnimationCase& c : kAnimations) {
        SCOPED_TRACE(c.pName);
        hero->goStand();
        // Zero is a marker: the normal speed found after the animation must have been set by its
        // ending.
        stage->fScrollSpeed = 0;
        hero->nState = Tovan::kPunching;  // doAction itself leaves the state alone
        hero->doAction(c.pName);
        EXPECT_EQ(hero->nState, Tovan::kPunching);
        // One action means the new animation replaced the previous one rather than running beside
        // it.
        EXPECT_EQ(hero->pSprite->getNumberOfRunningActions(), 1);
        frames(1);
        EXPECT_TRUE(showsOneOf(c.pFormat, c.nFirst, c.nFirstAlt));
        if (c.fSeconds == 0) {
            frames(120);
            EXPECT_TRUE(shows("jump18.png"));  // held on its last frame
            EXPECT_EQ(hero->nState, Tovan::kPunching);
            continue;
        }
        // kFrame accounts for the frame already run above. An ending shows only at a frame
        // boundary, hence the tolerance: 0.64 s is 38.4 frames, so punch1 is seen to end at the
        // 39th.
        const float fTook = kFrame + secondsUntilRunning();
        EXPECT_NEAR(fTook, c.fSeconds, 1.5f * kFrame);
        EXPECT_FLOAT_EQ(stage->fScrollSpeed, 4 * fScaleY);
        frames(1);
        EXPECT_TRUE(showsOneOf("run%02d.png", 1, 2));
    }
}

TEST_F(HeroActionsTest, AnUnknownActionNameStopsNothing) {
    hero->doAction("punch1");
    frames(5);
    hero->doAction("punch");
    hero->doAction("Punch1");
    hero->doAction("");
    EXPECT_EQ(hero->pSprite->getNumberOfRunningActions(), 1);
    frames(1);
    // Six frames are about 0.1 s, which at 0.04 s a picture is the second or third one. A restart
    // by one of the unknown names would show the first again.
    EXPECT_TRUE(showsOneOf("punch1_%02d.png", 2, 3));
}

TEST_F(HeroActionsTest, TheHurtAnimationFlickersBetweenTheKindsTwoPicturesInTheDrawnOrder) {
    srand48(1234);
    std::vector<engine::SpriteFrame*> expected;
    auto& cache = engine::SpriteFrameCache::instance();
    // This takes the same 15 draws the animation will take, each giving picture 1 or 2. Seeding
    // again with the same number then replays them inside createHitAnim.
    for (int i = 0; i < 15; ++i)
        expected.push_back(
            cache.findSpriteFrame("hit2-" + std::to_string(1 + lrand48() % 2) + ".png"));
    srand48(1234);
    engine::Animation* animation = hero->createHitAnim(2, 0.05f);
    ASSERT_EQ(animation->getFrames().size(), 15u);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(animation->getFrames()[i].get(), expected[i]) << i;
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.05f);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_FALSE(animation->getRestoreOriginalFrame());
}

TEST_F(HeroActionsTest, AHurtDrawsItsSoundThenItsKindThenItsFrames) {
    for (long nSeed : {1L, 2L, 3L, 4L, 5L, 6L}) {
        SCOPED_TRACE(nSeed);
        hero->goStand();
        audio().clearCalls();
        srand48(nSeed);
        // The draws are made here in the order hitAction must make them: a remainder of 2 picks
        // character_hurt3.mp3, then an odd second draw picks the hit2 pictures. Swapping the two
        // inside hitAction would give other results for some seeds.
        const long nSound = 1 + lrand48() % 3;
        const bool bKindTwo = lrand48() % 2 == 1;
        srand48(nSeed);
        hero->hitAction(0);
        EXPECT_EQ(hero->nState, Tovan::kHurt);
        EXPECT_EQ(effectsPlayed("snd/character_hurt" + std::to_string(nSound) + ".mp3"), 1);
        EXPECT_EQ(steps(), RecordingAudioEngine::EffectState::Paused);
        frames(1);
        EXPECT_TRUE(showsOneOf(bKindTwo ? "hit2-%d.png" : "hit1-%d.png", 1, 2));
    }
}

TEST_F(HeroActionsTest, JumpAndPunchSoundsAreDrawnVariants) {
    for (long nSeed : {7L, 8L, 9L, 10L}) {
        SCOPED_TRACE(nSeed);
        srand48(nSeed);
        const long nJump = 1 + lrand48() % 2;
        srand48(nSeed);
        hero->goStand();
        // Without the reset the count would grow with each seed, and from the third jump on there
        // would be no sound.
        hero->nJumpCount = 0;
        audio().clearCalls();
        hero->jumpAction();
        EXPECT_EQ(effectsPlayed("snd/character_jump" + std::to_string(nJump) + ".mp3"), 1);

        hero->goStand();
        srand48(nSeed);
        const long nAttack = 1 + lrand48() % 3;
        srand48(nSeed);
        // Odd seeds throw kind 1 (punch2) and even ones kind 0 (punch1), so both kinds are
        // covered.
        hero->attack(static_cast<int>(nSeed % 2));
        EXPECT_EQ(effectsPlayed("snd/character_attack" + std::to_string(nAttack) + ".mp3"), 1);
        frames(1);
        EXPECT_TRUE(shows(nSeed % 2 ? "punch2_01.png" : "punch1_01.png"));
    }
}

TEST_F(HeroActionsTest, AJumpWhileHurtIsRefusedAndCountsNothing) {
    hero->hitAction(0);
    audio().clearCalls();
    hero->jumpAction();
    EXPECT_EQ(hero->nJumpCount, 0);
    EXPECT_TRUE(audio().calls().empty());
    // Twelve frames are 0.2 s, twice the impulse's delay but well within the 0.6 s hurt, so an
    // impulse wrongly queued would show up here.
    frames(12);
    EXPECT_EQ(hero->nState, Tovan::kHurt);
    EXPECT_EQ(hero->fVelocityY, 0);
}

TEST_F(HeroActionsTest, ASecondJumpInTheAirIsTakenAndAThirdOnlyCounts) {
    hero->jumpAction();
    frames(12);
    ASSERT_EQ(hero->nState, Tovan::kJumping);
    // A falling speed set by hand tells the impulses apart: only a new one can turn -3 into 26 *
    // fScaleY, as gravity does not run in frames().
    hero->fVelocityY = -3;
    hero->jumpAction();
    frames(7);
    EXPECT_EQ(hero->nJumpCount, 2);
    EXPECT_FLOAT_EQ(hero->fVelocityY, 26 * fScaleY);
    hero->fVelocityY = -3;
    const int nCalls = static_cast<int>(audio().calls().size());
    hero->jumpAction();
    EXPECT_EQ(hero->nJumpCount, 3);
    EXPECT_EQ(static_cast<int>(audio().calls().size()), nCalls);
    // The delayed impulse runs on the hero himself and the animations on pSprite, so this count
    // sees only impulses.
    EXPECT_EQ(hero->getNumberOfRunningActions(), 0);  // no third impulse is on its way
    frames(12);
    EXPECT_FLOAT_EQ(hero->fVelocityY, -3);
    EXPECT_EQ(effectsPlayed("snd/character_jump"), 2);
}

TEST_F(HeroActionsTest, APunchInTheFirstTenthOfAJumpIsTakenAndTheImpulseStillComes) {
    hero->jumpAction();
    // Two frames are 0.03 s, before the impulse at 0.1 s, so his state is not yet kJumping and the
    // punch is accepted.
    frames(2);
    hero->attack(0);
    EXPECT_EQ(hero->nState, Tovan::kPunching);
    frames(1);
    EXPECT_TRUE(showsOneOf("punch1_%02d.png", 1, 1));
    // Eight frames since the jump in all, past the sixth, where 0.1 s is reached. The impulse
    // overwrites the punching state.
    frames(5);
    EXPECT_EQ(hero->nState, Tovan::kJumping);
    EXPECT_FLOAT_EQ(hero->fVelocityY, 26 * fScaleY);
    EXPECT_EQ(hero->nRiseStep, 2);
    EXPECT_EQ(hero->nFallStep, 2);
    // Jumping now: punches are ignored.
    audio().clearCalls();
    hero->attack(1);
    hero->attack(2);
    EXPECT_EQ(hero->nState, Tovan::kJumping);
    EXPECT_TRUE(audio().calls().empty());
}

TEST_F(HeroActionsTest, AJumpCutsAPunchWhoseEndNeverComes) {
    hero->attack(1);
    frames(10);
    hero->jumpAction();
    frames(1);
    EXPECT_TRUE(shows("jump01.png"));
    // jumpAction changes the picture at once but leaves the state alone until the impulse arrives.
    EXPECT_EQ(hero->nState, Tovan::kPunching);
    frames(6);
    EXPECT_EQ(hero->nState, Tovan::kJumping);
    // Well past where the punch would have ended: still in the air, on the jump's last frame.
    frames(60);
    EXPECT_EQ(hero->nState, Tovan::kJumping);
    EXPECT_TRUE(shows("jump18.png"));
}

TEST_F(HeroActionsTest, TheComboCutsASinglePunchAndEndsInRunning) {
    hero->attack(0);
    frames(5);
    hero->attack(2);
    EXPECT_EQ(hero->nState, Tovan::kCombo);
    EXPECT_EQ(effectsPlayed("snd/character_multiple_hit_2.mp3"), 1);
    frames(1);
    EXPECT_TRUE(shows("punch4_01.png"));
    // A second combo while one runs is refused.
    hero->attack(2);
    EXPECT_EQ(effectsPlayed("snd/character_multiple_hit_2.mp3"), 1);
    const float fTook = kFrame + secondsUntilRunning();
    EXPECT_NEAR(fTook, 1.12f, 1.5f * kFrame);
    EXPECT_EQ(steps(), RecordingAudioEngine::EffectState::Playing);
}

TEST_F(HeroActionsTest, ASinglePunchDuringASinglePunchOnlyPausesTheSteps) {
    hero->attack(0);
    frames(3);
    // Taken after the first punch, so its own pause is already in the baseline and the differences
    // below belong to the later calls.
    const int nPauses = audio().countCalls("pauseEffect");
    hero->attack(1);
    hero->attack(0);
    EXPECT_EQ(audio().countCalls("pauseEffect"), nPauses + 2);
    EXPECT_EQ(effectsPlayed("snd/character_attack"), 1);
    frames(1);
    // Any punch1 picture will do; the point is that attack(1) did not switch to the punch2
    // pictures.
    EXPECT_TRUE(showsOneOf("punch1_%02d.png", 1, 16));
    hero->attack(5);  // no such kind: only the pause
    EXPECT_EQ(audio().countCalls("pauseEffect"), nPauses + 3);
    EXPECT_EQ(hero->nState, Tovan::kPunching);
}

TEST_F(HeroActionsTest, AHurtIsTakenInEveryStateAndRestartsItsAnimation) {
    for (int nState : {Tovan::kRunning, Tovan::kJumping, Tovan::kPunching, Tovan::kCombo}) {
        SCOPED_TRACE(nState);
        hero->goStand();
        // The state is written directly, without the action that normally leads to it, because
        // only its value matters to whether the hurt is taken.
        hero->nState = nState;
        hero->hitAction(0);
        EXPECT_EQ(hero->nState, Tovan::kHurt);
    }
    // Punches are refused while hurt.
    audio().clearCalls();
    hero->attack(0);
    hero->attack(2);
    EXPECT_TRUE(audio().calls().empty());
    frames(24);  // 0.4 s into the hurt
    hero->hitAction(0);
    // 0.6 s from the second hurt, 1 s from the first.
    const float fTook = secondsUntilRunning();
    // Had the second hurt not restarted the animation, he would be running again after only 0.2 s.
    EXPECT_NEAR(fTook, 0.6f, 1.5f * kFrame);
}

TEST_F(HeroActionsTest, TheFootstepsPauseWhenAJumpPunchOrHurtBeginsAndGoOnWhenHeRunsAgain) {
    struct Case {
        const char* pName;
        // A plain function pointer is enough because the lambdas below capture nothing; the hero
        // is passed in as their argument.
        void (*begin)(Tovan*);
    };
    const Case kCases[] = {
        {"jump", [](Tovan* t) { t->jumpAction(); }},
        {"punch", [](Tovan* t) { t->attack(1); }},
        {"combo", [](Tovan* t) { t->attack(2); }},
        {"hurt", [](Tovan* t) { t->hitAction(0); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pName);
        hero->goStand();
        hero->nJumpCount = 0;
        ASSERT_EQ(steps(), RecordingAudioEngine::EffectState::Playing);
        c.begin(hero);
        EXPECT_EQ(steps(), RecordingAudioEngine::EffectState::Paused);
        hero->goStand();
        EXPECT_EQ(steps(), RecordingAudioEngine::EffectState::Playing);
        // Ten frames outlast the 0.1 s delay of the jump case, so its impulse cannot reach into a
        // later case. The goStand that opens the next pass undoes any state it leaves.
        frames(10);
    }
}

}  // namespace

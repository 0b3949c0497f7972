// The player's options: kept in the store and read back on the next launch, bad stored values
// refused, the host told of every change, and each assist doing what it says in the game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "game/actors/Counter.h"
#include "game/actors/EnemyObject.h"
#include "game/actors/Grum.h"
#include "game/app/Globals.h"
#include "game/guide/PlayerOptions.h"
#include "tests/game/actors/EnemyFixture.h"
#include "tests/game/flow/PauseFixture.h"

namespace {

// The values here must be ones that load() accepts, or the relaunch test would compare them with
// defaults. A speed of 85 passes while 90 is refused below, so a new speed can't be picked freely
// between 85 and 100.
PlayerOptions everyOneChanged() {
    PlayerOptions o;
    o.nMusicVolume = 30;
    o.nEffectsVolume = 70;
    o.bShowNames = true;
    o.bHints = false;
    o.nGameSpeed = 85;
    o.bNoHurt = true;
    o.bCalmScreen = true;
    o.bLeftHanded = true;
    return o;
}

class PlayerOptionsTest : public game_testing::GameFixture {
  protected:
    // The game started again on the same folder: a new store reads the file.
    void relaunch() {
        // The old store is dropped before the new one is built. With the second call alone, the
        // new store would be constructed on the same folder while the old one still existed.
        engine::KeyValueStore::setInstance(nullptr);
        engine::KeyValueStore::setInstance(
            std::make_unique<engine::KeyValueStore>(storeDirectory()));
        // reset() comes before load() so that a value left in memory by apply() can't pass for one
        // read from the file.
        PlayerOptions::reset();
        PlayerOptions::load();
    }
};

TEST_F(PlayerOptionsTest, EveryOptionSurvivesARelaunchAndTheDefaultsNeedNoFile) {
    PlayerOptions::load();
    EXPECT_EQ(PlayerOptions::current(), PlayerOptions{}) << "nothing stored: the defaults";
    PlayerOptions::apply(everyOneChanged());
    relaunch();
    EXPECT_EQ(PlayerOptions::current(), everyOneChanged());
}

// Each case starts from a full set of accepted values and spoils a single key, which shows that
// one bad value doesn't take the other options down with it.
TEST_F(PlayerOptionsTest, AStoredValueOutOfRangeGivesThatOptionsDefaultAndLeavesTheFile) {
    const struct {
        const char* key;
        int value;
    } cases[] = {{"option.musicVolume", 101},
                 {"option.effectsVolume", -1},
                 {"option.gameSpeed", 90},
                 {"option.gameSpeed", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        PlayerOptions::apply(everyOneChanged());
        // Written straight to the store, past apply(), as a damaged or hand-edited file would have
        // it.
        store().setInteger(c.key, c.value);
        relaunch();
        PlayerOptions expected = everyOneChanged();
        if (std::string(c.key) == "option.musicVolume") expected.nMusicVolume = 100;
        if (std::string(c.key) == "option.effectsVolume") expected.nEffectsVolume = 100;
        if (std::string(c.key) == "option.gameSpeed") expected.nGameSpeed = 100;
        EXPECT_EQ(PlayerOptions::current(), expected);
        // load() must not write the default back: after 101 is refused, the volume in force is 100
        // but the file still holds 101.
        EXPECT_EQ(store().getInteger(c.key), c.value) << "the player's file is left as it is";
    }
}

TEST_F(PlayerOptionsTest, TheHostIsToldOnItsArrivalAndAtEveryChange) {
    std::vector<PlayerOptions> told;
    // setListener() itself makes the first call, so one entry is there before any option is
    // changed.
    PlayerOptions::setListener([&told](const PlayerOptions& o) { told.push_back(o); });
    ASSERT_EQ(told.size(), 1u) << "what is in force when it arrives";
    PlayerOptions::apply(everyOneChanged());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back(), everyOneChanged());
    // The listener holds a reference to the local vector, so it has to be removed before the test
    // returns.
    PlayerOptions::setListener(nullptr);
}

class AssistsTest : public pause_test::PauseFixture {};

TEST_F(AssistsTest, NoHurtKeepsTheCountWhereAHurtOrAMissWouldLowerIt) {
    for (bool bNoHurt : {false, true}) {
        SCOPED_TRACE(bNoHurt ? "no hurt" : "off");
        PlayerOptions o;
        o.bNoHurt = bNoHurt;
        PlayerOptions::apply(o);
        RunnerScene* stage = playStage(1);
        ASSERT_NE(stage, nullptr);
        // Three up and one down gives 2 with the assist off and 3 with it on. This needs the count
        // to start from zero in both rounds.
        for (int i = 0; i < 3; ++i)
            stage->pCounter->increaseScore();
        stage->pCounter->decreaseScore();
        EXPECT_EQ(Counter::nScore, bNoHurt ? 3 : 2);
    }
}

TEST_F(AssistsTest, TheCalmScreenShakesAQuarterAsFarWithTheSameRandomDraws) {
    std::vector<float> reach[2];
    for (int calm = 0; calm < 2; ++calm) {
        PlayerOptions o;
        o.bCalmScreen = calm == 1;
        PlayerOptions::apply(o);
        RunnerScene* stage = playStage(1);
        ASSERT_NE(stage, nullptr);
        // The same seed before both runs gives the same draws, so the two lists can be compared
        // step by step. A calm shake that drew more or fewer numbers would break the ratio.
        srand48(99);
        stage->pGrum->doScreenShake(nullptr);
        // The shake is stepped by hand, without running frames, so both runs take exactly eight
        // steps.
        for (int i = 0; i < 8; ++i) {
            stage->pGrum->shakeScreen(0);
            reach[calm].push_back(stage->getPositionX());
        }
        stage->pGrum->unschedule("shakeScreen");
    }
    ASSERT_EQ(reach[0].size(), reach[1].size());
    bool bMoved = false;
    for (size_t i = 0; i < reach[0].size(); ++i) {
        EXPECT_NEAR(reach[1][i], reach[0][i] / 4, 0.01f);
        // Without this a shake that never moved the stage would pass, since 0 is a quarter of 0.
        // One offset beyond 1 is enough.
        bMoved = bMoved || std::fabs(reach[0][i]) > 1;
    }
    EXPECT_TRUE(bMoved) << "the shake itself moved the stage";
}

TEST_F(AssistsTest, LeftHandedPutsGrumsButtonAndItsGlowOnTheRight) {
    for (bool bLeft : {false, true}) {
        SCOPED_TRACE(bLeft ? "left-handed" : "right-handed");
        PlayerOptions o;
        o.bLeftHanded = bLeft;
        // Applied before the stage is built, because the button's place is read right after
        // playStage() with no frame in between.
        PlayerOptions::apply(o);
        RunnerScene* stage = playStage(1);
        ASSERT_NE(stage, nullptr);
        const float x = stage->pGrum->pButton->getPositionX();
        EXPECT_FLOAT_EQ(x, (bLeft ? 0.9f : 0.1f) * winSize.width);
        EXPECT_FLOAT_EQ(stage->pGrum->pButtonLight->getPositionX(), x);
    }
}

class CalmFlashTest : public enemy_test::EnemyFixture {};

TEST_F(CalmFlashTest, AHitFlashesSoftlyOnACalmScreen) {
    for (bool bCalm : {false, true}) {
        SCOPED_TRACE(bCalm ? "calm" : "off");
        PlayerOptions o;
        o.bCalmScreen = bCalm;
        PlayerOptions::apply(o);
        ASSERT_NE(openWorld(1), nullptr);
        EnemyObject* pEnemy = place(ENEMY_GNOLL, heroMiddle());
        ASSERT_NE(pEnemy, nullptr);
        pEnemy->die(0);
        driver().step();
        EXPECT_EQ(pEnemy->pHitEffect->getOpacity(), bCalm ? 110 : 255);
    }
}

}  // namespace

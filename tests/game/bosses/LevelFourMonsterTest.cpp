// The dark-sun boss: its stage, the dive over a lane with the roar and the jaw, the stones thrown
// by the three buttons, three hits at most per dive, stones that meet the dragon during the
// reaction, the pause, and a whole fight won through taps on the buttons, back to the map.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "engine/scene/Scheduler.h"
#include "engine/store/KeyValueStore.h"
#include "game/actors/Counter.h"
#include "game/bosses/LevelFourMonsterScene.h"
#include "game/flow/StageExits.h"
#include "game/menu/MenuScene.h"
#include "tests/game/bosses/BossFixture.h"

namespace {

using boss_test::kFollowUpFrames;
using boss_test::kFrame;
using boss_test::kPopInFrames;
using Stage = LevelFourMonsterScene;

constexpr engine::Color3B kRed{220, 20, 60};
constexpr engine::Color3B kWhite{255, 255, 255};

engine::SpriteFrame* frameNamed(const std::string& name) {
    return engine::SpriteFrameCache::instance().getSpriteFrameByName(name);
}

class DarkSunBossTest : public boss_test::BossFixture {
  protected:
    Stage* open() {
        stage = openBoss<Stage>(4);
        return stage;
    }
    engine::MenuItemSprite* button(int lane) const {
        engine::MenuItemSprite* buttons[] = {stage->pThrowItemLeft, stage->pThrowItemMiddle,
                                             stage->pThrowItemRight};
        return buttons[lane];
    }
    // The next boss-timer call starts a dive; the one after it waits far away, so that no other
    // dive comes during the test.
    void diveNow() {
        stage->bMonsterIntervalSet = true;
        stage->nMonsterInterval = 0;
        driver().step();
        holdNextDive();
    }
    void holdNextDive() {
        stage->bMonsterIntervalSet = true;
        stage->nMonsterInterval = 1000;
    }
    // The lane the dragon is diving over (-1: none).
    int dragonLane() const {
        for (int lane = 0; lane < 3; ++lane)
            if (std::abs(stage->pMonster->getPositionX() - Stage::kLanes[lane] * winSize.width) <
                1e-3f)
                return lane;
        return -1;
    }
    // A throw from the button under the dragon; the stone it made.
    engine::RefPtr<engine::Sprite> throwAtDragon() {
        tapOn(button(dragonLane()));
        return stage->vecRocks.empty() ? nullptr : stage->vecRocks.back();
    }
    // A finger down and up on a button between two frames.
    void press(const engine::Node* item) {
        const engine::Vec2 centre = item->getParent()->convertToWorldSpace(item->getPosition());
        driver().touchBegin(1, centre);
        driver().touchEnd(1, centre);
    }
    bool meetsDragon(const engine::Sprite* stone) const {
        return stone->getBoundingBox().intersectsRect(stage->pMonster->getBoundingBox());
    }
    bool inFlight(const engine::Sprite* stone) const {
        for (const engine::RefPtr<engine::Sprite>& p : stage->vecRocks)
            if (p.get() == stone) return stone->getParent() == stage;
        return false;
    }
    // Frames until `done` holds, at most `limit`; whether it did.
    bool stepUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i)
            driver().step();
        return done();
    }
    float dragonHeight() const { return stage->pMonster->getBoundingBox().size.height; }

    Stage* stage = nullptr;
};

TEST_F(DarkSunBossTest, BuildsTheStageWithThreeThrowButtonsAndTheDragonOutOfSight) {
    ASSERT_NE(open(), nullptr);
    for (int lane = 0; lane < 3; ++lane) {
        SCOPED_TRACE("lane " + std::to_string(lane));
        engine::MenuItemSprite* item = button(lane);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getTag(), lane + 1);
        EXPECT_FLOAT_EQ(item->getScale(), fScaleY);
        EXPECT_FLOAT_EQ(item->getPositionX(), Stage::kLanes[lane] * winSize.width);
        // Standing on the bottom edge where 0.08 of the height would cut it.
        EXPECT_FLOAT_EQ(item->getPositionY(), std::max(0.08f * winSize.height,
                                                       0.5f * item->getBoundingBox().size.height));
        EXPECT_EQ(item->getParent()->getLocalZOrder(), 21);
        EXPECT_EQ(static_cast<engine::Sprite*>(item->getNormalImage())->getSpriteFrame(),
                  frameNamed("_0001_Livello-0.png"));
        EXPECT_EQ(static_cast<engine::Sprite*>(item->getSelectedImage())->getSpriteFrame(),
                  frameNamed("_0000_Livello-1.png"));
        EXPECT_EQ(stage->vecWeaponItems[static_cast<size_t>(lane)], item);
    }
    ASSERT_NE(stage->pMonster, nullptr);
    EXPECT_EQ(stage->pMonster->getSpriteFrame(), frameNamed("red-dragon.png"));
    EXPECT_EQ(stage->pMonster->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(stage->pMonster->getPositionY(), 1.7f * winSize.height);
    EXPECT_GT(stage->pMonster->getBoundingBox().minY(), winSize.height) << "out of sight";
    ASSERT_NE(stage->pMouth, nullptr);
    EXPECT_EQ(stage->pMouth->getParent(), stage->pMonster);
    EXPECT_EQ(stage->pMouth->getSpriteFrame(), frameNamed("dragon-mouth.png"));
    EXPECT_EQ(stage->pMouth->getPosition(), engine::Vec2(240, 280));
    EXPECT_EQ(stage->pMouth->getAnchorPoint(), engine::Vec2(0.1f, 0.9f));
    EXPECT_FLOAT_EQ(stage->pMouth->getRotation(), 10);
    EXPECT_TRUE(stage->vecRocks.empty());

    // The first dive waits for the first interval (3 s at least) with no roar before it.
    driver().advance(2.9);
    EXPECT_FLOAT_EQ(stage->pMonster->getPositionY(), 1.7f * winSize.height);
    EXPECT_EQ(audio().countCalls("playEffect"), 0);
}

// The dive: just above the top edge over a lane, down by 0.8 of its height in 1 s, up again in
// 0.7 s, the jaw opening and shutting while it is down; the lane drawn anew each time.
TEST_F(DarkSunBossTest, EachDiveRoarsOverADrawnLaneWorksTheJawAndRisesAgain) {
    open();
    srand48(7);
    std::set<int> lanes;
    for (int dive = 0; dive < 9; ++dive) {
        SCOPED_TRACE("dive " + std::to_string(dive));
        audio().clearCalls();
        diveNow();
        const float h = dragonHeight();
        const float top = winSize.height + 0.6f * h;
        ASSERT_GE(dragonLane(), 0);
        lanes.insert(dragonLane());
        EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_4/dragon_roar1.mp3") +
                      audio().countCalls("playEffect", "snd/Boss_4/dragon_roar2.mp3"),
                  1);
        EXPECT_FLOAT_EQ(stage->pMonster->getPositionY(), top) << "starts above the edge";
        EXPECT_GT(stage->pMonster->getBoundingBox().minY(), winSize.height);
        EXPECT_NEAR(stage->pMouth->getRotation(), 15, 1e-3f);
        driver().advance(0.6);
        EXPECT_NEAR(stage->pMouth->getRotation(), 0, 1e-3f) << "open";
        driver().advance(0.35);
        EXPECT_NEAR(stage->pMonster->getPositionY(), top - 0.8f * h, 0.01f * h) << "down";
        EXPECT_LT(stage->pMonster->getBoundingBox().minY(), winSize.height) << "in sight";
        driver().advance(0.3);
        EXPECT_NEAR(stage->pMouth->getRotation(), 15, 1e-3f) << "shut";
        driver().advance(0.5);
        EXPECT_NEAR(stage->pMonster->getPositionY(), top, 1e-2f) << "back up";
        EXPECT_GT(stage->pMonster->getBoundingBox().minY(), winSize.height) << "out of sight";
    }
    EXPECT_EQ(lanes.size(), 3u) << "left, middle and right";
}

class DarkSunThrowTest : public DarkSunBossTest, public ::testing::WithParamInterface<int> {};

std::string laneName(const ::testing::TestParamInfo<int>& info) {
    constexpr const char* kNames[] = {"Left", "Middle", "Right"};
    return kNames[info.param];
}

// A stone rises from its button, drifts, fades and shrinks, and leaves at the end of its 1.1 s.
TEST_P(DarkSunThrowTest, AStoneRisesFromItsButtonDriftsFadesShrinksAndGoes) {
    open();
    const int lane = GetParam();
    audio().clearCalls();
    tapOn(button(lane));
    ASSERT_EQ(stage->vecRocks.size(), 1u);
    engine::RefPtr<engine::Sprite> stone = stage->vecRocks.front();
    EXPECT_EQ(stone->getParent(), stage);
    EXPECT_EQ(stone->getLocalZOrder(), 0);
    EXPECT_EQ(stone->getSpriteFrame(), frameNamed("rock-dagon-stage.png"));
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_4/stone_launch1.mp3") +
                  audio().countCalls("playEffect", "snd/Boss_4/stone_launch2.mp3"),
              1);
    const engine::Vec2 from = button(lane)->getPosition();
    EXPECT_NEAR(stone->getPositionX(), from.x, 0.05f * winSize.width);
    EXPECT_LT(stone->getPositionY() - from.y, 0.2f * winSize.height) << "just thrown";

    driver().advance(0.8);
    const float drift = (stone->getPositionX() - from.x) / (0.01f * winSize.width);
    EXPECT_NEAR(drift, std::round(drift), 1e-3f) << "whole hundredths of the width";
    EXPECT_GE(std::round(drift), -5);
    EXPECT_LE(std::round(drift), 4);
    EXPECT_EQ(stone->getOpacity(), 0);
    EXPECT_NEAR(stone->getScale(), 0.5f * fScaleY, 1e-4f);
    EXPECT_GT(stone->getPositionY(), from.y + 0.6f * winSize.height);
    EXPECT_TRUE(inFlight(stone.get()));

    driver().advance(0.35);
    EXPECT_NEAR(stone->getPositionY(), from.y + 0.8f * winSize.height, 1e-2f);
    EXPECT_EQ(stone->getParent(), nullptr);
    EXPECT_TRUE(stage->vecRocks.empty());
    EXPECT_EQ(Counter::nScore, 0) << "no dive, no hit";
}

INSTANTIATE_TEST_SUITE_P(EveryButton, DarkSunThrowTest, ::testing::Range(0, 3), laneName);

TEST_F(DarkSunBossTest, ThrowingHasNoCooldownSoSeveralStonesFlyAtOnce) {
    open();
    std::vector<engine::Sprite*> thrown;
    for (int round = 0; round < 3; ++round)
        for (int lane = 0; lane < 3; ++lane) {
            tapOn(button(lane));
            thrown.push_back(stage->vecRocks.back().get());
        }
    ASSERT_EQ(stage->vecRocks.size(), 9u);
    EXPECT_EQ(std::set<engine::Sprite*>(thrown.begin(), thrown.end()).size(), 9u);
    for (engine::Sprite* stone : thrown)
        EXPECT_TRUE(inFlight(stone));
    EXPECT_EQ(audio().countCalls("playEffect"), 9);
    driver().advance(1.15);
    EXPECT_TRUE(stage->vecRocks.empty());
}

// A hit: the stone goes, the explosion plays over it, the dragon turns red with its hurt frame
// and stays put for 0.7 s with the boss timer stopped, then takes up its dive again.
TEST_F(DarkSunBossTest, AStoneThatMeetsTheDivingDragonHitsItAndHoldsItForTheReaction) {
    open();
    diveNow();
    engine::RefPtr<engine::Sprite> stone = throwAtDragon();
    ASSERT_TRUE(stone);
    audio().clearCalls();
    ASSERT_TRUE(stepUntil([&] { return Counter::nScore == 1; }));
    // The reaction is a sequence on the stage, so its first part runs in the next frame.
    driver().step();
    EXPECT_EQ(stage->nRoundHits, 1);
    EXPECT_FALSE(inFlight(stone.get()));
    EXPECT_EQ(stone->getParent(), nullptr);
    EXPECT_EQ(stage->pExplosion->getPosition(),
              engine::Vec2(stone->getPositionX(),
                           stone->getPositionY() + stone->getBoundingBox().size.height));
    EXPECT_GT(stage->pExplosion->getNumberOfRunningActions(), 0);
    std::vector<std::string> sounds;
    for (const engine::RecordingAudioEngine::Call& call : audio().calls())
        sounds.push_back(call.path.substr(0, call.path.size() - 5));
    EXPECT_EQ(sounds, (std::vector<std::string>{"snd/Boss_4/stone_hit", "snd/Boss_4/dragon_hurt"}));

    EXPECT_TRUE(stage->isReacting());
    EXPECT_FALSE(stage->isScheduled(BossScene::kTimerKey));
    EXPECT_EQ(stage->pMonster->getSpriteFrame(), frameNamed("dragon-hit_red.png"));
    EXPECT_EQ(stage->pMonster->getColor(), kRed);
    EXPECT_EQ(stage->pMouth->getColor(), kRed);
    const engine::Vec2 held = stage->pMonster->getPosition();
    const float jaw = stage->pMouth->getRotation();
    driver().advance(0.65);
    EXPECT_EQ(stage->pMonster->getPosition(), held);
    EXPECT_FLOAT_EQ(stage->pMouth->getRotation(), jaw);

    ASSERT_TRUE(stepUntil([&] { return !stage->isReacting(); }, 10));
    EXPECT_EQ(stage->pMonster->getSpriteFrame(), frameNamed("red-dragon.png"));
    EXPECT_EQ(stage->pMonster->getColor(), kWhite);
    EXPECT_EQ(stage->pMouth->getColor(), kWhite);
    EXPECT_TRUE(stage->isScheduled(BossScene::kTimerKey));
    driver().advance(0.1);
    EXPECT_NE(stage->pMonster->getPosition(), held) << "the dive goes on";
}

TEST_F(DarkSunBossTest, TheFourthStoneToMeetTheDragonInADiveIsNotCounted) {
    open();
    diveNow();
    for (int hit = 1; hit <= 3; ++hit) {
        ASSERT_TRUE(throwAtDragon());
        ASSERT_TRUE(stepUntil([&] { return Counter::nScore == hit; })) << hit;
        ASSERT_TRUE(stepUntil([&] { return !stage->isReacting(); }));
    }
    EXPECT_EQ(stage->nRoundHits, 3);

    // Two more in the same dive: they meet the dragon and fly on to the end of their flight.
    for (int extra = 0; extra < 2; ++extra) {
        engine::RefPtr<engine::Sprite> stone = throwAtDragon();
        ASSERT_TRUE(stepUntil([&] { return meetsDragon(stone.get()); })) << extra;
        const float y = stone->getPositionY();
        driver().steps(6);
        EXPECT_EQ(Counter::nScore, 3) << extra;
        EXPECT_FALSE(stage->isReacting());
        EXPECT_TRUE(inFlight(stone.get())) << extra;
        EXPECT_GT(stone->getPositionY(), y) << "it flies on";
        EXPECT_EQ(stage->pMonster->getSpriteFrame(), frameNamed("red-dragon.png"));
    }
    driver().advance(1.2);
    EXPECT_TRUE(stage->vecRocks.empty());
    EXPECT_EQ(Counter::nScore, 3);

    // The next dive takes hits again.
    diveNow();
    EXPECT_EQ(stage->nRoundHits, 0);
    ASSERT_TRUE(throwAtDragon());
    EXPECT_TRUE(stepUntil([&] { return Counter::nScore == 4; }));
}

TEST_F(DarkSunBossTest, AStoneThatMeetsTheDragonDuringTheReactionFliesOnUncounted) {
    open();
    diveNow();
    engine::RefPtr<engine::Sprite> first = throwAtDragon();
    engine::RefPtr<engine::Sprite> second = throwAtDragon();
    ASSERT_NE(first.get(), second.get());
    ASSERT_TRUE(stepUntil([&] { return Counter::nScore == 1; }));
    ASSERT_TRUE(stage->isReacting());
    EXPECT_FALSE(inFlight(first.get()));
    ASSERT_TRUE(stepUntil([&] { return meetsDragon(second.get()); }));
    float y = second->getPositionY();
    int frames = 0, framesMeeting = 0;
    while (Counter::nScore == 1 && frames < 120) {
        ASSERT_TRUE(inFlight(second.get())) << frames;
        EXPECT_GE(second->getPositionY(), y);
        y = second->getPositionY();
        if (meetsDragon(second.get())) ++framesMeeting;
        driver().step();
        ++frames;
    }
    // Passed over for the whole 0.7 s of the reaction, though it met the dragon all along.
    EXPECT_NEAR(frames, 43, 2);
    EXPECT_EQ(framesMeeting, frames);
    // Still on the dragon when the reaction ends, it is the first scan's hit after it.
    EXPECT_EQ(Counter::nScore, 2);
    EXPECT_FALSE(inFlight(second.get()));
    EXPECT_EQ(stage->nRoundHits, 2);
}

// The pause disables the three buttons and holds the dragon and its jaw; stones already thrown
// fly on. The resume lets them all go again.
TEST_F(DarkSunBossTest, ThePauseDisablesTheButtonsAndHoldsTheDragonItsJawAndTheStones) {
    open();
    // Thrown as the dive begins, the stone is still far below the dragon when the pause comes.
    tapOn(button(0));
    engine::RefPtr<engine::Sprite> stone = stage->vecRocks.back();
    diveNow();
    tapOn(stage->pPauseItem);
    const engine::Vec2 stoneAt = stone->getPosition();
    driver().steps(kPopInFrames);
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_FALSE(button(lane)->isEnabled()) << lane;
    const engine::Vec2 held = stage->pMonster->getPosition();
    const float jaw = stage->pMouth->getRotation();
    ASSERT_EQ(stage->vecRocks.size(), 1u) << "the stone thrown before the pause waits in the air";
    EXPECT_EQ(stone->getPosition(), stoneAt);

    for (int lane = 0; lane < 3; ++lane)
        tapOn(button(lane));
    driver().advance(0.5);
    EXPECT_EQ(stage->vecRocks.size(), 1u) << "no throw while paused";
    EXPECT_EQ(stage->pMonster->getPosition(), held);
    EXPECT_FLOAT_EQ(stage->pMouth->getRotation(), jaw);
    EXPECT_EQ(stone->getPosition(), stoneAt);

    tapOn(stage->pPlayItem);
    driver().steps(kFollowUpFrames);
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_TRUE(button(lane)->isEnabled()) << lane;
    driver().advance(0.1);
    EXPECT_NE(stage->pMonster->getPosition(), held);
    EXPECT_NE(stage->pMouth->getRotation(), jaw);
    EXPECT_GT(stone->getPositionY(), stoneAt.y) << "the stone flies on";
    tapOn(button(2));
    EXPECT_EQ(stage->vecRocks.size(), 2u);
}

// A whole fight as the player plays it: whenever the dragon is in sight, a tap on the button
// under it. Ten hits, the death, the departure up and out, the save and the map.
TEST_F(DarkSunBossTest, WinningThroughTheButtonsSavesTheNextWorldAndOpensItOnTheMap) {
    store().setInteger(StageExits::kProgressKey, 4);
    open();
    for (int frame = 0; !stage->isDying() && frame < 90 * 60; ++frame) {
        const bool inSight = stage->pMonster->getBoundingBox().minY() < 0.9f * winSize.height;
        if (inSight && frame % 6 == 0 && dragonLane() >= 0) press(button(dragonLane()));
        driver().step();
        ASSERT_LE(stage->nRoundHits, 3);
    }
    ASSERT_TRUE(stage->isDying()) << "ten hits within 90 s, at " << Counter::nScore;
    EXPECT_EQ(Counter::nScore, 10);
    EXPECT_EQ(audio().countCalls("playEffect", "snd/dragon_death.mp3"), 1);
    EXPECT_EQ(stage->pMonster->getSpriteFrame(), frameNamed("dragon-hit_red.png"));
    EXPECT_EQ(stage->pMonster->getColor(), kRed);
    EXPECT_FALSE(stage->isScheduled(BossScene::kTimerKey));
    EXPECT_FALSE(stage->pPauseItem->isEnabled());
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_TRUE(button(lane)->isEnabled()) << "the buttons are left as they are";
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 4) << "saved on the way out";

    // Up and out by 0.7 of the screen in 2.5 s; a stone thrown now counts for nothing.
    const float startY = stage->pMonster->getPositionY();
    tapOn(button(1));
    int departure = 1;
    while (!loadingSceneRuns() && departure++ < 200)
        driver().step();
    EXPECT_NEAR(departure / 60.0, 2.5, 0.05);
    EXPECT_NEAR(stage->pMonster->getPositionY() - startY, 0.7f * winSize.height, 1);
    EXPECT_GT(stage->pMonster->getBoundingBox().minY(), winSize.height);
    EXPECT_EQ(Counter::nScore, 10);
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 5);
    EXPECT_EQ(nPrevStage, 9);
    EXPECT_EQ(nNextStage, 0);
    EXPECT_FALSE(bDragonStage);
    EXPECT_EQ(nIconNum, 4);
    EXPECT_EQ(audio().countCalls("stopMusic"), 1) << "the boss music stopped";

    // The map opens with the sea's stretch of the path being revealed.
    ASSERT_TRUE(stepUntil([&] { return stageOf<MenuScene>(runningScene()) != nullptr; }));
    MenuScene* map = stageOf<MenuScene>(runningScene());
    constexpr int kSeaIcon = 12;
    EXPECT_EQ(map->getPathSprite(kSeaIcon)->getOpacity(), 0);
    driver().advance(3);
    EXPECT_TRUE(map->getPathSprite(kSeaIcon)->isVisible());
    EXPECT_EQ(map->getPathSprite(kSeaIcon)->getOpacity(), 255);

    // And the player's file holds it after the program is gone.
    engine::KeyValueStore reopened(storeDirectory());
    EXPECT_EQ(reopened.getInteger(StageExits::kProgressKey, 1), 5);
}

}  // namespace

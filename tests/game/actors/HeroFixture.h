// Shared pieces of the hero tests: a runner stage opened with its own loop stopped, emptied of
// blocks and hazards, with the hero stepped by hand; blocks and hazards placed where a test
// wants them; and which frame the hero's body shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/content/SpriteFrameCache.h"
#include "game/actors/Counter.h"
#include "game/actors/Tovan.h"
#include "game/app/Common.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace hero_test {

constexpr float kFrame = runner_test::kFrame;

class HeroFixture : public runner_test::RunnerFixture {
  protected:
    // The hero of that world's bare stage (openBareStage).
    Tovan* openHero(int nWorld) {
        stage = openBareStage(nWorld);
        if (!stage) return nullptr;
        hero = stage->pTovan;
        return hero;
    }

    // One frame of the game: the engine's actions (the delayed impulse, the animations), then
    // the hero's step as the stage's tick makes it.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            driver().step(kFrame);
            hero->update(kFrame);
        }
    }

    // Engine frames only: the hero's step does not run.
    void frames(int n) { driver().steps(n, kFrame); }

    // A block of the world's own picture with its top-left corner at (x, top).
    engine::Sprite* addBlock(float x, float top) {
        engine::Sprite* block = Common::newSpriteFromPlist_Y(stage->world().pBlockFrames[0], 0, 0,
                                                             stage->pFrontLayer, 0, false, 1);
        block->setAnchorPoint({0, 1});
        block->setPosition(x, top);
        stage->vecBlocks.push_back(block);
        return block;
    }

    // A hazard is only its position, tag and opacity to the hero.
    engine::Sprite* addHazard(engine::Vec2 at, int nTag, uint8_t nOpacity = 255) {
        engine::Sprite* hazard = engine::Sprite::create();
        hazard->setPosition(at);
        hazard->setTag(nTag);
        hazard->setOpacity(nOpacity);
        stage->pFrontLayer->addChild(hazard, 99);
        stage->vecHazards.push_back(hazard);
        return hazard;
    }

    void clearHazards() { RunnerFixture::clearHazards(stage); }

    // Back on the plain ground, running, no speed, jump count and scroll speed reset.
    void standOnGround() {
        hero->goStand();
        hero->setPositionY(Tovan::initY());
        hero->fVelocityY = 0;
        hero->nRiseStep = hero->nFallStep = 2;
        hero->nJumpCount = 0;
    }

    bool shows(const std::string& frame) const {
        return hero->pSprite->getSpriteFrame() ==
               engine::SpriteFrameCache::instance().findSpriteFrame(frame);
    }
    // One of the frames first..last of a numbered pattern.
    bool showsOneOf(const char* format, int first, int last) const {
        for (int n = first; n <= last; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, format, n);
            if (shows(name)) return true;
        }
        return false;
    }

    RunnerScene* stage = nullptr;
    Tovan* hero = nullptr;
};

}  // namespace hero_test

// The tests' own boss: records what the frame asks of it.
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "tests/game/bosses/BossFixture.h"

namespace boss_test {

// The three flags are read before anything is built, so they show what the set-up had already done
// by the time it asked for the world.
void TestBoss::createWorld() {
    vecEvents.push_back("world");
    bCounterBeforeWorld = pCounter != nullptr;
    bMusicBeforeWorld = engine::AudioEngine::instance().isMusicPlaying();
    bTimerBeforeWorld = isScheduled(kTimerKey);
    pMonster = engine::Sprite::create();
    pMonster->setContentSize({200, 200});
    pMonster->setPosition(0.5f * winSize.width, 0.7f * winSize.height);
    addChild(pMonster, 10);
    pTail = engine::Sprite::create();
    pTail->setContentSize({80, 80});
    addChild(pTail, 10);
    pWeapon = engine::MenuItem::create([](engine::Node*) {});
    pWeapon->setContentSize({100, 100});
    pWeapon->setPosition(0.9f * winSize.width, 0.1f * winSize.height);
    vecWeaponItems.push_back(pWeapon);
    engine::Menu* pWeapons = engine::Menu::create(pWeapon);
    // With the menu at the origin, the weapon's 0.9 of the width and 0.1 of the height need no
    // offset.
    pWeapons->setPosition(0, 0);
    addChild(pWeapons, 21);
}

void TestBoss::doMonsterAction() {
    vecEvents.push_back("action");
    // MoveBy is relative: the monster sinks by kDiveDepth from wherever it stands, and nothing
    // here brings it back up.
    pMonster->runAction(engine::MoveBy::create(kDiveSeconds, {0, -kDiveDepth}));
}

// Takes a second snapshot at the listener step. The touch flag is set here but not cleared.
void TestBoss::addListeners() {
    bTimerBeforeListeners = isScheduled(kTimerKey);
    for (const engine::RefPtr<engine::EventListener>& pListener : getEventListeners())
        if (pListener->kind() == engine::EventListener::Kind::TouchOneByOne)
            bTouchBeforeListeners = true;
    bOverlayBeforeListeners = pPauseItem != nullptr;
}

}  // namespace boss_test

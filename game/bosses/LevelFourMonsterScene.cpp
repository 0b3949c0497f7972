// The dark-sun boss fight: the dive, the throws and the stones' hits.
#include "game/bosses/LevelFourMonsterScene.h"
#include "game/guide/Hints.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/ui/Menu.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/OnScreen.h"
#include "game/app/Random.h"
#include "game/app/Sound.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr int kGroundZ = 1;
constexpr int kMonsterZ = 10;
constexpr int kButtonsZ = 21;
constexpr int kStoneZ = 0;
constexpr float kGroundY = -0.03f;
// The strip of stones above the ground, in points of the design height.
constexpr float kStripAboveGround = 120;

// The jaw: its hinge in the dragon's own points, its resting angle and how far it opens.
constexpr Vec2 kJawHinge{240, 280};
constexpr Vec2 kJawAnchor{0.1f, 0.9f};
constexpr float kJawRest = 10;
constexpr float kJawShut = 15;
constexpr float kJawOpen = -15;
constexpr float kJawWait = 0.1f;
constexpr float kJawMove = 0.2f;
constexpr float kJawHold = 0.7f;
constexpr float kDiveEase = 7;
constexpr float kRiseEase = 1;

// A stone: up by this share of the height, eased out, while it drifts sideways by
// (draw % 10 - 5) hundredths of the width, fades and shrinks to half its size.
constexpr float kStoneRise = 0.8f;
constexpr float kStoneRiseEase = 3.5f;
constexpr int kDriftChoices = 10;
constexpr int kDriftOffset = 5;
constexpr float kDriftSeconds = 0.7f;
constexpr float kDriftEase = 2;
constexpr float kFadeSeconds = 0.6f;
constexpr float kFadeEase = 5;
constexpr float kShrinkSeconds = 0.7f;
constexpr float kShrinkEase = 2;
constexpr float kShrunk = 0.5f;

constexpr const char* kRoar = "snd/Boss_4/dragon_roar%d.mp3";
constexpr const char* kLaunch = "snd/Boss_4/stone_launch%d.mp3";
constexpr const char* kStoneHit = "snd/Boss_4/stone_hit%d.mp3";
constexpr const char* kHurt = "snd/Boss_4/dragon_hurt%d.mp3";
constexpr int kSoundVariants = 2;

}  // namespace

KeyTarget LevelFourMonsterScene::playKeyTarget(KeyAction action) {
    switch (action) {
        case KeyAction::Left:
        case KeyAction::Lane1:
            return KeyTarget::tapOn(pThrowItemLeft);
        case KeyAction::Down:
        case KeyAction::Lane2:
            return KeyTarget::tapOn(pThrowItemMiddle);
        case KeyAction::Right:
        case KeyAction::Lane3:
            return KeyTarget::tapOn(pThrowItemRight);
        default:
            return {};
    }
}

engine::Scene* LevelFourMonsterScene::createScene() {
    return sceneWith<LevelFourMonsterScene>();
}

void LevelFourMonsterScene::createWorld() {
    engine::Sprite* pGround =
        Common::newSprite_Y("ground_layer", 0.5f, kGroundY, this, kGroundZ, false, 1);
    pGround->setAnchorPoint({0.5f, 0});
    engine::Sprite* pStrip = Common::newSprite_Y("slide ground3", 0, 0, this, kGroundZ, false, 1);
    pStrip->setAnchorPoint({0, 0});
    pStrip->setPositionY(pGround->getPositionY() + kStripAboveGround * fScaleY);

    pThrowItemLeft = buildThrowButton(0);
    pThrowItemMiddle = buildThrowButton(1);
    pThrowItemRight = buildThrowButton(2);
    vecWeaponItems = {pThrowItemLeft, pThrowItemMiddle, pThrowItemRight};
    engine::Menu* pThrows = engine::Menu::create(pThrowItemLeft, pThrowItemMiddle, pThrowItemRight);
    pThrows->setPosition(0, 0);
    addChild(pThrows, kButtonsZ);

    // Out of sight above the screen until the first dive.
    pMonster = Common::newSpriteFromPlist_Y("red-dragon", 0.5f, 1.7f, this, kMonsterZ, false, 1);
    pMouth = engine::Sprite::createWithSpriteFrameName("dragon-mouth.png");
    pMouth->setPosition(kJawHinge);
    pMouth->setAnchorPoint(kJawAnchor);
    pMouth->setRotation(kJawRest);
    pMonster->addChild(pMouth);
    Hints::showOver(this, Hints::Hint::DarkSunBoss, pThrowItemMiddle);
}

engine::MenuItemSprite* LevelFourMonsterScene::buildThrowButton(int nLane) {
    engine::MenuItemSprite* pItem = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName("_0001_Livello-0.png"),
        engine::Sprite::createWithSpriteFrameName("_0000_Livello-1.png"),
        [this](Node* sender) { shootRock(sender); });
    pItem->setScale(fScaleY);
    pItem->setPosition(kLanes[nLane] * winSize.width, kButtonY * winSize.height);
    // On a short window the button would reach below the bottom edge: it stands on it.
    OnScreen::keepInView(pItem);
    pItem->setTag(nLane + 1);
    return pItem;
}

void LevelFourMonsterScene::doMonsterAction() {
    sound::playVariant(kRoar, kSoundVariants);
    const float h = pMonster->getBoundingBox().size.height;
    pMonster->setPosition(kLanes[randomBelow(3)] * winSize.width, winSize.height + kDiveStart * h);
    pMouth->setRotation(kJawShut);
    pMonster->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveBy::create(kDiveSeconds, {0, -kDiveDepth * h}),
                                kDiveEase),
        engine::EaseIn::create(engine::MoveBy::create(kRiseSeconds, {0, kDiveDepth * h}),
                               kRiseEase)));
    pMouth->runAction(engine::Sequence::create(
        engine::DelayTime::create(kJawWait), engine::RotateBy::create(kJawMove, kJawOpen),
        engine::DelayTime::create(kJawHold), engine::RotateBy::create(kJawMove, -kJawOpen)));
}

void LevelFourMonsterScene::shootRock(Node* sender) {
    Hints::done(Hints::Hint::DarkSunBoss);
    sound::playVariant(kLaunch, kSoundVariants);
    engine::Sprite* pStone = engine::Sprite::createWithSpriteFrameName(kStoneFrame);
    pStone->setScale(fScaleY);
    pStone->setPosition(sender->getPosition());
    addChild(pStone, kStoneZ);
    vecRocks.emplace_back(pStone);
    const float fDrift =
        static_cast<float>(randomBelow(kDriftChoices) - kDriftOffset) * 0.01f * winSize.width;
    pStone->runAction(engine::Sequence::create(
        engine::EaseOut::create(
            engine::MoveBy::create(kStoneSeconds, {0, kStoneRise * winSize.height}),
            kStoneRiseEase),
        engine::CallFunc::create([this](Node* node) { removeSprite(node); })));
    pStone->runAction(
        engine::EaseIn::create(engine::MoveBy::create(kDriftSeconds, {fDrift, 0}), kDriftEase));
    pStone->runAction(engine::EaseIn::create(engine::FadeOut::create(kFadeSeconds), kFadeEase));
    pStone->runAction(engine::EaseIn::create(
        engine::ScaleTo::create(kShrinkSeconds, kShrunk * fScaleY), kShrinkEase));
}

void LevelFourMonsterScene::removeSprite(Node* node) {
    // The list's reference keeps the stone alive until it is out of both.
    auto it =
        std::find_if(vecRocks.begin(), vecRocks.end(),
                     [node](const engine::RefPtr<engine::Sprite>& p) { return p.get() == node; });
    if (it == vecRocks.end()) return;
    node->removeFromParent(true);
    vecRocks.erase(it);
}

void LevelFourMonsterScene::checkHits() {
    // During the reaction every stone that meets the dragon is passed over and flies on.
    if (isReacting() || isDying()) return;
    const engine::Rect dragon = pMonster->getBoundingBox();
    for (const engine::RefPtr<engine::Sprite>& pRock : vecRocks) {
        engine::Sprite* pStone = pRock.get();
        const engine::Rect stone = pStone->getBoundingBox();
        if (!stone.intersectsRect(dragon)) continue;
        // A dive takes three hits; later stones meeting the dragon fly on uncounted. Either way
        // the scan ends at the first stone that meets it.
        if (!roundIsFull()) {
            const Vec2 impact(pStone->getPositionX(), pStone->getPositionY() + stone.size.height);
            removeSprite(pStone);  // ends the loop: the list has changed
            scoreHit(impact);
        }
        return;
    }
}

void LevelFourMonsterScene::showHurt() {
    sound::playVariant(kStoneHit, kSoundVariants);
    sound::playVariant(kHurt, kSoundVariants);
    holdRed({pMonster, pMouth});
    pMonster->setSpriteFrame(kDragonHurtFrame);
}

void LevelFourMonsterScene::showRecovered() {
    releaseWhite({pMonster, pMouth});
    pMonster->setSpriteFrame(kDragonFrame);
}

std::vector<Node*> LevelFourMonsterScene::heldOnPause() {
    std::vector<Node*> held = {pMonster, pMouth};
    appendAll(held, vecRocks);
    return held;
}

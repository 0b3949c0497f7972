// The sea boss: the sea and its swells, the boat and its steering, the anchor, the serpent's
// emergences and dragon balls, and the scans that find hits, meetings and balls at the boat.
#include "game/bosses/LevelFiveMonsterScene.h"
#include "game/app/Sound.h"
#include "game/guide/Hints.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "game/actors/Counter.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/Random.h"

using engine::Node;
using engine::Sprite;
using engine::Vec2;

namespace {

// A hint points at its control from this far above it (points, scaled).
constexpr float kHintAbove = 120;

constexpr int kGroundZ = 10;
constexpr int kStaticWaveZ = 8;
constexpr int kNearWaveZ = 7;
constexpr int kFarWaveZ = 6;
constexpr int kBoatZ = 9;
// The hero stands in the boat: drawn before it, so the hull hides his legs.
constexpr int kHeroInBoatZ = -1;
constexpr int kAnchorZ = 10;
// Head and tail rise from behind the waves.
constexpr int kSerpentZ = 5;
constexpr int kBallZ = 11;
// Marks the hero's stun sequence among the stage's actions.
constexpr int kStunTag = 0x5e1;

// The hero in the boat's own coordinates, facing right (boat on the left half) or left.
const Vec2 kHeroFacingRight{145, 145};
const Vec2 kHeroFacingLeft{195, 145};
// The resting anchor beside the hero, in widths and heights of the boat's box from its position.
constexpr float kAnchorAheadRight = 0.1f;
constexpr float kAnchorAheadLeft = -0.07f;
constexpr float kAnchorHeight = 0.9f;

// The swells: the near band rises and falls 0.03 W in 2 s with 0.3 s pauses, the far one in 3 s
// with 0.5 s pauses, a half-second out of step.
constexpr float kSwell = 0.03f;

// One emergence.
constexpr float kHeadFramesAfter = 0.7f;
constexpr int kHeadFrames = 26;
constexpr int kTailFrames = 19;
constexpr float kSerpentFrameDelay = 0.04f;
constexpr float kTailRise = 0.17f;  // of the height
constexpr float kTailRiseAfter = 1.7f;
constexpr float kTailMoveSeconds = 0.4f;
constexpr float kTailFramesAfter = 2;
// The head comes up at 0.30 W to 0.69 W: (30 + draw % 40) hundredths.
constexpr int kHeadPlaceBase = 30;
constexpr int kHeadPlaceSpan = 40;

// A ball flies 1.5 times the way to the boat and shrinks to half of fScaleY.
constexpr float kBallRange = 1.5f;
constexpr float kBallShrink = 0.5f;
constexpr double kBallTurnOffset = 30;
// A thrown anchor turns once every 0.3 s.
constexpr float kAnchorTurnSeconds = 0.3f;

// The boat's part a ball must reach: the middle fifth of its width, its upper 0.8 from 0.1 up.
constexpr float kBoatHitHalfWidth = 0.1f;
constexpr float kBoatHitBottom = 0.1f;
constexpr float kBoatHitHeight = 0.8f;

engine::Action* swell(float fMove, float fPause, bool bPauseFirst) {
    const float dy = kSwell * winSize.width;
    std::vector<engine::FiniteTimeAction*> steps = {
        engine::MoveBy::create(fMove, {0, -dy}), engine::DelayTime::create(fPause),
        engine::MoveBy::create(fMove, {0, dy}), engine::DelayTime::create(fPause)};
    if (bPauseFirst) std::rotate(steps.begin(), steps.end() - 1, steps.end());
    return engine::RepeatForever::create(engine::Sequence::create(steps));
}

}  // namespace

engine::Rect LevelFiveMonsterScene::headHitBoxAt(Vec2 position, engine::Size size) {
    return {position.x - kHeadHitWidth * size.width, position.y, kHeadHitWidth * size.width,
            kHeadHitHeight * size.height};
}

void LevelFiveMonsterScene::createWorld() {
    const float s = fScaleY;
    Sprite* pGround = Common::newSprite_Y("ground1", 0.5f, -0.15f, this, kGroundZ, false, 1);
    pGround->setAnchorPoint({0.5f, 0});
    Sprite* pTerrain =
        Common::newSprite_Y("black sea terrain", 0.5f, 0.03f, this, kGroundZ, false, 1);
    pTerrain->setAnchorPoint({0.5f, 0});
    pStaticWave = Common::newSprite_Y("static-wave", 0.5f, 0.11f, this, kStaticWaveZ, false, 1);
    pWaveNear = Common::newSprite_Y("wave-dragon1", 0.5f, 0.29f, this, kNearWaveZ, false, 1);
    pWaveFar = Common::newSprite_Y("wave-dragon2", 0.5f, 0.53f, this, kFarWaveZ, false, 1);
    pWaveNear->runAction(swell(2, 0.3f, false));
    pWaveFar->runAction(swell(3, 0.5f, true));

    pBoat = Common::newSpriteFromPlist_Y("boat", 0.2f, 0.1f, this, kBoatZ, false, 1);
    pTovanSprite = Sprite::createWithSpriteFrameName("tovan.png");
    pTovanSprite->setPosition(kHeroFacingRight);
    pTovanSprite->setTag(kHeroReadyTag);
    pBoat->addChild(pTovanSprite, kHeroInBoatZ);

    Sprite* pAnchor = Sprite::createWithSpriteFrameName("ancora.png");
    pAnchor->setPosition(restingAnchorPlace(false));
    pAnchor->setScale(s);
    pAnchor->setTag(kAnchorRestingTag);
    addChild(pAnchor, kAnchorZ);
    vecAnchors.emplace_back(pAnchor);

    pMonster = Common::newSpriteFromPlist_Y("head01", 0.5f, 0.2f, this, kSerpentZ, false, 1);
    pMonster->setTag(kHeadCoveredTag);
    pTail = Common::newSpriteFromPlist_Y("tail01", 0.5f, 0.5f, this, kSerpentZ, false, 1);
    teach();
}

void LevelFiveMonsterScene::teach() {
    const Vec2 overBoat = pBoat->getPosition() + Vec2(0, kHintAbove * fScaleY);
    Hints::show(this, Hints::Hint::SeaTilt, overBoat);
    if (Hints::isDone(Hints::Hint::SeaTilt))
        Hints::show(this, Hints::Hint::SeaAnchor, {0.5f * winSize.width, 0.5f * winSize.height});
}

void LevelFiveMonsterScene::addListeners() {
    setAccelerometerEnabled(true);
}

Vec2 LevelFiveMonsterScene::restingAnchorPlace(bool bFlipped) const {
    const engine::Size boat = pBoat->getBoundingBox().size;
    const float ahead = bFlipped ? kAnchorAheadLeft : kAnchorAheadRight;
    return {pBoat->getPositionX() + ahead * boat.width,
            pBoat->getPositionY() + kAnchorHeight * boat.height};
}

void LevelFiveMonsterScene::tilted(const engine::Acceleration& acceleration) {
    if (bAnchorFlying || pTovanSprite->getTag() != kHeroReadyTag) return;
    double d = acceleration.x * kSteerPerReading * static_cast<double>(fScaleY);
    const double x = static_cast<double>(pBoat->getPositionX()) + d;
    // A reading that would take the boat past a bound moves it not at all.
    if (x < static_cast<double>(boatLeftmost()) || x > static_cast<double>(boatRightmost())) d = 0;
    pBoat->setPositionX(static_cast<float>(static_cast<double>(pBoat->getPositionX()) + d));
    faceTheMiddle();
    if (d != 0 && Hints::wanted(Hints::Hint::SeaTilt)) {
        Hints::done(Hints::Hint::SeaTilt);
        teach();
    }
}

float LevelFiveMonsterScene::boatLeftmost() const {
    return std::max(kBoatLeftmost * winSize.width, 0.5f * pBoat->getBoundingBox().size.width);
}

float LevelFiveMonsterScene::boatRightmost() const {
    return std::min(kBoatRightmost * winSize.width,
                    winSize.width - 0.5f * pBoat->getBoundingBox().size.width);
}

void LevelFiveMonsterScene::faceTheMiddle() {
    const bool bFlipped = pBoat->getPositionX() > 0.5f * winSize.width;
    pTovanSprite->setFlippedX(bFlipped);
    pTovanSprite->setPosition(bFlipped ? kHeroFacingLeft : kHeroFacingRight);
    if (vecAnchors.empty()) return;
    Sprite* pAnchor = vecAnchors.front().get();
    // Only an anchor still on the boat moves with it.
    if (pAnchor->getTag() != kAnchorRestingTag) return;
    pAnchor->setFlippedX(bFlipped);
    pAnchor->setPosition(restingAnchorPlace(bFlipped));
}

void LevelFiveMonsterScene::emerge() {
    sound::playVariant("snd/Boss_5/monster_appear%d.mp3", 2);
    pMonster->setOpacity(255);
    pTail->setOpacity(255);
    const float x =
        winSize.width * 0.01f * static_cast<float>(kHeadPlaceBase + randomBelow(kHeadPlaceSpan));
    pMonster->setPositionX(x);
    pTail->setPositionX(x);
    pMonster->setSpriteFrame("head01.png");
    engine::logDebug("Sea serpent rises at x %.1f, %.3f s of game time", static_cast<double>(x),
                     engine::Director::instance().getGameTime());

    const float H = winSize.height;
    auto changeTagHere = [this](Node* node) { changeTag(node); };
    pMonster->runAction(
        engine::Sequence::create(engine::MoveBy::create(kHeadRiseSeconds, {0, kHeadRise * H}),
                                 engine::DelayTime::create(kHeadHoldSeconds),
                                 engine::MoveBy::create(kHeadRiseSeconds, {0, -kHeadRise * H})));
    pMonster->runAction(
        engine::Sequence::create(engine::DelayTime::create(kHeadFramesAfter),
                                 engine::Animate::create(Common::newAnimation(
                                     "head%02d.png", kHeadFrames, kSerpentFrameDelay, false))));
    pMonster->runAction(engine::Sequence::create(
        engine::DelayTime::create(kExposedAfter), engine::CallFunc::create(changeTagHere),
        engine::DelayTime::create(kExposedFor), engine::CallFunc::create(changeTagHere)));

    pTail->runAction(engine::Sequence::create(
        engine::DelayTime::create(kTailRiseAfter),
        engine::MoveBy::create(kTailMoveSeconds, {0, kTailRise * H}),
        engine::CallFunc::create([this](Node* node) { shootDragonBall(node); }),
        engine::DelayTime::create(kTailMoveSeconds),
        engine::MoveBy::create(kTailMoveSeconds, {0, -kTailRise * H})));
    pTail->runAction(
        engine::Sequence::create(engine::DelayTime::create(kTailFramesAfter),
                                 engine::Animate::create(Common::newAnimation(
                                     "tail%02d.png", kTailFrames, kSerpentFrameDelay, false))));
}

void LevelFiveMonsterScene::changeTag(Node* node) {
    if (!node) return;
    if (node->getTag() == kHeadCoveredTag)
        node->setTag(kHeadExposedTag);
    else if (node->getTag() == kHeadExposedTag)
        node->setTag(kHeadCoveredTag);
}

void LevelFiveMonsterScene::shootDragonBall(Node* /*node*/) {
    if (pMonster->getOpacity() == kHitHeadOpacity) return;
    Sprite* pBall = Common::newSpriteFromPlist_Y("dragon-ball", 0.5f, 0.2f, this, kBallZ, false, 1);
    pBall->setPosition(pTail->getPosition());
    pBall->setTag(kBallTag);
    vecDragonBalls.emplace(vecDragonBalls.begin(), pBall);

    const Vec2 v = pBoat->getPosition() - pBall->getPosition();
    pBall->runAction(engine::Sequence::create(
        engine::MoveBy::create(kBallFlightSeconds, {kBallRange * v.x, kBallRange * v.y}),
        engine::CallFunc::create([this](Node* node) { removeSprite(node); })));
    pBall->runAction(engine::ScaleBy::create(kBallFlightSeconds, kBallShrink * fScaleY));
    // Turned to face along its way down to the boat.
    const double dx = -static_cast<double>(v.x), dy = -static_cast<double>(v.y);
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0)
        pBall->setRotation(
            static_cast<float>(std::asin(dx / length) * 180 / std::numbers::pi - kBallTurnOffset));
}

KeyTarget LevelFiveMonsterScene::playKeyTarget(KeyAction action) {
    switch (action) {
        case KeyAction::Left:
            return KeyTarget::tilt(-1);
        case KeyAction::Right:
            return KeyTarget::tilt(1);
        case KeyAction::Action:
        case KeyAction::Confirm:
        case KeyAction::Up:
            // Anywhere away from the pause button throws.
            return KeyTarget::tap({0.5f * winSize.width, 0.6f * winSize.height});
        default:
            return {};
    }
}

bool LevelFiveMonsterScene::touchBegan(engine::Touch* /*touch*/) {
    if (pTovanSprite->getTag() == kHeroReadyTag) {
        throwAnchor();
        Hints::done(Hints::Hint::SeaAnchor);
    }
    return true;
}

void LevelFiveMonsterScene::throwAnchor() {
    if (bAnchorFlying || vecAnchors.empty()) return;
    bAnchorFlying = true;
    sound::play("snd/Boss_5/throw_anchor.mp3");
    pTovanSprite->setSpriteFrame("tovan-throw.png");
    Sprite* pAnchor = vecAnchors.front().get();
    pAnchor->setTag(kAnchorFlyingTag);
    const float dx =
        (pTovanSprite->isFlippedX() ? -kAnchorSideways : kAnchorSideways) * winSize.width;
    pAnchor->runAction(engine::Sequence::create(
        engine::MoveBy::create(kAnchorFlightSeconds, {dx, winSize.height}),
        engine::CallFunc::create([this](Node* node) { removeSprite(node); })));
    pAnchor->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(kAnchorTurnSeconds, 360)));
    pAnchor->runAction(engine::ScaleBy::create(kAnchorFlightSeconds, kAnchorShrink * fScaleY));
    runAction(engine::Sequence::create(
        engine::DelayTime::create(kAnchorFlightSeconds),
        engine::CallFunc::create([this](Node* node) { createAnchor(node); })));
}

void LevelFiveMonsterScene::createAnchor(Node* /*node*/) {
    bAnchorFlying = false;
    pTovanSprite->setSpriteFrame("tovan.png");
    const bool bFlipped = pTovanSprite->isFlippedX();
    Sprite* pAnchor = Sprite::createWithSpriteFrameName("ancora.png");
    pAnchor->setFlippedX(bFlipped);
    pAnchor->setPosition(restingAnchorPlace(bFlipped));
    pAnchor->setScale(fScaleY);
    pAnchor->setTag(kAnchorRestingTag);
    addChild(pAnchor, kAnchorZ);
    vecAnchors.emplace(vecAnchors.begin(), pAnchor);
}

void LevelFiveMonsterScene::removeSprite(Node* node) {
    if (node) takeOffStage(node->getTag() == kBallTag ? vecDragonBalls : vecAnchors, node);
}

void LevelFiveMonsterScene::checkHits() {
    // A removal erases from the lists themselves; the walks go on with the entry that followed.
    if (anchorWalk.over(vecAnchors, [this](Sprite* pAnchor) { return scanAnchor(pAnchor); }))
        return;
    scanBallsAtBoat();
}

bool LevelFiveMonsterScene::scanAnchor(Sprite* pAnchor) {
    const engine::Rect anchorBox = pAnchor->getBoundingBox();
    const bool bMet = ballWalk.over(vecDragonBalls, [&](Sprite* pBall) {
        if (pAnchor->getTag() != kAnchorFlyingTag ||
            !anchorBox.intersectsRect(pBall->getBoundingBox()))
            return false;
        removeSprite(pBall);
        removeSprite(pAnchor);
        return true;
    });
    if (bMet) return true;
    const engine::Rect hitBox =
        headHitBoxAt(pMonster->getPosition(), pMonster->getBoundingBox().size);
    if (pMonster->getTag() == kHeadExposedTag && hitBox.intersectsRect(anchorBox)) {
        const engine::Size anchor = anchorBox.size;
        // The count, the explosion, the 0.5 s reaction and, at the tenth, the death.
        scoreHit({pAnchor->getPositionX() + 0.5f * anchor.width, pAnchor->getPositionY()});
        removeSprite(pAnchor);
    }
    return false;
}

void LevelFiveMonsterScene::scanBallsAtBoat() {
    const engine::Rect boat = pBoat->getBoundingBox();
    const engine::Rect deck(pBoat->getPositionX() - kBoatHitHalfWidth * boat.size.width,
                            pBoat->getPositionY() + kBoatHitBottom * boat.size.height,
                            2 * kBoatHitHalfWidth * boat.size.width,
                            kBoatHitHeight * boat.size.height);
    ballWalk.over(vecDragonBalls, [&](Sprite* pBall) {
        if (!deck.intersectsRect(pBall->getBoundingBox())) return false;
        takePenalty();
        // A ball during the stun starts it again: the hero is stunned 0.5 s after each ball.
        stopActionByTag(kStunTag);
        engine::Action* pStun = engine::Sequence::create(
            engine::CallFunc::create([this](Node* node) { hitTovan(node); }),
            engine::DelayTime::create(kStunSeconds),
            engine::CallFunc::create([this](Node* node) { resumeTovan(node); }));
        pStun->setTag(kStunTag);
        runAction(pStun);
        removeSprite(pBall);
        return false;
    });
}

void LevelFiveMonsterScene::hitTovan(Node* /*node*/) {
    sound::playVariant("snd/character_hurt%d.mp3", 3);
    pTovanSprite->setSpriteFrame("tovan-hit.png");
    pTovanSprite->setColor(kHurtTint);
    pTovanSprite->setTag(kHeroStunnedTag);
}

void LevelFiveMonsterScene::resumeTovan(Node* /*node*/) {
    pTovanSprite->setSpriteFrame("tovan.png");
    pTovanSprite->setColor(kNoTint);
    pTovanSprite->setTag(kHeroReadyTag);
}

void LevelFiveMonsterScene::showHurt() {
    sound::playVariant("snd/Boss_5/anchor_hit%d.mp3", 2);
    sound::playVariant("snd/Boss_5/monster_hurt%d.mp3", 2);
    holdRed({pMonster, pTail});
    pTail->setOpacity(0);
    pMonster->setSpriteFrame("dragon-hit.png");
    pMonster->setOpacity(kHitHeadOpacity);
}

void LevelFiveMonsterScene::showRecovered() {
    // The tail stays hidden and the head keeps its mark until the next emergence.
    releaseWhite({pMonster, pTail});
}

std::vector<Node*> LevelFiveMonsterScene::heldOnPause() {
    std::vector<Node*> held = {pMonster, pTail, pWaveNear, pWaveFar};
    appendAll(held, vecAnchors);
    appendAll(held, vecDragonBalls);
    return held;
}

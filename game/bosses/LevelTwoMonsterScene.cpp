// The ice boss: the arena with its edges, the dragon and its leg, the hero's shield, the spits,
// the rocks under physics, the finger's vertical control and the boss timer's scan.
#include "game/bosses/LevelTwoMonsterScene.h"
#include "game/app/Sound.h"
#include "game/guide/Hints.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/Random.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr const char* kSpitSound = "snd/Boss_2/ice_dragon_spit%d.mp3";
constexpr int kSpitSounds = 2;
constexpr const char* kHurtSound = "snd/Boss_2/ice_dragon_hurt%d.mp3";
constexpr int kHurtSounds = 2;
constexpr const char* kShieldSound = "snd/Boss_2/shield.mp3";
constexpr const char* kBounceSound = "snd/Boss_2/eground_ball.mp3";

// The dragon at the right, its leg at its foot, the hero at the left.
constexpr Vec2 kDragonAt{0.87f, 0.63f};
constexpr float kDragonScale = 1.2f;
constexpr int kDragonZ = 2;
constexpr const char* kDragonName = "dragon-ice01";
constexpr const char* kSpitFrames = "dragon-ice%02d.png";
constexpr int kSpitFrameCount = 24;
constexpr float kSpitFrameDelay = 0.04f;
constexpr const char* kLegFrame = "dragon-leg.png";
constexpr Vec2 kLegAt{370, 70};  // in the dragon's own points
constexpr Vec2 kLegAnchor{0.8f, 0.8f};
constexpr float kLegScale = 0.64f;
constexpr float kShieldStartY = 0.5f;
constexpr int kShieldZ = 2;
constexpr const char* kShieldName = "tovan-shield";
constexpr int kGroundZ = 1;

// The leg's stamp during a spit: wait, forward, hold, back.
constexpr float kLegWait = 0.8f;
constexpr float kLegAngle = 50;
constexpr float kLegTurn = 0.2f;
constexpr float kLegHold = 0.1f;

// Where a rock leaves the dragon, in shares of its size from its position.
constexpr float kMouthX = -0.3f;
constexpr float kMouthY = 0.18f;
// The rock's vertical speed: a coin, then down in steps of 70 (0..12) or up (0..8), times
// fScaleY as its speed across.
constexpr float kRockRiseStep = 70;
constexpr int kDownSteps = 13;
constexpr int kUpSteps = 9;

// The dragon's two targets, in shares of its size: the head up to the left of its position,
// the body down to the right.
constexpr float kHeadLeft = 0.4f, kHeadAbove = 0.1f, kHeadWidth = 0.4f, kHeadHeight = 0.4f;
constexpr float kBodyBelow = 0.4f, kBodyWidth = 0.5f, kBodyHeight = 0.4f;

// The hint stands this far right of the hero (points, scaled), clear of his shield.
constexpr float kHintRight = 260;

}  // namespace

engine::Scene* LevelTwoMonsterScene::createScene() {
    engine::PhysicsWorldDef def;
    def.gravity = {0, kGravity};
    engine::Scene* scene = engine::Scene::createWithPhysics(def);
    sceneWith<LevelTwoMonsterScene>(scene);
    // The listener needs the stage in its scene, so it is registered once the stage is there.
    if (!scene->getChildren().empty())
        if (auto* stage = dynamic_cast<LevelTwoMonsterScene*>(scene->getChildren().front()))
            stage->listenForBounces(scene->getPhysicsWorld());
    return scene;
}

namespace {
// The hero's picture as the stage draws it.
engine::Size shieldSize() {
    const engine::Size frame =
        engine::Sprite::createWithSpriteFrameName(LevelTwoMonsterScene::kShieldFrame)
            ->getContentSize();
    return {frame.width * fScaleY, frame.height * fScaleY};
}
}  // namespace

float LevelTwoMonsterScene::bandBottom() {
    return std::max(kBandBottom * winSize.height, 0.5f * shieldSize().height);
}

float LevelTwoMonsterScene::bandTop() {
    return std::min(kBandTop * winSize.height, winSize.height - 0.5f * shieldSize().height);
}

float LevelTwoMonsterScene::shieldX() {
    const float fClear =
        StageScene::pauseButtonBox(false).maxX() + kShieldGap * fScaleY + 0.5f * shieldSize().width;
    return std::max(kShieldX * winSize.width, fClear);
}

std::array<engine::Rect, 2> LevelTwoMonsterScene::dragonTargets() const {
    const Vec2 at = pMonster->getPosition();
    const engine::Size size = pMonster->getBoundingBox().size;
    const float bw = size.width, bh = size.height;
    return {engine::Rect{at.x - kHeadLeft * bw, at.y + kHeadAbove * bh, kHeadWidth * bw,
                         kHeadHeight * bh},
            engine::Rect{at.x, at.y - kBodyBelow * bh, kBodyWidth * bw, kBodyHeight * bh}};
}

void LevelTwoMonsterScene::createWorld() {
    // The arena's edges report their contacts with every rock.
    addEdgeBox({kEdgeWidths, kEdgeHeights}, {0.5f, kEdgeCentreY}, kEdgeThickness,
               engine::kPhysicsAllBits);

    engine::Sprite* pGround =
        Common::newSprite_Y("ground1", 0.5f, -0.05f, this, kGroundZ, false, 1);
    pGround->setAnchorPoint({0.5f, 0});
    pMonster = Common::newSpriteFromPlist_Y(kDragonName, kDragonAt.x, kDragonAt.y, this, kDragonZ,
                                            false, kDragonScale);
    pLeg = engine::Sprite::createWithSpriteFrameName(kLegFrame);
    pLeg->setPosition(kLegAt);
    pLeg->setAnchorPoint(kLegAnchor);
    pLeg->setScale(kLegScale);
    pMonster->addChild(pLeg);

    pShield = Common::newSpriteFromPlist_Y(kShieldName, kShieldX, kShieldStartY, this, kShieldZ,
                                           false, 1);
    pShield->setPositionX(shieldX());
    // Shapes are in stage points whatever the node's scale: the box is the hero as drawn. It
    // stands still (the finger moves its node) and bounces rocks back without reporting.
    const engine::Size size = pShield->getBoundingBox().size;
    engine::PhysicsBodyDef shield;
    shield.type = engine::PhysicsBodyType::Static;
    shield.shapes.push_back(
        engine::PhysicsShapeDef::box({kShieldBoxWidth * size.width, kShieldBoxHeight * size.height},
                                     engine::PhysicsMaterial{kShieldDensity, 1, kShieldFriction}));
    shield.gravityEnabled = false;
    pShield->setPhysicsBody(engine::PhysicsBody::create(shield));
    ptLastTouch = {};
    Hints::show(this, Hints::Hint::IceBoss,
                {pShield->getPositionX() + kHintRight * fScaleY, pShield->getPositionY()});
}

void LevelTwoMonsterScene::listenForBounces(engine::PhysicsWorld* pPhysics) {
    if (!pPhysics) return;
    pPhysics->addContactListener(this, [](const engine::PhysicsContact& /*contact*/) {
        sound::play(kBounceSound);
        return true;
    });
}

void LevelTwoMonsterScene::doMonsterAction() {
    sound::playVariant(kSpitSound, kSpitSounds);
    pMonster->runAction(engine::Spawn::create(
        engine::Animate::create(
            Common::newAnimation(kSpitFrames, kSpitFrameCount, kSpitFrameDelay, false)),
        engine::Sequence::create(
            engine::DelayTime::create(kShootDelay),
            engine::CallFunc::create([this](Node* node) { shootRock(node); }))));
    pLeg->runAction(engine::Sequence::create(
        engine::DelayTime::create(kLegWait), engine::RotateBy::create(kLegTurn, kLegAngle),
        engine::DelayTime::create(kLegHold), engine::RotateBy::create(kLegTurn, -kLegAngle)));
}

void LevelTwoMonsterScene::shootRock(Node* /*node*/) {
    const Vec2 at = pMonster->getPosition();
    const engine::Size size = pMonster->getBoundingBox().size;
    const bool bDown = randomBelow(2) == 1;
    const float vy = bDown ? -kRockRiseStep * static_cast<float>(randomBelow(kDownSteps))
                           : kRockRiseStep * static_cast<float>(randomBelow(kUpSteps));
    addRock({at.x + kMouthX * size.width, at.y + kMouthY * size.height},
            {kRockSpeed * fScaleY, vy * fScaleY});
}

engine::Sprite* LevelTwoMonsterScene::addRock(Vec2 position, Vec2 velocity) {
    engine::Sprite* pRock = engine::Sprite::createWithSpriteFrameName(kRockFrame);
    pRock->setScale(fScaleY);
    pRock->setPosition(position);
    pRock->setTag(kRockFromDragon);
    engine::PhysicsBodyDef body;
    body.shapes.push_back(engine::PhysicsShapeDef::circle(
        0.5f * pRock->getBoundingBox().size.width, engine::PhysicsMaterial{kRockDensity, 1, 0}));
    body.gravityEnabled = false;
    body.velocity = velocity;
    body.contactTestMask = engine::kPhysicsAllBits;
    pRock->setPhysicsBody(engine::PhysicsBody::create(body));
    vecRocks.emplace_back(pRock);
    addChild(pRock, kRockZ);
    return pRock;
}

void LevelTwoMonsterScene::checkHits() {
    const float W = winSize.width;
    const std::array<engine::Rect, 2> targets = dragonTargets();
    for (size_t i = 0; i < vecRocks.size(); ++i) {
        engine::Sprite* pRock = vecRocks[i].get();
        const float x = pRock->getPositionX();
        const engine::Rect box = pRock->getBoundingBox();
        const float w = box.size.width;
        if (x < -w || x > W + w) {
            // Past the hero is a miss; past the dragon, after a return that missed it, is not.
            if (x < -w) takePenalty();
            removeRock(i);
            return;
        }
        if (isReturned(pRock) &&
            (box.intersectsRect(targets[0]) || box.intersectsRect(targets[1]))) {
            const Vec2 impact(x + w, pRock->getPositionY());
            removeRock(i);
            scoreHit(impact);
            return;
        }
        if (!isReturned(pRock) && box.intersectsRect(pShield->getBoundingBox())) {
            pRock->setTag(kRockReturned);
            pRock->setLocalZOrder(kReturnedRockZ);
            runAction(engine::Sequence::create(
                engine::CallFunc::create([this](Node* node) { hitTovan(node); }),
                engine::DelayTime::create(kShieldFlash),
                engine::CallFunc::create([this](Node* node) { resumeTovan(node); })));
        }
    }
}

void LevelTwoMonsterScene::removeRock(size_t i) {
    vecRocks[i]->removeFromParent();  // out of the physics world with it
    vecRocks.erase(vecRocks.begin() + static_cast<std::ptrdiff_t>(i));
}

void LevelTwoMonsterScene::hitTovan(Node* /*node*/) {
    sound::play(kShieldSound);
    pShield->setSpriteFrame(kShieldHitFrame);
}

void LevelTwoMonsterScene::resumeTovan(Node* /*node*/) {
    pShield->setSpriteFrame(kShieldFrame);
}

void LevelTwoMonsterScene::showHurt() {
    sound::playVariant(kHurtSound, kHurtSounds);
    holdRed({pMonster, pLeg});
    pMonster->setSpriteFrame(kDragonHurtFrame);
}

void LevelTwoMonsterScene::showRecovered() {
    releaseWhite({pMonster, pLeg});
    pMonster->setSpriteFrame(kDragonFrame);
}

bool LevelTwoMonsterScene::touchBegan(engine::Touch* touch) {
    ptLastTouch = touch->getLocation();
    return true;
}

void LevelTwoMonsterScene::touchMoved(engine::Touch* touch) {
    const Vec2 p = touch->getLocation();
    float dy = p.y - ptLastTouch.y;
    const float y = pShield->getPositionY();
    // A move that would take the hero out of his band is dropped whole.
    if (y + dy < bandBottom() || y + dy > bandTop()) dy = 0;
    pShield->setPositionY(y + dy);
    ptLastTouch = p;
    if (dy != 0) Hints::done(Hints::Hint::IceBoss);
}

KeyTarget LevelTwoMonsterScene::playKeyTarget(KeyAction action) {
    if (action != KeyAction::Up && action != KeyAction::Down) return {};
    const float speed = (action == KeyAction::Up ? 1 : -1) * kKeyShieldSpeed * winSize.height;
    return KeyTarget::hold({0.35f * winSize.width, 0.5f * winSize.height}, {0, speed});
}

void LevelTwoMonsterScene::depart() {
    // The frozen stage would hold a flash that had begun on the shield for the whole departure.
    resumeTovan(nullptr);
    BossScene::depart();
}

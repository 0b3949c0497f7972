// The forest boss: the physics stage, the dragon's rise, the log drops, the shakes, the drags and
// the taps.
#include "game/bosses/LevelOneMonsterScene.h"
#include "game/app/Sound.h"
#include "game/guide/Hints.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/Random.h"
#include "game/guide/PlayerOptions.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr const char* kLogsFallSound = "snd/Boss_1/logs_fall_massive.mp3";
constexpr const char* kRoarSound = "snd/Boss_1/daragon_roar%d.mp3";
constexpr int kRoarSounds = 3;
constexpr const char* kHurtSound = "snd/Boss_1/daragon_hurt%d.mp3";
constexpr int kHurtSounds = 2;
constexpr const char* kReleaseSound = "snd/Boss_1/log_move%d.mp3";
constexpr int kReleaseSounds = 2;
constexpr const char* kLogFrame = "truk%d.png";
constexpr int kLogFrames = 3;
constexpr const char* kHurtFrame = "hit%dno_red.png";
constexpr int kHurtFrames = 2;
constexpr const char* kRiseFrames = "dragon%02d.png";
constexpr int kRiseFrameCount = 24;
constexpr float kRiseFrameDelay = 0.04f;

// The dragon, hidden below the screen at first, and its parts.
constexpr Vec2 kHidden{0.4f, -0.6f};
constexpr float kDragonScale = 1.5f;
constexpr int kDragonZ = 1;
constexpr Vec2 kWingLeftAt{330, 50};
constexpr Vec2 kWingRightAt{370, 50};
constexpr float kWingScale = 0.4f;
constexpr int kWingZ = -1;
constexpr float kPawY = 0.14f;
constexpr float kPawLeftX = 0.25f;
constexpr float kPawRightX = 0.75f;
constexpr float kPawScale = 0.8f;
constexpr int kPawZ = 11;
constexpr int kGroundZ = 10;

// The rise (seconds): wait, up, the logs, the roars with their animations, down.
constexpr float kRiseWait = 1;
constexpr float kRiseMove = 0.2f;
constexpr float kRiseEase = 2.5f;
constexpr float kFirstRoarWait = 0.5f;
constexpr float kRoarPause = 1;
constexpr float kEarlyExitSeconds = 1.5f;
// The paws' stamp: its start, its four moves (times fScaleY) and the pause between the two.
constexpr float kPawWait = 1.7f;
constexpr float kPawPause = 1;
// The wings: eight beats after the dragon's wait.
constexpr int kWingBeats = 8;
constexpr float kWingAngle = 30;
constexpr float kWingOut = 0.3f;
constexpr float kWingBack = 0.32f;

// The log drop's spacing: columns 1.2 log widths apart, rows 1.3 log heights apart.
constexpr float kColumnSpacing = 1.2f;
constexpr float kRowSpacing = 1.3f;
constexpr int kLogTilt = 20;  // degrees: a tilt of 0..19 either way

// The tap target around the dragon's position (times fScaleY).
constexpr float kTargetLeft = 250;
constexpr float kTargetBelow = 50;
constexpr float kTargetWidth = 400;
constexpr float kTargetHeight = 350;

constexpr double kTwoToMinus31 = 1.0 / 2147483648.0;

// A keys player's tap looks for an opening on a grid of this many points a side over the target,
// above the floor the logs lie on.
constexpr int kOpeningGrid = 8;
constexpr float kFloorY = 0.16f;
// A fling: this share of the width sideways and of the height up, in a third of a second of
// moves (a faster finger outruns the log, which the drag pulls with a limited force).
constexpr float kFlingSideways = 0.4f;
constexpr float kFlingUp = 0.15f;
constexpr int kFlingMoves = 20;

// The four moves of one stamp of a paw.
engine::FiniteTimeAction* pawStamp(float s) {
    return engine::Sequence::create(
        engine::MoveBy::create(0.2, {50 * s, 0}), engine::MoveBy::create(0.3, {-100 * s, 0}),
        engine::MoveBy::create(0.3, {100 * s, 0}), engine::MoveBy::create(0.2, {-50 * s, 0}));
}

// Eight beats of a wing, `angle` out and back.
engine::Action* wingBeats(float angle) {
    return engine::Sequence::create(
        engine::DelayTime::create(kRiseWait),
        engine::Repeat::create(
            engine::Sequence::create(engine::RotateBy::create(kWingOut, angle),
                                     engine::RotateBy::create(kWingBack, -angle)),
            kWingBeats));
}

}  // namespace

engine::Scene* LevelOneMonsterScene::createScene() {
    engine::PhysicsWorldDef def;
    def.gravity = {0, kGravity};
    engine::Scene* scene = engine::Scene::createWithPhysics(def);
    sceneWith<LevelOneMonsterScene>(scene);
    // The world is the stage's space: a shake carries the logs and the edges with everything
    // else on the stage, and touches are taken in the stage's space.
    if (!scene->getChildren().empty())
        scene->getPhysicsWorld()->setSpaceNode(scene->getChildren().front());
    return scene;
}

float LevelOneMonsterScene::rangeRandom(float a, float b) {
    return a + static_cast<float>(static_cast<double>(b - a) * static_cast<double>(lrand48()) *
                                  kTwoToMinus31);
}

Vec2 LevelOneMonsterScene::hiddenPlace() {
    return {kHidden.x * winSize.width, kHidden.y * winSize.height};
}

engine::Rect LevelOneMonsterScene::dragonTarget() const {
    const float s = fScaleY;
    const Vec2 at = pMonster->getPosition();
    return {at.x - kTargetLeft * s, at.y - kTargetBelow * s, kTargetWidth * s, kTargetHeight * s};
}

bool LevelOneMonsterScene::isLogAt(Vec2 p) {
    engine::PhysicsWorld* pPhysics = getScene() ? getScene()->getPhysicsWorld() : nullptr;
    if (!pPhysics) return false;
    for (engine::PhysicsShape* pShape : pPhysics->getShapesAtPoint(p))
        if ((pShape->getBody()->getTag() & kLogTag) != 0) return true;
    return false;
}

bool LevelOneMonsterScene::visibleTarget(engine::Rect& r) const {
    if (!pMonster) return false;
    // The screen in the stage's space (the stage moves while it shakes).
    const Vec2 low = convertToNodeSpace({0, kFloorY * winSize.height});
    const Vec2 high = convertToNodeSpace({winSize.width, winSize.height});
    const engine::Rect target = dragonTarget();
    const float left = std::max(target.minX(), low.x), right = std::min(target.maxX(), high.x);
    const float bottom = std::max(target.minY(), low.y), top = std::min(target.maxY(), high.y);
    if (right <= left || top <= bottom) return false;
    r = engine::Rect(left, bottom, right - left, top - bottom);
    return true;
}

bool LevelOneMonsterScene::dragonOpening(Vec2& p) {
    engine::Rect visible;
    if (!visibleTarget(visible)) return false;
    const float left = visible.minX(), right = visible.maxX();
    const float bottom = visible.minY(), top = visible.maxY();
    const Vec2 middle{visible.midX(), visible.midY()};
    float best = -1;
    for (int i = 0; i < kOpeningGrid; ++i)
        for (int j = 0; j < kOpeningGrid; ++j) {
            const Vec2 q{left + (right - left) * (static_cast<float>(i) + 0.5f) / kOpeningGrid,
                         bottom + (top - bottom) * (static_cast<float>(j) + 0.5f) / kOpeningGrid};
            const float d = (q - middle).length();
            if ((best >= 0 && d >= best) || isLogAt(q)) continue;
            best = d;
            p = q;
        }
    return best >= 0;
}

std::vector<engine::Sprite*> LevelOneMonsterScene::logsOnScreen() const {
    const engine::Rect screen(convertToNodeSpace({0, 0}), winSize);
    std::vector<engine::Sprite*> logs;
    for (const engine::RefPtr<engine::Sprite>& pLog : vecLogs)
        if (pLog->getBoundingBox().intersectsRect(screen)) logs.push_back(pLog.get());
    std::stable_sort(logs.begin(), logs.end(),
                     [](const engine::Sprite* a, const engine::Sprite* b) {
                         return a->getPositionX() < b->getPositionX();
                     });
    return logs;
}

engine::Sprite* LevelOneMonsterScene::logToFling() {
    const std::vector<engine::Sprite*> logs = logsOnScreen();
    if (logs.empty()) return nullptr;
    if (std::find(logs.begin(), logs.end(), pKeyLog) != logs.end()) return pKeyLog;
    engine::Rect visible;
    const Vec2 middle = visibleTarget(visible) ? Vec2{visible.midX(), visible.midY()}
                                               : Vec2{0.5f * winSize.width, 0.5f * winSize.height};
    engine::Sprite* nearest = nullptr;
    float best = -1;
    for (engine::Sprite* pLog : logs) {
        if (pLog->getBoundingBox().containsPoint(middle)) return pLog;
        const float d = (pLog->getPosition() - middle).length();
        if (best < 0 || d < best) best = d, nearest = pLog;
    }
    return nearest;
}

KeyTarget LevelOneMonsterScene::playKeyTarget(KeyAction action) {
    switch (action) {
        case KeyAction::Action:
        case KeyAction::Confirm: {
            Vec2 p;
            return dragonOpening(p) ? KeyTarget::tap(convertToWorldSpace(p)) : KeyTarget{};
        }
        case KeyAction::Left:
        case KeyAction::Right: {
            const std::vector<engine::Sprite*> logs = logsOnScreen();
            if (logs.empty()) return {};
            engine::Sprite* from = logToFling();
            const auto at = std::find(logs.begin(), logs.end(), from) - logs.begin();
            const auto to =
                std::clamp<std::ptrdiff_t>(at + (action == KeyAction::Left ? -1 : 1), 0,
                                           static_cast<std::ptrdiff_t>(logs.size()) - 1);
            pKeyLog = logs[static_cast<size_t>(to)];
            return KeyTarget::highlight();
        }
        case KeyAction::Up: {
            engine::Sprite* pLog = logToFling();
            if (!pLog) return {};
            const Vec2 from = centreOf(*pLog);
            const float away =
                (from.x < 0.5f * winSize.width ? -kFlingSideways : kFlingSideways) * winSize.width;
            pKeyLog = nullptr;
            return KeyTarget::swipe(from, from + Vec2{away, kFlingUp * winSize.height},
                                    kFlingMoves);
        }
        default:
            return {};
    }
}

void LevelOneMonsterScene::createWorld() {
    // The frame of static edges the logs land in: floor, far walls and a roof out of sight.
    addEdgeBox({kEdgeWidths, kEdgeHeights}, {0.5f, kEdgeCentreY}, kEdgeThickness);

    engine::Sprite* pGround =
        Common::newSprite_Y("ground1", 0.5f, -0.05f, this, kGroundZ, false, 1);
    pGround->setAnchorPoint({0.5f, 0});
    pMonster = Common::newSpriteFromPlist_Y("dragon01", kHidden.x, kHidden.y, this, kDragonZ, false,
                                            kDragonScale);
    pWingLeft = engine::Sprite::createWithSpriteFrameName("wing.png");
    pWingLeft->setPosition(kWingLeftAt);
    pWingLeft->setAnchorPoint({1, 0.25f});
    pWingLeft->setScale(kWingScale);
    pMonster->addChild(pWingLeft, kWingZ);
    pWingRight = engine::Sprite::createWithSpriteFrameName("wing.png");
    pWingRight->setPosition(kWingRightAt);
    pWingRight->setAnchorPoint({0, 0.25f});
    pWingRight->setScale(kWingScale);
    pWingRight->setFlippedX(true);
    pMonster->addChild(pWingRight, kWingZ);
    pPawLeft = Common::newSpriteFromPlist_Y("paw", kPawLeftX, kPawY, this, kPawZ, false, kPawScale);
    pPawRight =
        Common::newSpriteFromPlist_Y("paw", kPawRightX, kPawY, this, kPawZ, false, kPawScale);
    pPawRight->setFlippedX(true);
    nRoundHits = 0;
    nShakeCount = 0;
    Hints::show(this, Hints::Hint::ForestBoss, {0.5f * winSize.width, 0.55f * winSize.height});
}

void LevelOneMonsterScene::doMonsterAction() {
    const float s = fScaleY, H = winSize.height;
    auto rise = [] {
        return engine::Animate::create(
            Common::newAnimation(kRiseFrames, kRiseFrameCount, kRiseFrameDelay, false));
    };
    pMonster->runAction(engine::Sequence::create(
        engine::DelayTime::create(kRiseWait),
        engine::EaseOut::create(engine::MoveBy::create(kRiseMove, {0, H}), kRiseEase),
        engine::CallFunc::create([this](Node* node) { addWoodArray(node); }),
        engine::DelayTime::create(kFirstRoarWait),
        engine::CallFunc::create([this](Node* node) { doScreenShake(node); }), rise(),
        engine::DelayTime::create(kRoarPause),
        engine::CallFunc::create([this](Node* node) { doScreenShake(node); }), rise(),
        engine::DelayTime::create(kRoarPause), engine::MoveBy::create(kRiseMove, {0, -H})));
    for (engine::Sprite* pPaw : {pPawLeft, pPawRight})
        pPaw->runAction(engine::Sequence::create(engine::DelayTime::create(kPawWait), pawStamp(s),
                                                 engine::DelayTime::create(kPawPause),
                                                 pawStamp(s)));
    pWingLeft->runAction(wingBeats(-kWingAngle));
    pWingRight->runAction(wingBeats(kWingAngle));
}

void LevelOneMonsterScene::addWoodArray(Node* /*node*/) {
    if (vecLogs.size() >= static_cast<size_t>(kDropLimit)) return;
    sound::play(kLogsFallSound);
    for (int i = 0; i < kLogColumns; ++i)
        for (int j = 0; j < kLogRows; ++j)
            vecLogs.emplace_back(makeLog(i, j));
}

engine::Sprite* LevelOneMonsterScene::makeLog(int nColumn, int nRow) {
    char name[32];
    std::snprintf(name, sizeof name, kLogFrame, 1 + randomBelow(kLogFrames));
    engine::Sprite* pLog = engine::Sprite::createWithSpriteFrameName(name);
    pLog->setScale(fScaleY);
    const engine::Size size = pLog->getBoundingBox().size;
    pLog->setPosition(static_cast<float>(nColumn) * size.width * kColumnSpacing,
                      static_cast<float>(nRow) * size.height * kRowSpacing + winSize.height);
    const bool bPositive = randomBelow(2) == 1;
    const float fTilt = static_cast<float>(randomBelow(kLogTilt));
    pLog->setRotation(bPositive ? fTilt : -fTilt);

    // Shapes are in stage points, whatever the node's scale: the box is the log as drawn, a
    // little lower than its picture.
    engine::PhysicsBodyDef body;
    body.shapes.push_back(
        engine::PhysicsShapeDef::box({size.width, kLogBoxHeight * size.height},
                                     engine::PhysicsMaterial{kLogDensity, 0, kLogFriction}));
    body.addedMass = kLogAddedMass;
    body.velocity = {0, kLogFallSpeed};
    body.tag = kLogTag;
    pLog->setPhysicsBody(engine::PhysicsBody::create(body));
    addChild(pLog, kLogZ);
    return pLog;
}

void LevelOneMonsterScene::doScreenShake(Node* /*node*/) {
    nShakeCount = kShakeSteps;
    schedule([this](float dt) { shakeScreen(dt); }, kShakeKey, kShakeInterval);
    sound::playVariant(kRoarSound, kRoarSounds);
}

void LevelOneMonsterScene::shakeScreen(float /*dt*/) {
    const float s = fScaleY * PlayerOptions::shakeScale();
    const float x = rangeRandom(-kShakeX * s, kShakeX * s);
    const float y = rangeRandom(-kShakeY * s, kShakeY * s);
    setPosition(x, y);
    if (--nShakeCount < 1) {
        setPosition(0, 0);
        unschedule(kShakeKey);
    }
}

void LevelOneMonsterScene::checkHits() {
    const float W = winSize.width;
    for (size_t i = 0; i < vecLogs.size();) {
        const float x = vecLogs[i]->getPositionX();
        const float w = vecLogs[i]->getBoundingBox().size.width;
        if (x < -w || x > W + w)
            removeLog(i);
        else
            ++i;
    }
}

void LevelOneMonsterScene::removeLog(size_t i) {
    engine::Sprite* pLog = vecLogs[i].get();
    // A finger may still hold the log: its anchor goes with it, and that finger's later moves
    // and its end find nothing to do.
    for (auto it = mapDragNodes.begin(); it != mapDragNodes.end();) {
        if (it->second.pLog == pLog) {
            it->second.pAnchor->removeFromParent();
            it = mapDragNodes.erase(it);
        } else {
            ++it;
        }
    }
    pLog->removeFromParent();  // out of the physics world with it
    vecLogs.erase(vecLogs.begin() + static_cast<std::ptrdiff_t>(i));
}

Vec2 LevelOneMonsterScene::stagePoint(const engine::Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

bool LevelOneMonsterScene::touchBegan(engine::Touch* touch) {
    Hints::done(Hints::Hint::ForestBoss);
    const Vec2 p = stagePoint(touch);
    if (grabLogAt(touch->getId(), p)) return true;
    if (dragonTarget().containsPoint(p) && !isReacting()) tapDragonAt(p);
    return false;
}

bool LevelOneMonsterScene::grabLogAt(int nTouchId, Vec2 p) {
    engine::PhysicsWorld* pPhysics = getScene() ? getScene()->getPhysicsWorld() : nullptr;
    if (!pPhysics) return false;
    for (engine::PhysicsShape* pShape : pPhysics->getShapesAtPoint(p)) {
        engine::PhysicsBody* pLogBody = pShape->getBody();
        if ((pLogBody->getTag() & kLogTag) == 0) continue;
        // A finger that went down again without lifting lets go of what it held.
        releaseDrag(nTouchId);
        engine::PhysicsBodyDef anchorDef;
        anchorDef.type = engine::PhysicsBodyType::Kinematic;
        Node* pAnchor = Node::create();
        pAnchor->setPosition(p);
        pAnchor->setPhysicsBody(engine::PhysicsBody::create(anchorDef));
        addChild(pAnchor);
        pPhysics->addJoint(engine::PhysicsJoint::createPin(
            pAnchor->getPhysicsBody(), pLogBody, p, kDragForcePerMass * pLogBody->getMass()));
        mapDragNodes[nTouchId] = {pAnchor, static_cast<engine::Sprite*>(pLogBody->getNode())};
        return true;
    }
    return false;
}

void LevelOneMonsterScene::tapDragonAt(Vec2 p) {
    if (!roundIsFull()) {
        scoreHit(p);
        return;
    }
    // The rise has taken its hits: the dragon goes back down at once; its paws and wings
    // finish their own moves.
    fMonsterElapsed = 0;
    pMonster->stopAllActions();
    pMonster->runAction(engine::MoveTo::create(kEarlyExitSeconds, hiddenPlace()));
}

void LevelOneMonsterScene::touchMoved(engine::Touch* touch) {
    auto it = mapDragNodes.find(touch->getId());
    if (it != mapDragNodes.end()) it->second.pAnchor->setPosition(stagePoint(touch));
}

void LevelOneMonsterScene::touchEnded(engine::Touch* touch) {
    if (mapDragNodes.count(touch->getId()) == 0) return;
    releaseDrag(touch->getId());
    // The log flies on with the speed the drag gave it.
    sound::playVariant(kReleaseSound, kReleaseSounds);
}

void LevelOneMonsterScene::releaseDrag(int nTouchId) {
    auto it = mapDragNodes.find(nTouchId);
    if (it == mapDragNodes.end()) return;
    it->second.pAnchor->removeFromParent();
    mapDragNodes.erase(it);
}

void LevelOneMonsterScene::showHurt() {
    sound::playVariant(kHurtSound, kHurtSounds);
    holdRed({pMonster, pPawLeft, pPawRight, pWingLeft, pWingRight});
    char name[32];
    std::snprintf(name, sizeof name, kHurtFrame, 1 + randomBelow(kHurtFrames));
    pMonster->setSpriteFrame(name);
}

void LevelOneMonsterScene::showRecovered() {
    releaseWhite({pMonster, pPawLeft, pPawRight, pWingLeft, pWingRight});
}

void LevelOneMonsterScene::depart() {
    // The frozen stage would keep a shake's offset through the whole departure.
    unschedule(kShakeKey);
    setPosition(0, 0);
    BossScene::depart();
}

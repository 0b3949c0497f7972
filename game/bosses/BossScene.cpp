// The boss frame: creation in its fixed order, the boss timer, hits, the reaction, the death, the
// departure, the pause's boss side and the exit to the map.
#include "game/bosses/BossScene.h"
#include "game/app/Sound.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/physics/PhysicsBody.h"
#include "game/actors/Counter.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/Random.h"
#include "game/flow/RoutingCode.h"
#include "game/flow/StageExits.h"
#include "game/guide/Answers.h"
#include "game/guide/PlayerOptions.h"

using engine::Node;

namespace {
// Marks the stage's reaction sequences among its actions.
constexpr int kReactionTag = 0x6b1;
constexpr int kBackgroundZ = 0;
}  // namespace

// Keeps only the address of the row, so the BossWorld has to outlive the scene.
BossScene::BossScene(const BossWorld& world)
    : StageScene(routing::bossCode(world.nWorld), kTimerKey), pWorld(&world) {}

// The order matters: scoreHit and takePenalty use pCounter unchecked, so the counter is built
// before anything can hit, and createWorld runs before the timer or the first action can start.
bool BossScene::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    fMonsterElapsed = 0;
    bMonsterIntervalSet = bPaused = false;
    if (bSoundStatus) engine::AudioEngine::instance().playMusic(StageExits::kBossMusic, true);
    Common::newSprite_Y(world().pBackground, 0.5f, 0.5f, this, kBackgroundZ, false, 1);
    buildCounter();
    createWorld();
    if (world().bExplosion)
        pExplosion =
            Common::newSpriteFromPlist_Y(kExplosionFrame, 0, 0, this, kExplosionZ, false, 1);
    scheduleMonsterTimer(world().fTimerInterval);
    if (world().bFirstActionAtOnce) startMonsterAction();

    // One touch at a time, not swallowed, in the stage's place in the scene graph.
    engine::TouchOneByOneListener* pListener = engine::TouchOneByOneListener::create();
    pListener->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
    pListener->onTouchMoved = [this](engine::Touch* t) { onTouchMoved(t); };
    pListener->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
    pListener->onTouchCancelled = [this](engine::Touch* t) { onTouchCancelled(t); };
    addEventListener(pListener);
    addListeners();
    buildPauseOverlay();
    return true;
}

void BossScene::scheduleMonsterTimer(float fInterval) {
    schedule([this](float dt) { MonsterTimer(dt); }, kTimerKey, fInterval);
}

// Runs a round by adding up dt until the drawn number of seconds is reached. With a base of 3 and
// a span of 2 the draw gives 3 or 4 seconds. The time beyond the limit is dropped, not carried
// into the next round.
void BossScene::MonsterTimer(float dt) {
    fMonsterElapsed += dt;
    // Drawn once per round, on its first tick; drawing on each tick would use up random numbers
    // and change the replay of a seed. The span must be at least 1, as it is the divisor in
    // randomBelow.
    if (!bMonsterIntervalSet) {
        nMonsterInterval = world().nIntervalBase + randomBelow(world().nIntervalSpan);
        bMonsterIntervalSet = true;
    }
    if (fMonsterElapsed >= static_cast<float>(nMonsterInterval)) {
        fMonsterElapsed = 0;
        bMonsterIntervalSet = false;
        startMonsterAction();
    }
    // Hits are looked for at the timer's pace, after any new action has started, and not at all
    // from here while the timer is unscheduled.
    checkHits();
}

void BossScene::startMonsterAction() {
    nRoundHits = 0;
    doMonsterAction();
}

// A reaction lasts as long as its tagged sequence is among the stage's actions; with several hits
// close together this holds until the last one has ended.
bool BossScene::isReacting() const {
    return getActionByTag(kReactionTag) != nullptr;
}

// A maximum of 0 means no limit, so such a round is never full.
bool BossScene::roundIsFull() const {
    return world().nMaxRoundHits > 0 && nRoundHits >= world().nMaxRoundHits;
}

// Stopping the old animation first lets one sprite serve every hit: a new impact cuts the last
// burst short and starts again at the new point.
void BossScene::explodeAt(engine::Vec2 p) {
    if (!pExplosion) return;
    pExplosion->stopAllActions();
    pExplosion->setPosition(p);
    if (PlayerOptions::current().bCalmScreen) pExplosion->setOpacity(PlayerOptions::flashOpacity());
    pExplosion->runAction(engine::Animate::create(
        Common::newAnimation(kExplosionPattern, kExplosionFrames, kExplosionDelay, true)));
}

// Returns whether the hit counted, which is true for the deciding hit as well. Once the boss is
// dying, further hits change neither score nor reaction.
bool BossScene::scoreHit(engine::Vec2 impact) {
    if (bDying) return false;
    if (world().bExplosion) explodeAt(impact);
    ++nRoundHits;
    pCounter->increaseScore();
    if (world().fHitReaction > 0) {
        // The sequence shows the hurt look, waits fHitReaction seconds and then recovers. It
        // belongs to the stage, not to the boss, so freezing the boss's parts in between doesn't
        // stop the recovery.
        engine::Action* pReaction =
            engine::Sequence::create(engine::CallFunc::create([this] { hitMonster(nullptr); }),
                                     engine::DelayTime::create(world().fHitReaction),
                                     engine::CallFunc::create([this] { resumeMonster(nullptr); }));
        pReaction->setTag(kReactionTag);
        runAction(pReaction);
    }
    if (Counter::nScore >= BossWorld::kHitsToWin) die();
    return true;
}

void BossScene::takePenalty() {
    if (!bDying) pCounter->decreaseScore();
}

void BossScene::hitMonster(Node* /*node*/) {
    if (world().bTimerStopsOnHit) unschedule(kTimerKey);
    showHurt();
}

// fMonsterElapsed is left alone by both the hit and the recovery, so the round goes on from where
// it stopped, though at the resume interval.
void BossScene::resumeMonster(Node* /*node*/) {
    if (world().bTimerStopsOnHit) scheduleMonsterTimer(world().fResumeInterval);
    showRecovered();
}

// The parent and the list may hold the last references, so pKeep keeps the node alive until both
// have let go. The erase invalidates iterators into the list: don't call this from a loop over the
// same list.
void BossScene::takeOffStage(std::vector<engine::RefPtr<engine::Sprite>>& list, Node* node) {
    const engine::RefPtr<Node> pKeep(node);
    node->removeFromParent(true);
    const auto listed =
        std::find_if(list.begin(), list.end(),
                     [node](const engine::RefPtr<engine::Sprite>& p) { return p.get() == node; });
    if (listed != list.end()) list.erase(listed);
}

// Null parts are skipped, so optional parts can be passed unchecked. Each freeze is meant to be
// matched by releaseWhite with the same parts.
void BossScene::holdRed(std::initializer_list<Node*> parts) {
    for (Node* pPart : parts) {
        if (!pPart) continue;
        pPart->freeze();
        pPart->setColor(kHurtTint);
    }
}

void BossScene::releaseWhite(std::initializer_list<Node*> parts) {
    for (Node* pPart : parts) {
        if (!pPart) continue;
        pPart->thaw();
        pPart->setColor(kNoTint);
    }
}

// Size and centre are fractions of the window: size (1, 1) at centre (0.5, 0.5) traces the
// window's border. The body is static, an outline that doesn't move when hit.
Node* BossScene::addEdgeBox(engine::Vec2 size, engine::Vec2 centre, float fThickness,
                            uint32_t nContactTestMask) {
    const float W = winSize.width, H = winSize.height;
    engine::PhysicsBodyDef edges;
    edges.type = engine::PhysicsBodyType::Static;
    edges.shapes.push_back(engine::PhysicsShapeDef::edgeBox({size.x * W, size.y * H},
                                                            engine::PhysicsMaterial{}, fThickness));
    edges.contactTestMask = nContactTestMask;
    Node* pEdges = Node::create();
    pEdges->setPosition(centre.x * W, centre.y * H);
    pEdges->setPhysicsBody(engine::PhysicsBody::create(edges));
    addChild(pEdges);
    return pEdges;
}

// bDying is set before anything else because scoreHit, takePenalty, pauseGame and the touch
// handlers all test it; from here on the result can't change.
void BossScene::die() {
    bDying = true;
    if (world().pDeathSound) sound::play(world().pDeathSound);
    unschedule(kTimerKey);
    // Frozen, the stage plays no pending reaction and takes no more input.
    if (world().bPauseStageAtDeath) freeze();
    // Called directly, since the queued reaction won't run on a frozen stage. Clearing the boss's
    // actions leaves nothing to start up again beside the departure when depart() thaws it.
    if (world().bHurtAtDeath) {
        hitMonster(nullptr);
        if (pMonster) pMonster->stopAllActions();
    }
    if (world().bTouchOffAtDeath) setTouchEnabled(false);
    if (world().bWeaponsOffAtDeath)
        for (engine::MenuItem* pWeapon : vecWeaponItems)
            pWeapon->setEnabled(false);
    // A pause now would start the boss timer again on resume, behind a fight already won.
    if (pPauseItem) pPauseItem->setEnabled(false);
    Answers::showBanner(this, Answers::kBossBeaten);
    depart();
}

// Both branches end in goToMenu after fDepartureSeconds. The departure is in fractions of the
// window, so (0, -1) moves the boss down by one window height.
void BossScene::depart() {
    const engine::Vec2 by(world().departure.x * winSize.width,
                          world().departure.y * winSize.height);
    const float fSeconds = world().fDepartureSeconds;
    auto* pThen = engine::CallFunc::create([this](Node* node) { goToMenu(node); });
    // The boss itself carries the sequence, so it runs even when the stage was frozen at death.
    if (pMonster && (by.x != 0 || by.y != 0)) {
        // The hurt look holds the boss still; its departure must run all the same.
        pMonster->thaw();
        pMonster->runAction(engine::Sequence::create(engine::MoveBy::create(fSeconds, by), pThen));
    } else {
        // Nobody to send off: the stage waits (rows without a departure leave it running).
        runAction(engine::Sequence::create(engine::DelayTime::create(fSeconds), pThen));
    }
}

void BossScene::goToMenu(Node* /*node*/) {
    StageExits::leaveBeatenBoss(world().nWorld);
}

void BossScene::appendAll(std::vector<Node*>& nodes,
                          const std::vector<engine::RefPtr<engine::Sprite>>& list) {
    for (const engine::RefPtr<engine::Sprite>& pSprite : list)
        nodes.push_back(pSprite.get());
}

PauseOverlay::PauseList BossScene::pauseList() {
    PauseOverlay::PauseList list;
    for (engine::MenuItem* pWeapon : vecWeaponItems)
        list.vecWeapons.emplace_back(pWeapon);
    std::vector<Node*> held = heldOnPause();
    // pExplosion is null in worlds without explosions; the loop below drops null entries.
    held.push_back(pExplosion);
    // A part the reaction already holds stays held by it: the resume must not set it going.
    for (Node* pNode : held)
        if (pNode && !pNode->isFrozen()) list.freeze(pNode, 0);
    list.bFreezeStage = true;
    return list;
}

// A second pause is refused because by then the parts are frozen by the first, and a new list
// would leave them out.
void BossScene::pauseGame(Node* sender) {
    if (pauseOverlay.isPaused() || bDying) return;
    StageScene::pauseGame(sender);
    bPaused = true;
}

void BossScene::doResume(Node* node) {
    if (!pauseOverlay.isPaused()) return;
    StageScene::doResume(node);
    bPaused = false;
}

// Only a touch that touchBegan accepts is recorded with touchTaken; a refused one gets no later
// events through this listener.
bool BossScene::onTouchBegan(engine::Touch* touch) {
    if (bPaused || bDying) return false;
    if (!touchBegan(touch)) return false;
    touchTaken(touch->getId());
    return true;
}

void BossScene::onTouchMoved(engine::Touch* touch) {
    if (!bDying && touchCounts(touch->getId())) touchMoved(touch);
}

void BossScene::onTouchEnded(engine::Touch* touch) {
    // Read before touchLifted records the end of the touch. touchLifted runs even while the boss
    // is dying, so that no finger stays marked as down.
    const bool bCounts = touchCounts(touch->getId());
    touchLifted(touch->getId());
    if (!bDying && bCounts) touchEnded(touch);
}

// A cancelled touch ends like a lifted one, so whatever touchBegan started is also finished by
// touchEnded.
void BossScene::onTouchCancelled(engine::Touch* touch) {
    onTouchEnded(touch);
}

// Tilts during a pause or the death are dropped, not kept for later.
void BossScene::onAcceleration(const engine::Acceleration& acceleration) {
    if (!bPaused && !bDying) tilted(acceleration);
}

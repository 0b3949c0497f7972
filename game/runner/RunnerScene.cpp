// The runner stage frame: creation, stage build, frame loop, prop refills, blocks, hazards and the
// ground height.
#include "game/runner/RunnerScene.h"
#include "game/app/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/particles/ParticleRain.h"
#include "engine/particles/ParticleSnow.h"
#include "game/actors/Counter.h"
#include "game/actors/EnemyManage.h"
#include "game/actors/Grum.h"
#include "game/actors/Tovan.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/Sound.h"
#include "game/flow/StageExits.h"
#include "game/guide/Answers.h"
#include "game/guide/Hints.h"

using engine::Sprite;
using engine::Vec2;

namespace {
// The hero's marker: drawn under the helper and the overlay.
constexpr int kHeroMarkerZ = 149;

// The celestial crossings: after a lead the piece crosses 1.4 widths and jumps back, and meanwhile
// rises 0.4 of the height, holds, and sinks again; both repeat every period.
struct CycleTiming {
    // All in seconds. fLead + fTravel and fLead + 2 * fRise + fHold must not exceed fPeriod:
    // appendDelay drops a negative rest, and the two loops of runCycle would fall out of step.
    float fPeriod, fLead, fTravel, fRise, fHold;
};
// Indexed by the value of RunnerWorld::Cycle, so the rows must keep the order of its enumerators.
constexpr CycleTiming kCycles[] = {
    {60, 0, 30, 12, 6},   // moon
    {60, 30, 30, 12, 6},  // sun: the moon half a period later
    {55, 0, 40, 16, 8},   // planet
};

// The tint's fades from its start opacity of 128, each followed by a hold.
struct FadeStep {
    float fSeconds;
    uint8_t nOpacity;
    float fHold;
};
// Both tables end at 128, where the tint starts, so a repeat shows no jump. A day loop lasts 10 +
// 10 + 20 + 10 + 15 = 65 seconds, a sea loop 60.
constexpr FadeStep kDayFade[] = {{10, 255, 10}, {20, 0, 10}, {15, 128, 0}};
constexpr FadeStep kSeaFade[] = {{10, 0, 10}, {20, 255, 10}, {10, 128, 0}};

constexpr float kBlockOverlap = 0.97f;  // neighbouring blocks overlap by 3 % of their width
// A row of blocks is at most a dozen, and two or three rows are in sight at once.
constexpr size_t kBlocksKept = 64;
constexpr size_t kHazardsKept = 16;
// A refill places a few dozen props at most, while those of the last one are still in sight.
constexpr size_t kPropsKept = 96;

// A wait of zero or less adds no step, so callers can pass a computed rest as it comes.
void appendDelay(std::vector<engine::FiniteTimeAction*>& steps, float fSeconds) {
    if (fSeconds > 0) steps.push_back(engine::DelayTime::create(fSeconds));
}

engine::Action* forever(const std::vector<engine::FiniteTimeAction*>& steps) {
    return engine::RepeatForever::create(engine::Sequence::create(steps));
}

// Runs two loops side by side on one sprite, across and up-down. The rest at the end of each fills
// it up to fPeriod, which keeps them together: the planet crosses for 40 s and waits 15, and
// rises, holds and sinks in 16 + 8 + 16 = 40 s and waits 15.
void runCycle(Sprite* pPiece, RunnerWorld::Cycle cycle) {
    const CycleTiming& t = kCycles[static_cast<int>(cycle)];
    const float fTravel = 1.4f * winSize.width, fRise = 0.4f * winSize.height;
    std::vector<engine::FiniteTimeAction*> across, upDown;
    appendDelay(across, t.fLead);
    across.push_back(engine::MoveBy::create(t.fTravel, {fTravel, 0}));
    // The jump back takes no time and cancels the crossing; without it each round would start 1.4
    // widths further right.
    across.push_back(engine::MoveBy::create(0, {-fTravel, 0}));
    appendDelay(across, t.fPeriod - t.fLead - t.fTravel);
    appendDelay(upDown, t.fLead);
    upDown.push_back(engine::EaseOut::create(engine::MoveBy::create(t.fRise, {0, fRise}), 3.5f));
    appendDelay(upDown, t.fHold);
    upDown.push_back(engine::EaseIn::create(engine::MoveBy::create(t.fRise, {0, -fRise}), 2.5f));
    appendDelay(upDown, t.fPeriod - t.fLead - 2 * t.fRise - t.fHold);
    pPiece->runAction(forever(across));
    pPiece->runAction(forever(upDown));
}

void runFade(Sprite* pTint, RunnerWorld::Fade fade) {
    std::vector<engine::FiniteTimeAction*> steps;
    for (const FadeStep& f :
         fade == RunnerWorld::Fade::Sea ? std::span(kSeaFade) : std::span(kDayFade)) {
        steps.push_back(engine::FadeTo::create(f.fSeconds, f.nOpacity));
        appendDelay(steps, f.fHold);
    }
    pTint->runAction(forever(steps));
}

// The sea's high waves bob for ever.
void runBob(Sprite* pWave) {
    const float fDepth = 0.05f * winSize.height;
    // Waves bob as they come in: no list of steps is made for each.
    pWave->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(1.9, {0, -fDepth}), engine::DelayTime::create(0.1),
        engine::MoveBy::create(1.9, {0, fDepth}), engine::DelayTime::create(0.1))));
}

float width(const engine::Node* pNode) {
    return pNode->getBoundingBox().size.width;
}

// Removes from its layer, and from the list, every sprite that has left on the left.
void dropLeftBehind(RunnerScene::SpriteList& list, bool bStopActions) {
    // A sprite of width 80 stays at x = -80 and goes at -81. The list's own reference keeps it
    // alive through removeFromParent; erasing the entry gives that reference up.
    std::erase_if(list, [bStopActions](const engine::RefPtr<Sprite>& s) {
        if (s->getPositionX() >= -width(s.get())) return false;
        if (bStopActions) s->stopAllActions();
        s->removeFromParent();
        return true;
    });
}

// A negative distance moves the sprites right, as when the stage is pushed back.
void moveLeft(RunnerScene::SpriteList& list, float fDistance) {
    for (const engine::RefPtr<Sprite>& s : list)
        s->setPositionX(s->getPositionX() - fDistance);
}

}  // namespace

bool RunnerScene::init() {
    if (!Layer::init()) return false;
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);
    srand48(static_cast<long>(engine::Clock::timeSeconds()));
    if (bSoundStatus)
        engine::AudioEngine::instance().playMusic("snd/Rvx_gameplay_looped.mp3", true);
    sound::play(world().pAmbient, true);
    initVariable();
    initBackground();
    schedule([this](float dt) { gameTimer(dt); }, kTimerKey);
    teach();
    onCreated();
    return true;
}

void RunnerScene::initVariable() {
    fScrollSpeed = 4 * fScaleY;
    // The start distances are points run, not scaled.
    fBlockDistance = 10;
    fHazardDistance = 15;
    bBlockGapSet = bHazardGapSet = bStageCleared = false;
    // Room for more blocks and hazards than are ever on screen at once, so that placing them in
    // play never grows the lists.
    vecBlocks.reserve(kBlocksKept);
    vecHazards.reserve(kHazardsKept);
}

void RunnerScene::initBackground() {
    for (int nZ : world().vecLayerZ) {
        engine::Layer* pLayer = engine::Layer::create();
        pLayer->setPosition(0, 0);
        addChild(pLayer, nZ);
        vecLayers.push_back(pLayer);
    }
    pSkyLayer = vecLayers.front();
    pFrontLayer = vecLayers.back();

    buildSky();
    buildPairs();
    buildGround();
    for (const RunnerWorld::ListRow& row : world().vecLists) {
        vecSceneryLists.push_back({&row, layerAt(row.nLayerZ), {}});
        vecSceneryLists.back().vecSprites.reserve(kPropsKept);
    }
    createFirstProps();
    buildActors();
    buildPauseOverlay();
    buildParticles();
}

void RunnerScene::buildSky() {
    pSky = Common::newSprite_Y(world().pSky, 0, 0, pSkyLayer, 0, false, 1);
    pSky->setAnchorPoint({0, 0});
    pSky->setPosition(0, 0);
    if (world().pTint) {
        pTint =
            Common::newSprite_Y(world().pTint, 0, 0, layerAt(world().nTintLayerZ), 10, false, 1);
        pTint->setAnchorPoint({0, 0});
        pTint->setPosition(0, 0);
        // The value the fade tables return to at the end of each round.
        pTint->setOpacity(128);
        runFade(pTint, world().fade);
    }
    for (const RunnerWorld::SkyPiece& piece : world().vecSkyPieces) {
        // A piece on the stage itself is sorted among the layers by its nZ; the others are sorted
        // inside the sky layer.
        engine::Node* pParent = piece.bOnStage ? static_cast<engine::Node*>(this) : pSkyLayer;
        Sprite* pSprite = Common::newSpriteFromPlist_Y(piece.pFrame, piece.fX, 0.5f, pParent,
                                                       piece.nZ, false, piece.fScale);
        runCycle(pSprite, piece.cycle);
        vecSkyPieces.push_back(pSprite);
    }
}

void RunnerScene::buildPairs() {
    for (const RunnerWorld::PictureRow& row : world().vecPairs) {
        engine::Layer* pLayer = layerAt(row.nLayerZ);
        // The ground strip lies on the ground picture's top edge.
        const float y = row.bOnGround ? world().fGroundY * winSize.height + 120 * fScaleY
                                      : row.fY * winSize.height;
        Sprite* pFirst = Common::newSprite_Y(row.pPicture, 0, 0, pLayer, row.nZ, false, 1);
        Sprite* pSecond = Common::newSprite_Y(row.pPicture, 0, 0, pLayer, row.nZ, false, 1);
        pSecond->setFlippedX(row.bMirrorSecond);
        for (Sprite* s : {pFirst, pSecond})
            s->setAnchorPoint({0, 0});
        pFirst->setPosition(0, y);
        // The one point taken off makes the copies overlap, so no seam shows: at width 1000 and
        // spacing 1 the second stands at 999. scrollPairs keeps the same distance when it wraps.
        pSecond->setPosition(width(pFirst) * row.fSpacing - 1, y);
        vecPairs.push_back({pFirst, pSecond, &row});
    }
}

void RunnerScene::buildGround() {
    Sprite* pGround =
        Common::newSprite_Y(world().pGround, 0.5f, world().fGroundY, pFrontLayer, 0, false, 1);
    // Anchored at the bottom middle, so fGroundY is the height of the ground's lower edge. The
    // strips in buildPairs count their 120 scaled points up from there.
    pGround->setAnchorPoint({0.5f, 0});
    for (const RunnerWorld::StillPiece& still : world().vecStills) {
        Sprite* pStill = Common::newSprite_Y(still.pPicture, still.fX, still.fY,
                                             layerAt(still.nLayerZ), still.nZ, false, 1);
        pStill->setAnchorPoint(still.anchor);
    }
}

void RunnerScene::buildActors() {
    pTovan = Tovan::create();
    pTovan->pGameLayer = this;
    pTovan->setPosition(Tovan::initX(), Tovan::initY());
    pFrontLayer->addChild(pTovan, 100);
    pTovan->doAction("run");
    // The spawner belongs to the stage, not to the scene graph: the stage keeps it until it goes.
    pEnemyManage = EnemyManage::create();
    pEnemyManage->retain();
    pEnemyManage->setGameLayer(this);
    buildCounter();
    // The helper sits below the pause overlay.
    pGrum = Grum::create();
    pGrum->pGameLayer = this;
    addChild(pGrum, 150);
    pHeroMarker = Sprite::create();
    pHeroMarker->setAnchorPoint({0.5f, 1});
    pHeroMarker->setOpacity(kHeroMarkerOpacity);
    pHeroMarker->setVisible(false);
    addChild(pHeroMarker, kHeroMarkerZ);
}

void RunnerScene::showHeroMarker() {
    const Sprite* pBody = pTovan ? pTovan->pSprite : nullptr;
    // More than half of him above the top edge.
    const engine::Vec2 middle = pBody ? convertToNodeSpace(pBody->convertToWorldSpace(
                                            {0, 0.5f * pBody->getContentSize().height}))
                                      : engine::Vec2{};
    const bool bAbove = pBody && middle.y > winSize.height;
    pHeroMarker->setVisible(bAbove);
    if (!bAbove) return;
    const engine::Rect body = pBody->getBoundingBox();
    pHeroMarker->setSpriteFrame(pBody->getSpriteFrame());
    pHeroMarker->setScale(kHeroMarkerScale * pBody->getScale());
    pHeroMarker->setPosition(
        convertToNodeSpace(pBody->getParent()->convertToWorldSpace({body.midX(), 0})).x,
        winSize.height);
}

RunnerScene::~RunnerScene() {
    // Gives back the retain of buildActors; the test covers a stage that never got that far.
    if (pEnemyManage) pEnemyManage->release();
}

// The default opening set. A kind the world has no list for is skipped, and a list left empty here
// is filled by scrollLists on the first tick.
void RunnerScene::createFirstProps() {
    createTrees(false);
    createTrees(true);
    createObstacles();
}

void RunnerScene::buildParticles() {
    const RunnerWorld::ParticleRow& row = world().particles;
    engine::ParticleSystem* pEmitter =
        row.bRain ? static_cast<engine::ParticleSystem*>(engine::ParticleRain::create())
                  : engine::ParticleSnow::create();
    // Above the upper edge of the screen, so the particles are already falling when they come into
    // view.
    pEmitter->setPosition(row.fX * winSize.width, 1.2f * winSize.height);
    pEmitter->setLife(row.fLife);
    // A negative value keeps the emitter's own variation.
    if (row.fLifeVar >= 0) pEmitter->setLifeVar(row.fLifeVar);
    pEmitter->setGravity(row.gravity);
    pEmitter->setSpeed(row.fSpeed);
    pEmitter->setSpeedVar(row.fSpeedVar);
    if (row.bPaleStart) {
        // Only the colour changes; the alpha is the emitter's own. The variation below likewise
        // changes in blue alone.
        pEmitter->setStartColor({0.9f, 0.9f, 0.9f, pEmitter->getStartColor().a});
        engine::ParticleSystem::Color4F var = pEmitter->getStartColorVar();
        var.b = 0.1f;
        pEmitter->setStartColorVar(var);
    }
    // Must follow setLife. Emitting the whole pool over one lifetime keeps it in steady use: 1000
    // particles living 5 seconds give 200 a second.
    pEmitter->setEmissionRate(static_cast<float>(pEmitter->getTotalParticles()) /
                              pEmitter->getLife());
    pEmitter->setTextureFile(row.pTexture);
    pFrontLayer->addChild(pEmitter, 101);
}

// Callers use the result as a parent without a test, so every nLayerZ in the world's rows must
// also stand in vecLayerZ.
engine::Layer* RunnerScene::layerAt(int nZ) const {
    for (engine::Layer* pLayer : vecLayers)
        if (pLayer->getLocalZOrder() == nZ) return pLayer;
    return nullptr;
}

// Null when the world has no list of that kind; the create methods then do nothing and draw no
// random numbers.
RunnerScene::SceneryList* RunnerScene::sceneryList(RunnerWorld::ListId id) {
    for (SceneryList& list : vecSceneryLists)
        if (list.pRow->id == id) return &list;
    return nullptr;
}

void RunnerScene::createTrees(bool bNear) {
    if (SceneryList* list =
            sceneryList(bNear ? RunnerWorld::ListId::NearTrees : RunnerWorld::ListId::FarTrees))
        refill(*list);
}

void RunnerScene::createRocks(bool bNear) {
    if (SceneryList* list =
            sceneryList(bNear ? RunnerWorld::ListId::NearRocks : RunnerWorld::ListId::FarRocks))
        refill(*list);
}

void RunnerScene::createCloud() {
    if (SceneryList* list = sceneryList(RunnerWorld::ListId::Clouds)) refill(*list);
}

// Appends one batch to the right of what the list holds, run by run. The newest sprite is the last
// in the list, and each new one is measured from it.
void RunnerScene::refill(SceneryList& list) {
    for (const RunnerWorld::PropRun& run : list.pRow->vecRuns) {
        // A count of 3 with a range of 2 gives 3 or 4 sprites; a range of 0 fixes the count
        // without a draw.
        const int nCount = run.nCount + (run.nCountRange ? randomBelow(run.nCountRange) : 0);
        for (int i = 0; i < nCount; ++i) {
            // The draws for one sprite, in this order: picture, mirror, height, step, z-order.
            const int nPictures = static_cast<int>(run.vecPictures.size());
            // A single picture costs no draw, and neither does a run without mirroring below.
            const RunnerWorld::PropPicture& picture =
                run.vecPictures[nPictures > 1 ? randomBelow(nPictures) : 0];
            const bool bMirror = run.bMirror && randomBelow(2) == 1;
            // A range of 1 gives k = 0 and so a fixed height.
            const int k = randomBelow(run.nHeightRange);
            // Counted in widths of the previous sprite: a step of 1.5 with a range of 3 gives 1.5,
            // 2.5 or 3.5.
            const float fStep =
                run.fStep + static_cast<float>(run.nStepRange ? randomBelow(run.nStepRange) : 0);
            const int nZ = run.bRandomZ ? randomBelow(3) - 1 : 0;

            // An empty list starts at the left edge. Otherwise, with the newest at 900, 200 wide
            // and a step of 1.5, the next stands at 1200.
            float x = 0;
            if (!list.vecSprites.empty()) {
                const Sprite* pNewest = list.vecSprites.back().get();
                x = pNewest->getPositionX() + fStep * width(pNewest);
            }
            Sprite* pProp =
                Common::newSpriteFromPlist_Y(picture.pFrame, 0, 0, list.pLayer, nZ, false, 1);
            pProp->setFlippedX(bMirror);
            pProp->setAnchorPoint({0, 0});
            // With fY 0.1, fYPerStep 0.05 and k = 2 the lower edge stands at 0.2 of the height.
            pProp->setPosition(
                x, (picture.fY + picture.fYPerStep * static_cast<float>(k)) * winSize.height);
            if (run.bBob) runBob(pProp);
            list.vecSprites.push_back(pProp);
        }
    }
}

Sprite* RunnerScene::newBlock() {
    const char* pFrame = world().pBlockFrames[randomBelow(2)];
    Sprite* pBlock = Common::newSpriteFromPlist_Y(pFrame, 0, 0, pFrontLayer, 0, false, 1);
    // Anchored at the top left, so a block's y is its upper edge, from which heightUnder works out
    // where the hero stands.
    pBlock->setAnchorPoint({0, 1});
    vecBlocks.push_back(pBlock);
    return pBlock;
}

void RunnerScene::createObstacles() {
    const float W = winSize.width, s = fScaleY;
    // A row spaces its blocks by their own widths, so each is placed once it exists.
    auto placeRow = [s](Sprite* pBlock, float x0, int i, float y) {
        // Blocks 100 wide stand at x0, x0 + 97, x0 + 194 and so on.
        pBlock->setPosition(x0 + static_cast<float>(i) * width(pBlock) * kBlockOverlap, y * s);
    };
    // Two storeys: n + 4 blocks below and n + 1 above, for i from 2 to n + 2. With n = 0 that is
    // four below and one above. The upper row is also shifted right by 0.04 of the screen width.
    if (randomBelow(2) == 0) {
        const int n = randomBelow(4);
        for (int i = 0; i <= n + 3; ++i) {
            placeRow(newBlock(), 1.1f * W, i, 300);
            if (i > 1 && i != n + 3) placeRow(newBlock(), 1.14f * W, i, 450);
        }
    } else {
        // A single row of one to five blocks. Like the others it starts beyond the right edge and
        // scrolls in.
        const int m = randomBelow(5);
        for (int i = 0; i <= m; ++i)
            placeRow(newBlock(), 1.1f * W, i, 300);
    }
}

void RunnerScene::createNewObs() {
    const std::span<const RunnerWorld::HazardRow> rows = world().vecHazards;
    // Needs at least one row. A lone row is taken without a draw; otherwise the draw is between
    // the first two.
    const RunnerWorld::HazardRow& row = rows[rows.size() > 1 ? randomBelow(2) : 0];
    Sprite* pHazard =
        Common::newSpriteFromPlist_Y(row.pFrame, 1.1f, row.fY, pFrontLayer, 99, false, 1);
    // The position now means the top left corner, which is how heightUnder reads a hazard that
    // carries the hero. The fixed height replaces the row's fY.
    if (row.bTopLeft) {
        pHazard->setAnchorPoint({0, 1});
        pHazard->setPositionY((450 - 50) * fScaleY);
    }
    if (row.pAnimation)
        pHazard->runAction(engine::RepeatForever::create(engine::Animate::create(
            Common::newAnimation(row.pAnimation, row.nFrames, row.fDelay, false))));
    // Measured after anchor and height are final, since both shift the box.
    const engine::Rect box = pHazard->getBoundingBox();
    for (const engine::RefPtr<Sprite>& pBlock : vecBlocks) {
        if (pBlock->getBoundingBox().intersectsRect(box)) {
            // One overlap is enough to move the hazard to its fallback place; the new place is not
            // compared with the blocks again.
            pHazard->setPositionX(row.fFallbackX * winSize.width);
            break;
        }
    }
    vecHazards.push_back(pHazard);
    // RunnerScene::wakeHazard takes 0 as still asleep, while the sea stage reads the tag as the
    // kind of hazard.
    pHazard->setTag(row.nTag);
}

// Works only while the tag still holds the row's nTag; RunnerScene::wakeHazard overwrites it with
// 1. An unknown tag gets the first row.
const RunnerWorld::HazardRow& RunnerScene::hazardRowForTag(int nTag) const {
    for (const RunnerWorld::HazardRow& row : world().vecHazards)
        if (row.nTag == nTag) return row;
    return world().vecHazards.front();
}

// True only on the call that wakes the hazard, so an override can hang a one-time effect on it, as
// the ice stage does with its crystal.
bool RunnerScene::wakeHazard(Sprite* pHazard) {
    if (pHazard->getTag() != 0) return false;
    pHazard->setTag(1);
    sound::play(world().vecHazards.front().pWakeSound);
    return true;
}

void RunnerScene::gameTimer(float dt) {
    if (!bStageCleared) {
        scrollPairs();
        scrollLists();
        scrollBlocks();
        if (gapReached(fBlockDistance, nBlockGap, bBlockGapSet, world().nBlockGapMin,
                       world().nBlockGapRange, dt))
            createObstacles();
        scrollHazards();
        if (gapReached(fHazardDistance, nHazardGap, bHazardGapSet, world().nHazardGapMin,
                       world().nHazardGapRange, dt))
            createNewObs();
        if (pEnemyManage) pEnemyManage->update(dt);
    }
    // The hero goes on running, also once the stage is cleared.
    if (pTovan) pTovan->update(dt);
    showHeroMarker();
    if (Counter::nScore > world().nKillTarget && !bStageCleared) clearStage();
}

void RunnerScene::scrollPairs() {
    for (PicturePair& pair : vecPairs) {
        const float fDistance = pair.pRow->fFactor * fScrollSpeed;
        const float fSpacing = pair.pRow->fSpacing;
        pair.pFirst->setPositionX(pair.pFirst->getPositionX() - fDistance);
        pair.pSecond->setPositionX(pair.pSecond->getPositionX() - fDistance);
        // A copy wholly off the left goes behind the other: at width 1000 and spacing 1, with the
        // other at -2, it lands at 997.
        auto follow = [fSpacing](Sprite* pGone, const Sprite* pOther) {
            if (pGone->getPositionX() + width(pGone) < 0)
                pGone->setPositionX(pOther->getPositionX() + width(pOther) * fSpacing - 1);
        };
        follow(pair.pFirst, pair.pSecond);
        follow(pair.pSecond, pair.pFirst);
        // Pushed back, the pair moves right: the copy on the right goes round to the left
        // before the left edge of the screen shows through. Only then: scrolling forwards, a
        // pair spaced wider than its width has its left copy past 0 just after a wrap, and
        // this would throw the copies back and forth every tick.
        if (fDistance >= 0) continue;
        // The mirror image of follow: with the left copy at 3 and width 1000, the right one goes
        // to 3 - 1000 + 1 = -996.
        auto lead = [fSpacing](Sprite* pRight, const Sprite* pLeft) {
            if (pLeft->getPositionX() > 0 && pRight->getPositionX() > pLeft->getPositionX())
                pRight->setPositionX(pLeft->getPositionX() - width(pRight) * fSpacing + 1);
        };
        lead(pair.pFirst, pair.pSecond);
        lead(pair.pSecond, pair.pFirst);
    }
}

void RunnerScene::scrollLists() {
    for (SceneryList& list : vecSceneryLists)
        moveLeft(list.vecSprites, list.pRow->fFactor * fScrollSpeed);
    for (SceneryList& list : vecSceneryLists)
        dropLeftBehind(list.vecSprites, false);
    // The list must reach past the right edge, so a batch is added while its newest sprite starts
    // on the screen. If one batch is not enough, the next tick adds another.
    for (SceneryList& list : vecSceneryLists)
        if (list.vecSprites.empty() || list.vecSprites.back()->getPositionX() < winSize.width)
            refill(list);
}

void RunnerScene::scrollBlocks() {
    // Blocks and hazards move at the same full speed, so the spacing createNewObs checked is kept.
    moveLeft(vecBlocks, fScrollSpeed);
    dropLeftBehind(vecBlocks, false);
}

void RunnerScene::scrollHazards() {
    moveLeft(vecHazards, fScrollSpeed);
    const float fWakeX = world().fWakeX * winSize.width;
    // A hazard beyond the line is passed in again on every tick; wakeHazard itself must ignore one
    // already awake.
    for (const engine::RefPtr<Sprite>& pHazard : vecHazards)
        if (pHazard->getPositionX() < fWakeX) wakeHazard(pHazard.get());
    dropLeftBehind(vecHazards, true);
}

bool RunnerScene::gapReached(float& fDistance, int32_t& nGap, bool& bGapSet, int nMin, int nRange,
                             float dt) {
    // Speed times seconds: at scale 1 this grows by 4 a second. The gap below is scaled by fScaleY
    // as the speed is, so the time between two spawns does not depend on the screen size.
    fDistance += dt * fScrollSpeed;
    if (!bGapSet) {
        // Drawn once per gap and kept until it is reached: a minimum of 20 with a range of 10
        // gives 20 to 29.
        nGap = randomBelow(nRange) + nMin;
        bGapSet = true;
    }
    if (fDistance < static_cast<float>(nGap) * fScaleY) return false;
    fDistance = 0;
    bGapSet = false;
    return true;
}

Vec2 RunnerScene::heroFeet() const {
    // The hero's feet once he is on the stage; his base spot until then.
    if (pTovan) return pTovan->getPosition();
    return {Tovan::initX(), Tovan::initY()};
}

float RunnerScene::getCurrentHeight() const {
    return heightUnder(heroFeet());
}

float RunnerScene::heightUnder(Vec2 feet) const {
    const float s = fScaleY;
    // The probe lies 20 scaled points below the feet, so it falls inside the thing he stands on
    // rather than on its edge.
    const Vec2 p(feet.x, feet.y - 20 * s);
    // Blocks go before hazards, and the first hit decides. A block with its top at 300 and a drop
    // of 30 carries the hero at 270 at scale 1.
    for (const engine::RefPtr<Sprite>& pBlock : vecBlocks)
        if (pBlock->getBoundingBox().containsPoint(p))
            return pBlock->getPositionY() - world().fBlockTopDrop * s;
    for (const engine::RefPtr<Sprite>& pHazard : vecHazards) {
        if (!carriesHero(pHazard.get())) continue;
        const Vec2 top = pHazard->getPosition();
        // The upper 100 scaled points of the hazard. With its top at 400 at scale 1 the band is
        // 300 to 400; feet at 360 probe 340, are inside, and get 360 again, so he stays put.
        const engine::Rect band(top.x, top.y - 100 * s, width(pHazard.get()), 100 * s);
        if (band.containsPoint(p)) return top.y - 40 * s;
    }
    // Nothing underneath: the height of the ground.
    return Tovan::initY();
}

void RunnerScene::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    for (const engine::Touch* touch : touches)
        touchTaken(touch->getId());
    if (!touches.empty()) startPos = touches.front()->getLocation();
}

void RunnerScene::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    const bool bCounts = !touches.empty() && touchCounts(touches.front()->getId());
    for (const engine::Touch* touch : touches)
        touchLifted(touch->getId());
    // A stage without its hero (tests drive some that way) has nobody to move; a finger held
    // across a pause neither jumps nor punches.
    if (!bCounts || !pTovan) return;
    const float dy = touches.front()->getLocation().y - startPos.y;
    int64_t nSec = 0, nUsec = 0;
    engine::Clock::timeOfDay(&nSec, &nUsec);
    if (dy > 0.05f * winSize.height) {
        pTovan->jumpAction();
        Hints::done(Hints::Hint::Jump);
    } else if (std::fabs(dy) < 20 * fScaleY) {
        // Whole seconds only: two taps in one second of the clock throw the combo.
        if (static_cast<int32_t>(nSec) == lastTouchSec) {
            pTovan->attack(2);
            Hints::done(Hints::Hint::Combo);
        } else {
            pTovan->attack(randomBelow(2));
        }
        Hints::done(Hints::Hint::Punch);
    }
    teach();
    // Every touch end restarts the comparison, jumps and ignored gestures included.
    lastTouchSec = static_cast<int32_t>(nSec);
    lastTouchUsec = static_cast<int32_t>(nUsec);
}

KeyTarget RunnerScene::playKeyTarget(KeyAction action) {
    // Away from the pause button at the top left and the helper's at the bottom left.
    const Vec2 p{0.5f * winSize.width, 0.35f * winSize.height};
    switch (action) {
        case KeyAction::Up:
        case KeyAction::Confirm:
            // Well past the 5% of the height that makes a swipe a jump.
            return KeyTarget::swipe(p, p + Vec2{0, 0.15f * winSize.height});
        case KeyAction::Action:
            return KeyTarget::tap(p);
        case KeyAction::Combo:
            return KeyTarget::doubleTap(p);
        case KeyAction::Grum:
            return KeyTarget::tapOn(pGrum ? pGrum->pButton : nullptr);
        default:
            return {};
    }
}

void RunnerScene::teach() {
    if (bStageCleared) return;
    using Hint = Hints::Hint;
    const engine::Vec2 middle(0.5f * winSize.width, 0.5f * winSize.height);
    for (Hint hint : {Hint::Jump, Hint::Punch, Hint::Combo}) {
        if (!Hints::wanted(hint)) continue;
        Hints::show(this, hint, middle);
        return;
    }
    if (pGrum) pGrum->teach();
}

void RunnerScene::clearStage() {
    bStageCleared = true;
    setTouchEnabled(false);
    // The stage is already on its way out: a pause now would leave the hero walking off and
    // the boss stage loading behind the overlay.
    pPauseItem->setEnabled(false);
    if (pGrum) {
        pGrum->pButtonLight->stopAllActions();
        pGrum->pButton->setEnabled(false);
        pGrum->smashEnemies(engine::Node::create());
    }
    for (Hints::Hint hint :
         {Hints::Hint::Jump, Hints::Hint::Punch, Hints::Hint::Combo, Hints::Hint::Grum})
        if (Decoration* pHint = Hints::showing(this, hint)) pHint->removeFromParent();
    Answers::showBanner(this, Answers::kStageClear);
    if (pTovan)
        pTovan->runAction(engine::Sequence::create(
            engine::MoveBy::create(kWalkOffSeconds, {winSize.width, 0}),
            engine::CallFunc::create([this](Node* node) { goToMonsterStage(node); })));
}

// Gathered afresh on each call, from the enemies and hazards present at that moment.
PauseOverlay::PauseList RunnerScene::pauseList() {
    // Thaw ranks: the glow, its button, the enemies, the hero, the hazards.
    PauseOverlay::PauseList list;
    if (pGrum) {
        list.freeze(pGrum->pButtonLight, 0);
        list.disable(pGrum->pButton, 1);
    }
    if (pTovan) list.freeze(pTovan->pSprite, 3);
    if (pEnemyManage)
        for (const engine::RefPtr<EnemyObject>& pEnemy : pEnemyManage->vecEnemies)
            list.freeze(pEnemy->pBody, 2);
    for (const engine::RefPtr<Sprite>& pHazard : vecHazards)
        list.freeze(pHazard.get(), 4);
    list.bFreezeStage = true;
    return list;
}

void RunnerScene::goToMonsterStage(Node* /*node*/) {
    // Stops gameTimer before the exit, so no further tick runs on a stage that is being left.
    unschedule(kTimerKey);
    StageExits::leaveForBoss(world().nWorld);
}

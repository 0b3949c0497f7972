// The hero: his actions and animations, and the per-frame step that moves him up and down, lands
// him, shifts the scenery, lets blocks push him back and hazards hurt him.
#include "game/actors/Tovan.h"
#include "game/app/Random.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <span>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Log.h"
#include "game/actors/Counter.h"
#include "game/actors/GameLayer.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/Sound.h"

namespace {

// One action of the body: frames first..last of a pattern, or (nHitKind > 0) a hurt flicker.
struct ActionRow {
    std::string_view name;
    const char* pFormat;
    int nFirst, nLast;
    int nHitKind;
    float fDelay;
    bool bForever;
    bool bThenStand;  // goStand once it has played
};

constexpr ActionRow kActions[] = {
    {"run", "run%02d.png", 1, 17, 0, 0.04f, true, false},
    {"jump", "jump%02d.png", 1, 18, 0, 0.04f, false, false},
    {"landing", "jump%02d.png", 19, 31, 0, 0.03f, false, true},
    {"punch1", "punch1_%02d.png", 1, 16, 0, 0.04f, false, true},
    {"punch2", "punch2_%02d.png", 1, 14, 0, 0.04f, false, true},
    // The combo shows the fourth punch's pictures.
    {"punch3", "punch4_%02d.png", 1, 28, 0, 0.04f, false, true},
    {"hit1", nullptr, 0, 0, 1, 0.04f, false, true},
    {"hit2", nullptr, 0, 0, 2, 0.04f, false, true},
};

constexpr int kHitFrames = 15;

// Multiples of the scale from a hazard's position: the lower left corner and size of the area
// that hurts, and whether it hurts only while the hazard is above his feet.
struct DangerBox {
    float fX, fY, fW, fH;
    bool bAboveFeet;
};

constexpr DangerBox kBushBox{-150, -150, 300, 150, false};
constexpr DangerBox kCloudBox{30, -250, 190, 250, true};
constexpr DangerBox kGeyserBox{-70, -200, 140, 400, false};

// What the step needs of each world: the vertical parallax of every scenery layer but the sky
// (back to front), the danger boxes (hazards of tag 0 and of any other tag) and the opacity
// marks: a hazard hurts while its opacity is above nHurtAbove and is then set to nHurtMark.
struct WorldMotion {
    std::span<const float> vecParallax;
    DangerBox tagZeroBox;
    DangerBox otherTagBox;
    uint8_t nHurtAbove;
    uint8_t nHurtMark;
};

constexpr float kFourLayers[] = {0.02f, 0.06f, 0.10f, 0.16f};
constexpr float kSixLayers[] = {0.02f, 0.03f, 0.06f, 0.10f, 0.13f, 0.16f};

// The sea's hazards are marked 254 when they wake up and can still hurt then.
constexpr WorldMotion kWorldMotion[] = {
    {kFourLayers, kBushBox, kBushBox, 254, 254},      // forest
    {kFourLayers, kBushBox, kBushBox, 254, 254},      // ice
    {kFourLayers, kCloudBox, kCloudBox, 254, 254},    // cloud
    {kFourLayers, kGeyserBox, kGeyserBox, 254, 254},  // dark sun
    {kSixLayers, kGeyserBox, kCloudBox, 253, 253},    // sea
};

const WorldMotion* motionOf(int nWorld) {
    if (nWorld < 1 || nWorld > static_cast<int>(std::size(kWorldMotion))) return nullptr;
    return &kWorldMotion[nWorld - 1];
}

constexpr const char* kStepSound = "snd/character_step.mp3";

}  // namespace

Tovan* Tovan::create() {
    return engine::makeAutoreleased<Tovan>();
}

bool Tovan::init() {
    if (!Layer::init()) return false;
    pGameLayer = nullptr;
    nState = kRunning;
    fVelocityY = 0;
    nRiseStep = nFallStep = 0;
    nStepSoundId = 0;
    nJumpCount = 0;
    pSprite = engine::Sprite::create();
    pSprite->setAnchorPoint({0.5f, 0});
    pSprite->setScale(fScaleY);
    addChild(pSprite);
    nStepSoundId = sound::play(kStepSound, true);
    return true;
}

float Tovan::initX() {
    return 0.25f * winSize.width;
}

float Tovan::initY() {
    return 100 * fScaleY;
}

// The hit box is 0.3 of the 350 points wide body picture and half its 360 points height,
// written out so that its edges fall on whole points.
float Tovan::getW() {
    return fScaleY * 105;
}

float Tovan::getH() {
    return fScaleY * 180;
}

void Tovan::pauseSteps() const {
    if (bSoundStatus) engine::AudioEngine::instance().pauseEffect(nStepSoundId);
}

void Tovan::resumeSteps() const {
    if (bSoundStatus) engine::AudioEngine::instance().resumeEffect(nStepSoundId);
}

void Tovan::doAction(std::string_view name) {
    const ActionRow* row = nullptr;
    for (const ActionRow& candidate : kActions)
        if (candidate.name == name) row = &candidate;
    if (!row) return;

    pSprite->stopAllActions();
    engine::Animation* animation =
        row->nHitKind > 0
            ? createHitAnim(row->nHitKind, row->fDelay)
            : Common::newAnimation2(row->pFormat, row->nFirst, row->nLast, row->fDelay, false);
    engine::Animate* animate = engine::Animate::create(animation);
    if (row->bForever) {
        pSprite->runAction(engine::RepeatForever::create(animate));
    } else if (row->bThenStand) {
        pSprite->runAction(engine::Sequence::create(
            animate, engine::CallFunc::create([this](engine::Node*) { goStand(); })));
    } else {
        pSprite->runAction(animate);
    }
}

engine::Animation* Tovan::createHitAnim(int nKind, float fDelay) {
    std::array<engine::SpriteFrame*, kHitFrames> frames{};
    size_t nFrames = 0;
    char name[32];
    for (int i = 0; i < kHitFrames; ++i) {
        std::snprintf(name, sizeof name, "hit%d-%d.png", nKind, 1 + randomBelow(2));
        if (engine::SpriteFrame* frame =
                engine::SpriteFrameCache::instance().getSpriteFrameByName(name))
            frames[nFrames++] = frame;
    }
    return engine::Animation::create(std::span(frames.data(), nFrames), fDelay, 1);
}

void Tovan::jumpAction() {
    if (nState == kHurt) return;
    if (++nJumpCount > 2) return;
    pauseSteps();
    sound::playVariant("snd/character_jump%d.mp3", 2);
    doAction("jump");
    // On the hero node, so that an animation started meanwhile does not cancel the impulse.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(kJumpDelay),
        engine::CallFunc::create([this](engine::Node* node) { jumpActionDelay(node); })));
}

void Tovan::jumpActionDelay(engine::Node* /*node*/) {
    fVelocityY = kJumpImpulse * fScaleY;
    nRiseStep = nFallStep = kFirstStep;
    nState = kJumping;
}

void Tovan::attack(int nKind) {
    if (nState == kJumping || nState == kHurt) return;
    pauseSteps();
    if (nKind == 0 || nKind == 1) {
        if (nState == kPunching) return;
        sound::playVariant("snd/character_attack%d.mp3", 3);
        doAction(nKind == 0 ? "punch1" : "punch2");
        nState = kPunching;
    } else if (nKind == 2) {
        if (nState > kPunching) return;
        sound::play("snd/character_multiple_hit_2.mp3");
        doAction("punch3");
        nState = kCombo;
    }
}

void Tovan::hitAction(int /*nIgnored*/) {
    nState = kHurt;
    pauseSteps();
    sound::playVariant("snd/character_hurt%d.mp3", 3);
    doAction(randomBelow(2) == 1 ? "hit2" : "hit1");
}

void Tovan::goStand(engine::Node* /*node*/) {
    resumeSteps();
    doAction("run");
    nState = kRunning;
    if (pGameLayer) pGameLayer->setScrollSpeed(kRunSpeed * fScaleY);
}

void Tovan::update(float dt) {
    if (!pGameLayer) return;
    const WorldMotion* world = motionOf(pGameLayer->getWorldNum());
    if (!world) return;
    const float s = fScaleY;

    // Coming down from a jump: the landing animation near the base level, or straight back to
    // running over raised ground.
    if (fVelocityY < 0 && nState == kJumping) {
        if (getPositionY() < initY() + kLandingHeight * s) {
            doAction("landing");
            nState = kRunning;
            nJumpCount = 0;
        } else if (pGameLayer->getCurrentHeight() > initY()) {
            goStand();
            nJumpCount = 0;
        }
    }

    landOrFall(dt);

    // Rising moves the background down, falling moves it back up.
    const std::vector<engine::Layer*>& layers = pGameLayer->getLayers();
    for (size_t i = 0; i < world->vecParallax.size() && i + 1 < layers.size(); ++i) {
        engine::Layer* layer = layers[i + 1];
        layer->setPositionY(layer->getPositionY() - fVelocityY * world->vecParallax[i]);
    }

    if (nState == kJumping) pGameLayer->setScrollSpeed(kJumpSpeed * s);

    bumpIntoBlocks();

    // Each hazard hurts once: its opacity keeps the mark.
    const float y = getPositionY();
    const engine::Rect hero(initX() - getW() / 2, y + 50 * s, getW(), getH());
    for (const engine::RefPtr<engine::Sprite>& hazard : pGameLayer->getHazards()) {
        const Danger danger = dangerOf(pGameLayer->getWorldNum(), *hazard);
        if (!danger.area.intersectsRect(hero)) continue;
        if (danger.bAboveFeet && !(y < hazard->getPositionY())) continue;
        if (!danger.bArmed) continue;
        hitAction(0);
        pGameLayer->setScrollSpeed(kHurtSpeed * s);
        engine::logDebug("============= %d", nState);
        if (Counter* pCounter = pGameLayer->getCounter()) pCounter->decreaseScore();
        hazard->setOpacity(world->nHurtMark);
    }

    if (const float fSpeed = pGameLayer->getScrollSpeed(); fSpeed < kRunSpeed * s)
        pGameLayer->setScrollSpeed(fSpeed + dt * kRecoveryPerSecond * s);
}

Tovan::Danger Tovan::dangerOf(int nWorld, const engine::Sprite& hazard) {
    const WorldMotion* world = motionOf(nWorld);
    if (!world) return {};
    const float s = fScaleY;
    const engine::Vec2 h = hazard.getPosition();
    const DangerBox& box = hazard.getTag() == 0 ? world->tagZeroBox : world->otherTagBox;
    return {engine::Rect(h.x + box.fX * s, h.y + box.fY * s, box.fW * s, box.fH * s),
            box.bAboveFeet, hazard.getOpacity() > world->nHurtAbove};
}

void Tovan::landOrFall(float dt) {
    const float s = fScaleY;
    const float y = getPositionY();
    if (y + fVelocityY < pGameLayer->getCurrentHeight()) {
        fVelocityY = 0;
        nRiseStep = nFallStep = kFirstStep;
        setPositionY(pGameLayer->getCurrentHeight());
        // Whatever he lands on gives the jumps back: with both spent on a block he could never
        // jump over the row above it and would be pushed back for ever. Only the plain ground
        // clears the scenery's shift; on a block it stays.
        nJumpCount = 0;
        if (pGameLayer->getCurrentHeight() == initY())
            for (size_t i = 1; i < pGameLayer->getLayers().size(); ++i)
                pGameLayer->getLayers()[i]->setPositionY(0);
    } else if (fVelocityY < 0) {
        setPositionY(y + fVelocityY);
        const float k = nState == kRunning ? kRunningFallGravity : kJumpingFallGravity;
        fVelocityY -= dt * k * static_cast<float>(nFallStep) * s;
        ++nFallStep;
    } else {
        // Rising, or standing with no speed: the next tick lands him again on the ground.
        setPositionY(y + fVelocityY);
        fVelocityY -= dt * kRiseGravity * static_cast<float>(nRiseStep) * s;
        ++nRiseStep;
    }
}

void Tovan::bumpIntoBlocks() {
    const float s = fScaleY;
    const engine::Vec2 ahead(initX() + 30 * s, getPositionY() + 150 * s);
    for (const engine::RefPtr<engine::Sprite>& block : pGameLayer->getBlocks()) {
        if (!block->getBoundingBox().containsPoint(ahead)) continue;
        // The world scrolls backwards until he is clear of the block.
        pGameLayer->setScrollSpeed(kPushedBackSpeed * s);
        engine::logDebug("tovan position ======= %f", static_cast<double>(getPositionY()));
        engine::logDebug("Obstacle position ======= %f",
                         static_cast<double>(block->getPositionY()));
    }
}

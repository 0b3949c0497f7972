// The cloud boss: the sky and its bands, the flock, the bow and its webs, and the catches.
#include "game/bosses/LevelThreeMonsterScene.h"
#include "game/guide/Hints.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Menu.h"
#include "game/actors/Counter.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/OnScreen.h"
#include "game/app/Random.h"
#include "game/app/Sound.h"
#include "game/guide/PlayerOptions.h"

using engine::Node;
using engine::Sprite;
using engine::Vec2;

namespace {

// The game's value of pi for turning degrees into radians.
constexpr float kPi = 3.14159274f;
constexpr float radians(float fDegrees) {
    return fDegrees * kPi / 180.0f;
}

constexpr int kGroundZ = 10;
constexpr int kGroundPieces = 6;
constexpr int kBowZ = 20;
constexpr int kWebZ = 20;
constexpr int kBirdZ = 15;
constexpr int kWeaponMenuZ = 21;
const Vec2 kBowAnchor{0.1f, 0.1f};
const Vec2 kWebAnchor{-0.1f, -0.1f};
// With the bow at 0 degrees a web flies at 50 degrees above the horizontal.
constexpr float kAimBase = 45 + 5;
// A web flies 1.5 screen widths; a bird crosses two.
constexpr float kWebRange = 1.5f;
// The aim line: faint dots from just past the bow to the edge of the screen, in points of the
// design screen.
constexpr float kAimStart = 90;
constexpr float kAimSpacing = 34;
constexpr float kAimDot = 7;
constexpr uint8_t kAimOpacity = 110;
constexpr float kCrossingRange = 2;
// The bird's tilt: draw % 36 - 20 degrees, -20 to 15.
constexpr int kTiltSpan = 36;
constexpr int kTiltLowest = -20;
constexpr int kBirdFrames = 13;
constexpr float kBirdFrameDelay = 0.15f;
constexpr int kBowFrames = 3;
constexpr float kBowFrameDelay = 0.05f;
// The aims tried when placing the bow, this many degrees apart.
constexpr float kBowPlaceStep = 2.5f;
// Between the bow's reach and the fire button beside it, times fScaleY.
constexpr float kFireGap = 8;
// The catch rectangle beside a bird (times fScaleY): ahead of a bird flying left starts 120
// points left of it, of one flying right 30 points left.
constexpr float kCatchAheadLeft = 120;
constexpr float kCatchAheadRight = 30;
constexpr float kCatchBelow = 40;
constexpr float kCatchWidth = 100;
constexpr float kCatchHeight = 80;
// The web's point that catches: 0.6 of its box, the middle of its picture.
constexpr float kWebPoint = 0.6f;

// One drifting band: where its sprites go and how they look.
struct BandRow {
    float fBaseY;      // fraction of the height: base + kYStep * (draw % kYSteps)
    float fStartX;     // fraction of the width of the first sprite of an empty band
    float fSide;       // +1: each further sprite right of the last, -1: left of it
    int nGapBase;      // the gap in widths of the last sprite: (base + draw % span) * factor
    int nGapSpan;      //
    float fGapFactor;  //
    float fScale;      // times fScaleY
    int nZ;            // clouds; a rock's z-order is drawn
    float fDrift;      // points per boss-timer call (times fScaleY); + right, - left
};
constexpr float kYStep = 0.05f;
constexpr int kYSteps = 5;
constexpr int kRockZBack = 0;
constexpr int kRockZFront = 2;
constexpr BandRow kBands[3] = {
    {0.6f, 0, +1, 2, 4, 0.4f, 0.7f, 1, -0.8f},     // upper clouds
    {0.1f, 1, -1, 2, 4, 0.4f, 1, 3, +0.8f},        // lower clouds
    {0.5f, 0, +1, 2, 3, 1, 1, kRockZBack, -1.2f},  // floating rocks
};

bool isRockBand(int nKind) {
    return nKind == LevelThreeMonsterScene::kAirRocks;
}

// A band coming from the right (drifting left) leaves on the left, and the other way round.
bool driftedOff(const Sprite* pSprite, const BandRow& row) {
    const float w = pSprite->getBoundingBox().size.width;
    return row.fDrift < 0 ? pSprite->getPositionX() < -w
                          : pSprite->getPositionX() > winSize.width + w;
}

// The newest sprite of a band has come onto the screen: the band needs more behind it.
bool needsRefill(const LevelThreeMonsterScene::SpriteList& list, const BandRow& row) {
    if (list.empty()) return true;
    const float x = list.back()->getPositionX();
    return row.fDrift < 0 ? x < winSize.width : x > 0;
}

}  // namespace

LevelThreeMonsterScene::SpriteList& LevelThreeMonsterScene::band(int nKind) {
    switch (nKind) {
        case kLowClouds:
            return vecLowClouds;
        case kAirRocks:
            return vecAirRocks;
        default:
            return vecHighClouds;
    }
}

Vec2 LevelThreeMonsterScene::bowPlace(Sprite* pBowSprite) {
    // The bow turns about its corner: at every aim it may take, its picture stays in the window.
    const float fRotation = pBowSprite->getRotation();
    Vec2 at;
    for (float fAim = kBowLowest; fAim <= kBowHighest; fAim += kBowPlaceStep) {
        pBowSprite->setRotation(fAim);
        const engine::Rect box = pBowSprite->getBoundingBox();
        at.x = std::max(at.x, pBowSprite->getPositionX() - box.minX());
        at.y = std::max(at.y, pBowSprite->getPositionY() - box.minY());
    }
    pBowSprite->setRotation(fRotation);
    return at;
}

float LevelThreeMonsterScene::bowReach(Sprite* pBowSprite) {
    const float fRotation = pBowSprite->getRotation();
    float fReach = 0;
    for (float fAim = kBowLowest; fAim <= kBowHighest; fAim += kBowPlaceStep) {
        pBowSprite->setRotation(fAim);
        fReach = std::max(fReach, pBowSprite->getBoundingBox().maxX());
    }
    pBowSprite->setRotation(fRotation);
    return fReach;
}

void LevelThreeMonsterScene::createWorld() {
    const float s = fScaleY;
    for (int i = 0; i < kGroundPieces; ++i) {
        Sprite* pGround =
            Common::newSpriteFromPlist_Y("ground cloud", 0, 0.05f, this, kGroundZ, false, 1);
        const float w = pGround->getBoundingBox().size.width;
        pGround->setPositionX(-0.02f * winSize.width + static_cast<float>(i) * w * 1.1f);
    }
    pBow = Common::newSpriteFromPlist_Y("bow1", 0, 0, this, kBowZ, false, 1);
    pBow->setAnchorPoint(kBowAnchor);
    pBow->setPosition(bowPlace(pBow));
    Sprite* pWeb = Common::newSpriteFromPlist_Y("close-web", 0, 0, this, kWebZ, false, 1);
    pWeb->setAnchorPoint(kWebAnchor);
    pWeb->setPosition(pBow->getPosition());
    pWeb->setTag(kWebHeldTag);
    vecWebs.emplace_back(pWeb);

    pFireItem =
        engine::MenuItemSprite::create(Sprite::createWithSpriteFrameName("_0001_Livello-0.png"),
                                       Sprite::createWithSpriteFrameName("_0000_Livello-1.png"),
                                       [this](Node* sender) { shootWeb(sender); });
    pFireItem->setScale(s);
    const float fButtonWidth = pFireItem->getBoundingBox().size.width;
    float fFireX = PlayerOptions::handedX(winSize.width - fButtonWidth);
    // Left-handed, the button comes to the bow's side; the bow keeps its corner (its webs fly
    // to the right, the range and the aim are the fight's), and the button stands clear of it
    // at every aim.
    if (PlayerOptions::current().bLeftHanded)
        fFireX = std::max(fFireX, bowReach(pBow) + kFireGap * s + 0.5f * fButtonWidth);
    pFireItem->setPosition(fFireX, 0.1f * winSize.height);
    OnScreen::keepInView(pFireItem);
    vecWeaponItems.push_back(pFireItem);
    engine::Menu* pWeapons = engine::Menu::create(pFireItem);
    pWeapons->setPosition(0, 0);
    addChild(pWeapons, kWeaponMenuZ);

    pAimLine = Decoration::addTo(this, kBowZ - 1);
    pAimLine->setOpacity(kAimOpacity);
    showAim();
    Hints::show(this, Hints::Hint::CloudAim, {0.3f * winSize.width, 0.5f * winSize.height});

    createObstacles(kHighClouds);
    createObstacles(kLowClouds);
    createObstacles(kAirRocks);
}

void LevelThreeMonsterScene::createObstacles(int nKind) {
    if (nKind != kLowClouds && nKind != kAirRocks) nKind = kHighClouds;
    const BandRow& row = kBands[nKind];
    SpriteList& list = band(nKind);
    for (int i = 0; i < kBandSize; ++i) {
        // The draws in their fixed order: frame, flip, height, gap, the rock's depth.
        const std::string frame = isRockBand(nKind)
                                      ? std::string(randomBelow(2) == 0 ? "air_rock" : "air_rock2")
                                      : "cloud" + std::to_string(1 + randomBelow(4));
        const bool bFlipped = randomBelow(2) % 2 == 1;
        const float fy = row.fBaseY + kYStep * static_cast<float>(randomBelow(kYSteps));
        float x = row.fStartX * winSize.width;
        if (!list.empty()) {
            const Sprite* pLast = list.back().get();
            const float lw = pLast->getBoundingBox().size.width;
            const float gap = static_cast<float>(row.nGapBase + randomBelow(row.nGapSpan));
            x = pLast->getPositionX() + row.fSide * lw * gap * row.fGapFactor;
        }
        int nZ = row.nZ;
        if (isRockBand(nKind)) nZ = randomBelow(2) % 2 == 1 ? kRockZFront : kRockZBack;

        Sprite* pSprite =
            Common::newSpriteFromPlist_Y(frame.c_str(), 0, fy, this, nZ, false, row.fScale);
        pSprite->setFlippedX(bFlipped);
        pSprite->setPositionX(x);
        list.emplace_back(pSprite);
    }
}

void LevelThreeMonsterScene::checkHits() {
    driftBands();
    std::erase_if(vecWebs, [](const engine::RefPtr<Sprite>& pWeb) {
        if (pWeb->getPositionX() >= -pWeb->getBoundingBox().size.width) return false;
        pWeb->removeFromParent(true);
        return true;
    });
    catchBirds();
}

void LevelThreeMonsterScene::driftBands() {
    const float s = fScaleY;
    for (int nKind : {kHighClouds, kLowClouds, kAirRocks}) {
        const BandRow& row = kBands[nKind];
        SpriteList& list = band(nKind);
        for (const engine::RefPtr<Sprite>& pSprite : list)
            pSprite->setPositionX(pSprite->getPositionX() + row.fDrift * s);
        std::erase_if(list, [&row](const engine::RefPtr<Sprite>& pSprite) {
            if (!driftedOff(pSprite.get(), row)) return false;
            pSprite->removeFromParent(true);
            return true;
        });
    }
    for (int nKind : {kHighClouds, kLowClouds, kAirRocks})
        if (needsRefill(band(nKind), kBands[nKind])) createObstacles(nKind);
}

engine::Rect LevelThreeMonsterScene::catchBoxAt(Vec2 p, bool bFacingRight) {
    const float s = fScaleY;
    const float ahead = bFacingRight ? kCatchAheadRight : kCatchAheadLeft;
    return {p.x - ahead * s, p.y - kCatchBelow * s, kCatchWidth * s, kCatchHeight * s};
}

Vec2 LevelThreeMonsterScene::catchPoint(const Sprite& web) {
    const engine::Rect box = web.getBoundingBox();
    return {web.getPositionX() + kWebPoint * box.size.width,
            web.getPositionY() + kWebPoint * box.size.height};
}

Vec2 LevelThreeMonsterScene::webVelocity(float fBowTurn) {
    const float a = radians(kAimBase - fBowTurn);
    const float fRange = kWebRange * winSize.width;
    return Vec2(fRange * std::cos(a), fRange * std::sin(a)) * (1 / kWebFlightSeconds);
}

Vec2 LevelThreeMonsterScene::birdVelocity(const Sprite& bird) {
    // Facing right it came in on the left, on a line tilted by its turn (createMonster).
    const float fHeading = bird.isFlippedX() ? -bird.getRotation() : 180 - bird.getRotation();
    const float a = radians(fHeading);
    const float fRange = kCrossingRange * winSize.width;
    return Vec2(fRange * std::cos(a), fRange * std::sin(a)) * (1 / kCrossingSeconds);
}

void LevelThreeMonsterScene::catchBirds() {
    for (const engine::RefPtr<Sprite>& pWeb : vecWebs) {
        if (pWeb->getTag() != kWebFlyingTag) continue;
        // Where the web was when the scan reached it: a catch changes its picture, not the
        // point that may catch a second bird in the same call.
        const Vec2 point = catchPoint(*pWeb);
        for (const engine::RefPtr<Sprite>& pBird : vecBirds) {
            const engine::Rect catchBox = catchBoxAt(pBird->getPosition(), pBird->isFlippedX());
            if (!catchBox.containsPoint(point) || pBird->getOpacity() == kCaughtOpacity) continue;

            sound::playVariant("snd/Boss_3/bird_hurt%d.mp3", 2);
            pWeb->setTag(kWebHeldTag);
            pWeb->stopAllActions();
            pBird->stopAllActions();
            pBird->setOpacity(kCaughtOpacity);
            pBird->setSpriteFrame("cloud-dragon-hit.png");
            pWeb->setSpriteFrame("web.png");
            fall(pBird.get());
            fall(pWeb.get());
            // Once the tenth bird is in, the others still fall but count no more.
            scoreHit(point);
        }
    }
}

void LevelThreeMonsterScene::fall(Sprite* pSprite) {
    pSprite->runAction(engine::Sequence::create(
        engine::MoveBy::create(kFallSeconds, {0, -winSize.height}),
        engine::CallFunc::create([this](Node* node) { removeSprite(node); })));
}

void LevelThreeMonsterScene::createMonster() {
    Sprite* pBird =
        Common::newSpriteFromPlist_Y("cloud-dragon01", 0, 0.5f, nullptr, kBirdZ, false, 1);
    const int r = randomBelow(kTiltSpan) + kTiltLowest;
    pBird->setRotation(static_cast<float>(r));
    const float w = pBird->getBoundingBox().size.width;
    float fHeading = 0;
    if (randomBelow(2) % 2 == 0) {
        // Facing right: it comes in on the left.
        pBird->setFlippedX(true);
        pBird->setPositionX(-w);
        fHeading = static_cast<float>(-r);
    } else {
        pBird->setPositionX(winSize.width + w);
        fHeading = static_cast<float>(180 - r);
    }
    addChild(pBird, kBirdZ);
    vecBirds.emplace_back(pBird);
    pBird->setTag(kBirdTag);

    const float fRange = kCrossingRange * winSize.width;
    const float a = radians(fHeading);
    pBird->runAction(engine::Sequence::create(
        engine::MoveBy::create(kCrossingSeconds, {fRange * std::cos(a), fRange * std::sin(a)}),
        engine::CallFunc::create([this](Node* node) { removeSprite(node); })));
    pBird->runAction(engine::Sequence::create(
        engine::DelayTime::create(kScreamAfter),
        engine::CallFunc::create([this](Node* node) { playSound(node); })));
    pBird->runAction(engine::RepeatForever::create(engine::Animate::create(
        Common::newAnimation("cloud-dragon%02d.png", kBirdFrames, kBirdFrameDelay, false))));
}

void LevelThreeMonsterScene::playSound(Node* /*node*/) {
    sound::playVariant("snd/Boss_3/bird_scream%d.mp3", 2);
}

void LevelThreeMonsterScene::shootWeb(Node* /*sender*/) {
    if (bShooting || vecWebs.empty()) return;
    Hints::done(Hints::Hint::CloudFire);
    bShooting = true;
    sound::playVariant("snd/Boss_3/character_shot%d.mp3", 2);
    const float a = radians(kAimBase - pBow->getRotation());
    Sprite* pWeb = vecWebs.front().get();
    pWeb->setTag(kWebFlyingTag);
    const float fRange = kWebRange * winSize.width;
    pWeb->runAction(engine::Sequence::create(
        engine::MoveBy::create(kWebFlightSeconds, {fRange * std::cos(a), fRange * std::sin(a)}),
        engine::CallFunc::create([this](Node* node) { removeSprite(node); })));
    runAction(engine::Sequence::create(
        engine::DelayTime::create(kReloadSeconds),
        engine::CallFunc::create([this](Node* node) { createWeb(node); })));
    pBow->runAction(engine::Animate::create(
        Common::newAnimation("bow%d.png", kBowFrames, kBowFrameDelay, true)));
    showAim();
}

void LevelThreeMonsterScene::createWeb(Node* /*node*/) {
    bShooting = false;
    Sprite* pWeb = Common::newSpriteFromPlist_Y("close-web", 0, 0, this, kWebZ, false, 1);
    pWeb->setAnchorPoint(kWebAnchor);
    pWeb->setPosition(pBow->getPosition());
    pWeb->setRotation(pBow->getRotation());
    vecWebs.emplace(vecWebs.begin(), pWeb);
    showAim();
}

void LevelThreeMonsterScene::showAim() {
    if (!pAimLine) return;
    pAimLine->removeAllChildren();
    // While the bow reloads there is no web to aim.
    if (bShooting || vecWebs.empty()) return;
    const float s = fScaleY;
    const float a = radians(kAimBase - pBow->getRotation());
    const Vec2 direction(std::cos(a), std::sin(a));
    const Vec2 from = catchPoint(*vecWebs.front());
    const engine::Rect screen(0, 0, winSize.width, winSize.height);
    for (float fAlong = kAimStart * s; fAlong < kWebRange * winSize.width;
         fAlong += kAimSpacing * s) {
        const Vec2 at = from + direction * fAlong;
        if (!screen.containsPoint(at)) break;
        engine::LayerColor* pDot =
            engine::LayerColor::create({255, 255, 255, 255}, kAimDot * s, kAimDot * s);
        pDot->setPosition(at.x - kAimDot * s / 2, at.y - kAimDot * s / 2);
        pAimLine->addChild(pDot);
    }
}

void LevelThreeMonsterScene::removeSprite(Node* node) {
    if (node) takeOffStage(node->getTag() == kBirdTag ? vecBirds : vecWebs, node);
}

bool LevelThreeMonsterScene::touchBegan(engine::Touch* touch) {
    ptLastTouch = touch->getLocation();
    return true;
}

void LevelThreeMonsterScene::touchMoved(engine::Touch* touch) {
    const Vec2 p = touch->getLocation();
    float fDelta = (ptLastTouch.y - p.y) * kTurnPerPoint * fScaleY;
    const float fTurned = pBow->getRotation() + fDelta;
    if (fTurned < kBowLowest || fTurned > kBowHighest) fDelta = 0;
    pBow->setRotation(pBow->getRotation() + fDelta);
    if (!vecWebs.empty()) vecWebs.front()->setRotation(vecWebs.front()->getRotation() + fDelta);
    ptLastTouch = p;
    if (fDelta == 0) return;
    showAim();
    Hints::done(Hints::Hint::CloudAim);
    Hints::showOver(this, Hints::Hint::CloudFire, pFireItem);
}

KeyTarget LevelThreeMonsterScene::playKeyTarget(KeyAction action) {
    switch (action) {
        case KeyAction::Up:
        case KeyAction::Down: {
            // A finger moved up turns the bow anticlockwise, which raises its aim.
            const float speed =
                (action == KeyAction::Up ? 1 : -1) * kKeyTurnSpeed / (kTurnPerPoint * fScaleY);
            return KeyTarget::hold({0.45f * winSize.width, 0.5f * winSize.height}, {0, speed});
        }
        case KeyAction::Action:
        case KeyAction::Confirm:
            return KeyTarget::tapOn(pFireItem);
        default:
            return {};
    }
}

std::vector<Node*> LevelThreeMonsterScene::heldOnPause() {
    std::vector<Node*> held = {pBow};
    appendAll(held, vecBirds);
    appendAll(held, vecWebs);
    return held;
}

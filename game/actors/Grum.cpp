// Grum: the call button and its level glow, and the smash, earthquake and slide with their
// timings, sounds and the screen shake.
#include "game/actors/Grum.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "game/actors/EnemyManage.h"
#include "game/actors/EnemyObject.h"
#include "game/actors/GameLayer.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/Sound.h"
#include "game/guide/Hints.h"
#include "game/guide/PlayerOptions.h"

namespace {

// The glow of each level on the button, and the sound that announces it.
struct LevelRow {
    const char* pGlow;
    float fDelay;
    const char* pSound;
};
// Indexed by level minus one, so the order must follow the level constants: kSmash (1) reads row 0
// and kSlide (3) reads row 2. A new level needs a row here and a wider range check in showLevel.
constexpr LevelRow kLevels[] = {
    {"button_light%02d.png", 0.04f, "snd/powerup.mp3"},
    {"green%02d.png", 0.06f, "snd/green_coin.mp3"},
    {"blue%02d.png", 0.06f, "snd/blue_coin.mp3"},
};
constexpr int kGlowFrames = 10;

constexpr float kShakeInterval = 0.05f;
// The call button's centre, in shares of the screen from the bottom left.
constexpr float kButtonAt = 0.1f;
constexpr float kShakeReach = 10;  // points (scaled) either way
constexpr float kPressedScale = 0.8f;

// Plays the frames once; callers that need a loop wrap the result in Repeat or RepeatForever.
engine::Animate* animateFrames(const char* pPattern, int nFrames, float fDelay) {
    return engine::Animate::create(Common::newAnimation(pPattern, nFrames, fDelay, false));
}

engine::DelayTime* wait(float fSeconds) {
    return engine::DelayTime::create(fSeconds);
}

}  // namespace

Grum* Grum::create() {
    return engine::makeAutoreleased<Grum>();
}

bool Grum::init() {
    if (!Layer::init()) return false;
    pSmash = Common::newSpriteFromPlist_Y("grum_smash01", 0.5f, kSmashWaitY, this, 1, false, 1);
    // He waits wholly above the window, also on one so wide that his picture is taller than
    // the share of the height above it; he lands where he always does.
    const float fHeight = winSize.height;
    pSmash->setPositionY(
        std::max(kSmashWaitY * fHeight, fHeight + 0.5f * pSmash->getBoundingBox().size.height));
    fSmashDrop = pSmash->getPositionY() - kSmashLandY * fHeight;
    pEarthquake = Common::newSpriteFromPlist_Y("earthquake01", 0, 0.35f, this, 1, false, 1);
    pSlide = Common::newSpriteFromPlist_Y("slide01", -0.2f, 0.25f, this, 1, false, 1);
    pSmashEffect = Common::newSpriteFromPlist_Y("smash_effect01", 0.5f, 0.3f, this, 1, false, 1);
    // Left-handed, the button is at the bottom right.
    const float fButtonX = PlayerOptions::handedX(kButtonAt * winSize.width);
    pButtonLight =
        Common::newSpriteFromPlist_Y("button_light01", kButtonAt, kButtonAt, this, 99, false, 1);
    pButtonLight->setPositionX(fButtonX);

    engine::Sprite* pPressed = engine::Sprite::createWithSpriteFrameName("grum_button.png");
    pPressed->setScale(kPressedScale * pPressed->getScale());
    pButton = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName("grum_button.png"), pPressed,
        [this](engine::Node* sender) { grumAction(sender); });
    pButton->setPosition(fButtonX, kButtonAt * winSize.height);
    pButton->setScale(fScaleY);
    pMenu = engine::Menu::create(pButton);
    pMenu->setPosition(0, 0);
    addChild(pMenu, 100);

    pEarthquake->setAnchorPoint({0, 0.5f});
    pEarthquake->setOpacity(0);
    pSmashEffect->setOpacity(0);
    nLevel = kSmash;
    nShakeCount = 0;
    pButtonLight->setVisible(true);
    pButtonLight->runAction(engine::RepeatForever::create(
        animateFrames(kLevels[0].pGlow, kGlowFrames, kLevels[0].fDelay)));
    return true;
}

void Grum::showLevel(int nNewLevel) {
    nLevel = nNewLevel;
    pButtonLight->setVisible(true);
    pButtonLight->stopAllActions();
    if (nNewLevel < kSmash || nNewLevel > kSlide) return;
    const LevelRow& row = kLevels[nNewLevel - 1];
    pButtonLight->runAction(
        engine::RepeatForever::create(animateFrames(row.pGlow, kGlowFrames, row.fDelay)));
    sound::play(row.pSound);
    teach();
}

void Grum::teach() {
    // After the hero's own moves: one thing at a time.
    if (nLevel == kNone || !pButton->isEnabled() || !getParent() ||
        !Hints::isDone(Hints::Hint::Combo))
        return;
    Hints::showOver(getParent(), Hints::Hint::Grum, pButton);
}

void Grum::enableGrum(int nNewLevel) {
    showLevel(nNewLevel);
}

// Each call spends its charge at the tap, before its delayed steps run, so a second tap finds
// kNone and does nothing until enableGrum charges again.
void Grum::useCharge() {
    nLevel = kNone;
    pButtonLight->stopAllActions();
    pButtonLight->setVisible(false);
}

void Grum::grumAction(engine::Node* /*sender*/) {
    if (nLevel != kNone) Hints::done(Hints::Hint::Grum);
    switch (nLevel) {
        case kSmash:
            smash();
            break;
        case kEarthquake:
            earthquake();
            break;
        case kSlide:
            slide();
            break;
        default:
            break;
    }
}

void Grum::smash() {
    sound::play("snd/BigBro_attack.mp3");
    useCharge();
    // The enemies die as he lands, 0.5 s after the tap.
    pSmash->runAction(engine::Sequence::create(
        wait(0.3f), engine::EaseOut::create(engine::MoveBy::create(0.2, {0, -fSmashDrop}), 5.5f),
        engine::CallFunc::create([this](engine::Node* node) { smashEnemies(node); }), wait(0.8f),
        engine::CallFunc::create([this](engine::Node* node) { playGoUpSnd(node); }),
        engine::EaseOut::create(engine::MoveBy::create(0.15, {0, fSmashDrop}), 1.5f)));
    pSmash->runAction(
        engine::Sequence::create(wait(0.15f), animateFrames("grum_smash%02d.png", 28, 0.04f)));
    pSmashEffect->runAction(engine::Sequence::create(
        wait(0.55f), engine::FadeIn::create(0), animateFrames("smash_effect%02d.png", 11, 0.03f),
        engine::FadeOut::create(0)));
}

// The picture shows from 0.3 to 1.3 s (20 frames of 0.05 s). The kill comes at 1.05 s, while it is
// still visible, and the shake starts right after it.
void Grum::earthquake() {
    useCharge();
    pEarthquake->runAction(engine::Sequence::create(wait(0.3f), engine::FadeIn::create(0),
                                                    animateFrames("earthquake%02d.png", 20, 0.05f),
                                                    engine::FadeOut::create(0)));
    pEarthquake->runAction(engine::Sequence::create(
        wait(1.05f), engine::CallFunc::create([this](engine::Node* node) { smashEnemies(node); }),
        engine::CallFunc::create([this](engine::Node* node) { doScreenShake(node); })));
    pEarthquake->runAction(engine::Sequence::create(
        wait(0.3f), engine::CallFunc::create([this](engine::Node* node) { playSnd(node); })));
}

// The sprite crosses 1.4 screen widths between 0.3 and 1.5 s, and the zero-length move then puts
// it back. The 5 x 6 frames of 0.05 s also last 1.5 s, and the kill at 0.9 s falls halfway through
// the crossing.
void Grum::slide() {
    sound::play("snd/BigBro_attack_3.mp3");
    useCharge();
    const float fTravel = 1.4f * winSize.width;
    pSlide->runAction(engine::Sequence::create(wait(0.3f),
                                               engine::MoveBy::create(1.2, {fTravel, 0}),
                                               engine::MoveBy::create(0, {-fTravel, 0})));
    pSlide->runAction(engine::Repeat::create(animateFrames("slide%02d.png", 6, 0.05f), 5));
    pSlide->runAction(engine::Sequence::create(
        wait(0.9f), engine::CallFunc::create([this](engine::Node* node) { smashEnemies(node); })));
}

void Grum::smashEnemies(engine::Node* /*node*/) {
    EnemyManage* pEnemyManage = pGameLayer ? pGameLayer->getEnemyManage() : nullptr;
    if (!pEnemyManage) return;
    // A copy: the calls must reach exactly the enemies alive now, whatever the list does meanwhile.
    // It is made in the kept list (taken out while the calls run, should one of them smash too).
    std::vector<engine::RefPtr<EnemyObject>> enemies;
    enemies.swap(vecSmashed);
    enemies.assign(pEnemyManage->vecEnemies.begin(), pEnemyManage->vecEnemies.end());
    for (const engine::RefPtr<EnemyObject>& pEnemy : enemies)
        pEnemy->die(1);
    enemies.clear();
    vecSmashed.swap(enemies);
}

void Grum::doScreenShake(engine::Node* /*node*/) {
    // A shake requested during another one starts the count again at the full 13 steps.
    nShakeCount = kShakeSteps;
    schedule([this](float dt) { shakeScreen(dt); }, "shakeScreen", kShakeInterval);
}

void Grum::shakeScreen(float /*dt*/) {
    engine::Node* pStage = getParent();
    const float fReach = kShakeReach * fScaleY * PlayerOptions::shakeScale();
    // x is drawn before y.
    const float x = rangeRandom(-fReach, fReach);
    const float y = rangeRandom(-fReach, fReach);
    if (pStage) pStage->setPosition(x, y);
    --nShakeCount;
    if (nShakeCount <= 0) {
        if (pStage) pStage->setPosition(0, 0);
        unschedule("shakeScreen");
    }
}

float Grum::rangeRandom(float a, float b) {
    // lrand48 yields 0 to 2^31 - 1, so the quotient stays below 1. For a = -10 and b = 10, a draw
    // of 2^30 gives 0.5 and the result 0.
    const double r = static_cast<double>(lrand48());
    return static_cast<float>(a + r / 2147483648.0 * (b - a));
}

void Grum::playGoUpSnd(engine::Node* /*node*/) {
    sound::play("snd/BigBro_fly_up.mp3");
}

void Grum::playSnd(engine::Node* /*node*/) {
    sound::play("snd/BigBro_attack_2.mp3");
}

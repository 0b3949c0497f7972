// The enemy catalogue, one row per type, and an enemy's life: spawn, motion with the scroll and
// its own speed, the bob of flyers, contact with the hero, death or collection, sounds, removal.
#include "game/actors/EnemyObject.h"
#include "game/app/Random.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "game/actors/Counter.h"
#include "game/actors/GameLayer.h"
#include "game/actors/Grum.h"
#include "game/actors/Tovan.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/Sound.h"
#include "game/guide/PlayerOptions.h"

namespace {

using Row = EnemyObject::TypeRow;
using Presence = EnemyObject::Presence;
using Dust = EnemyObject::Dust;
using StartY = EnemyObject::StartY;
using Box = EnemyObject::Box;
using engine::Vec2;

constexpr float kAnimationDelay = 0.06f;
// Seconds from creation to the first sound. The wait runs on the body, so a death within it
// cancels the sound.
constexpr float kPresenceDelay = 0.5f;
constexpr float kStartX = 1.1f;           // of the width: just off the right edge
constexpr float kMedallionRetryX = 1.5f;  // where a medallion over a block goes instead
constexpr float kObstacleReach = 150;     // half the side of the square checkObstaclePos tests
// The scroll speed the stage drops to when the hero is hurt, in points a tick before scaling by
// fScaleY.
constexpr float kHurtScrollSpeed = 2;

// Bobbing flyers swing a tenth of the screen height around their start height; the roc swings
// twice as far at half the phase step.
constexpr float kBob = 0.1f;
constexpr float kWideBob = 0.2f;

// Walkers: half the body's height above the hero's start height, then shifted by fOffset scaled
// points. The gnoll's -60 sinks him by 60 * fScaleY.
constexpr StartY ground(float fOffset) {
    return {0.5f, 0, fOffset, 0, false};
}
// The arguments are not in the order of the fields: the random share comes before the fixed one.
// The eyes' aloft(0.5f, 0.2f, 0.1f) gives half a body plus 0.1 of the hero's height, plus a draw
// below 0.2 of it.
constexpr StartY aloft(float fBody, float fRandomHero, float fHero = 0) {
    return {fBody, fHero, 0, fRandomHero, false};
}
// With the flag set startY() uses its own formula and reads none of the other fields.
constexpr StartY kMedallionY{0, 0, 0, 0, true};

// Boxes are left, bottom, width and height from the enemy's position, in points that hitBox()
// scales by fScaleY. This one spans 80 to either side and 40 up and down.
constexpr Box kWideBox{-80, -40, 160, 80};
constexpr Box kSquareBox{-80, -80, 160, 160};
constexpr Box kMedallionBox{-50, -50, 100, 100};
constexpr Box kLongBox{-120, -40, 240, 80};

// An effect place straight above the bottom of the body; initializeSprite() turns it into a place
// relative to the body's middle.
constexpr Vec2 at(float fY) {
    return {0, fY};
}

// clang-format off
constexpr Row kRows[kEnemyTypeCount] = {
    // first frame, animation, frames, speed base and spread, bob amplitude and step, start y,
    // hit box, hit effect, dust effect, presence sound, death sound, dust
    {"beholder01", "beholder%02d.png", 12, 30, 30, kBob, 2, aloft(0.5f, 0.3f), kWideBox,
     at(130), at(130), Presence::Once, "snd/monster_red.mp3", nullptr, 0,
     "snd/monster_red_death.mp3", Dust::Air},
    {"eyes01", "eyes%02d.png", 4, 30, 30, kBob, 2, aloft(0.5f, 0.2f, 0.1f), {-70, -70, 140, 140},
     at(100), at(100), Presence::Loop, "snd/monster_purple.mp3", nullptr, 0,
     "snd/monster_purple_death.mp3", Dust::Air},
    {"gnoll01", "gnoll%02d.png", 12, 150, 50, 0, 2, ground(-60), {-50, -80, 100, 160},
     at(200), at(200), Presence::OnceThenLoop, "snd/monster_orangewolf.mp3",
     "snd/monster_orangewolf_step.mp3", 0, "snd/monster_orangewolf_death.mp3", Dust::Ground},
    // The goblin is made from his hit picture, which his running animation replaces at once.
    {"goblin_hit", "goblin%02d.png", 15, 70, 30, 0, 2, ground(-5), {-25, -70, 50, 140},
     at(100), at(120), Presence::OnceThenLoop, "snd/monster_goblin.mp3",
     "snd/monster_goblin_step.mp3", 0, "snd/monster_goblin_death.mp3", Dust::Ground},
    {"goblin_jump01", "goblin_jump%02d.png", 21, 70, 30, 0, 2, ground(0), {-25, -100, 160, 200},
     at(130), at(130), Presence::Once, "snd/monster_goblin_jump%d.mp3", nullptr, 2,
     "snd/monster_goblin_death2.mp3", Dust::Ground},
    {"mud01", "mud%02d.png", 12, 15, 30, 0, 2, ground(0), {-100, -50, 100, 80},
     {-30, 80}, {-30, 130}, Presence::Loop, "snd/monster_slug.mp3", nullptr, 0,
     "snd/monster_slug_death.mp3", Dust::Ground},
    {"one_eye01", "one_eye%02d.png", 4, 80, 0, 0, 2, aloft(0.5f, 0.3f), {-30, -80, 60, 160},
     at(130), at(130), Presence::Loop, "snd/monster_flying_cyclop.mp3", nullptr, 0,
     "snd/monster_flying_cyclop_death.mp3", Dust::Air},
    {"medallion01", "medallion%02d.png", 24, 0, 0, 0, 2, kMedallionY, kMedallionBox,
     at(60), at(130), Presence::None, nullptr, nullptr, 0, nullptr, Dust::None},
    {"medallion201", "medallion2%02d.png", 24, 0, 0, 0, 2, kMedallionY, kMedallionBox,
     at(60), at(130), Presence::None, nullptr, nullptr, 0, nullptr, Dust::None},
    {"medallion301", "medallion3%02d.png", 24, 0, 0, 0, 2, kMedallionY, kMedallionBox,
     at(60), at(130), Presence::None, nullptr, nullptr, 0, nullptr, Dust::None},
    {"fly_monster01", "fly_monster%02d.png", 4, 130, 30, kBob, 2, aloft(0.5f, 0.2f), kWideBox,
     at(130), at(130), Presence::Loop, "snd/monster_blue_bird.mp3", nullptr, 0,
     "snd/monster_blue_bird_death.mp3", Dust::Air},
    {"giant01", "giant%02d.png", 14, 100, 30, 0, 2, ground(-5), kWideBox,
     at(130), at(130), Presence::Once, "snd/monster_snowman%d.mp3", nullptr, 2,
     "snd/monster_snowman_death.mp3", Dust::Ground},
    {"ball01", "ball%02d.png", 11, 100, 30, 0, 2, ground(-5), kWideBox,
     at(130), at(130), Presence::Once, "snd/monster_blue_needle%d.mp3", nullptr, 2,
     "snd/monster_blue_needle_death.mp3", Dust::Ground},
    {"spider01", "spider%02d.png", 17, 100, 30, 0, 2, ground(-35), kWideBox,
     at(180), at(180), Presence::Once, "snd/monster_blue_spider1.mp3", nullptr, 0,
     "snd/monster_blue_spider_death.mp3", Dust::Ground},
    {"warm01", "warm%02d.png", 12, 130, 30, 0, 2, ground(-35), kLongBox,
     at(180), at(180), Presence::Once, "snd/monster_gray.mp3", nullptr, 0,
     "snd/monster_gray_death.mp3", Dust::Ground},
    {"yellow01", "yellow%02d.png", 12, 100, 30, 0, 2, ground(-5), kWideBox,
     at(130), at(130), Presence::None, nullptr, nullptr, 0, nullptr, Dust::Ground},
    {"yeti01", "yeti%02d.png", 12, 170, 30, 0, 2, ground(-55), kWideBox,
     at(180), at(180), Presence::Once, "snd/monster_blue_man%d.mp3", nullptr, 2,
     "snd/monster_blue_man_death.mp3", Dust::Ground},
    {"airballon01", "airballon%02d.png", 10, 80, 30, kBob, 2, aloft(0.7f, 0.2f), kSquareBox,
     at(130), at(130), Presence::Loop, "snd/monster_airship.mp3", nullptr, 0, nullptr, Dust::Air},
    {"coccatrice01", "coccatrice%02d.png", 12, 60, 30, kBob, 2, aloft(0.5f, 0.3f), kWideBox,
     at(130), at(130), Presence::Loop, "snd/monster_fire_bird.mp3", nullptr, 0,
     "snd/monster_fire_bird_death.mp3", Dust::Air},
    {"hands01", "hands%02d.png", 12, 100, 30, 0, 2, ground(-15), kWideBox,
     at(130), at(130), Presence::Once, "snd/monster_gray_5legs%d.mp3", nullptr, 2,
     "snd/monster_gray_5legs_death.mp3", Dust::Ground},
    {"drag01", "drag%02d.png", 12, 70, 30, 0, 2, ground(-5), kSquareBox,
     {-20, 130}, {-20, 130}, Presence::Loop, "snd/monster_purple_slug.mp3", nullptr, 0,
     "snd/monster_purple_slug_death.mp3", Dust::Ground},
    {"roc01", "roc%02d.png", 12, 180, 30, kWideBob, 1, aloft(0.8f, 0.3f), kWideBox,
     at(130), at(130), Presence::Loop, "snd/monster_yellow_bird.mp3", nullptr, 0,
     "snd/monster_yellow_bird_death.mp3", Dust::Air},
    {"rocket01", "rocket%02d.png", 7, 230, 30, 0, 2, aloft(0.5f, 0.3f), kLongBox,
     at(130), at(130), Presence::Loop, "snd/monster_rocket.mp3", nullptr, 0, nullptr, Dust::Air},
    {"mud_violet01", "mud_violet%02d.png", 12, 150, 30, 0, 2, aloft(0.5f, 0.3f), kWideBox,
     at(70), at(70), Presence::Once, "snd/monster_pink%d.mp3", nullptr, 2,
     "snd/monster_pink_death.mp3", Dust::Air},
    {"bee01", "bee%02d.png", 4, 80, 30, kBob, 2, aloft(0.6f, 0.2f), kSquareBox,
     at(130), at(130), Presence::Loop, "snd/monster_bee.mp3", nullptr, 0,
     "snd/monster_bee_death.mp3", Dust::Air},
    {"formian01", "formian%02d.png", 12, 60, 30, 0, 2, ground(-15), kSquareBox,
     at(150), at(150), Presence::Once, "snd/monster_orange.mp3", nullptr, 0,
     "snd/monster_orange_death.mp3", Dust::Ground},
    {"frog01", "frog%02d.png", 23, 100, 30, 0, 2, ground(5), {-80, -40, 160, 120},
     at(130), at(130), Presence::None, nullptr, nullptr, 0, nullptr, Dust::Ground},
    {"killer_cloud01", "killer_cloud%02d.png", 4, 70, 30, kBob, 2, aloft(0.5f, 0.2f), kSquareBox,
     {-20, 130}, {-20, 130}, Presence::Loop, "snd/monster_flying_cloud.mp3", nullptr, 0, nullptr,
     Dust::Air},
    {"little_fly01", "little_fly%02d.png", 12, 70, 30, kBob, 2, aloft(0.5f, 0.2f), kWideBox,
     at(130), at(130), Presence::Loop, "snd/monster_purple_flying.mp3", nullptr, 0,
     "snd/monster_purple_flying_death.mp3", Dust::Air},
    {"rino01", "rino%02d.png", 12, 170, 30, 0, 2, ground(-15), {-100, -80, 200, 160},
     at(150), at(150), Presence::Once, "snd/monster_gray_horns%d.mp3", nullptr, 2,
     "snd/monster_gray_horns_death.mp3", Dust::Ground},
    {"tornado01", "tornado%02d.png", 13, 100, 30, 0, 2, ground(-15), {-80, -40, 160, 160},
     at(150), at(150), Presence::Loop, "snd/monster_vortex.mp3", nullptr, 0, nullptr,
     Dust::Ground},
    {"heads01", "heads%02d.png", 13, 170, 30, 0, 2, ground(-5), kSquareBox,
     at(130), at(130), Presence::Loop, "snd/monster_green-red.mp3", nullptr, 0,
     "snd/monster_green-red_death.mp3", Dust::Ground},
    {"hermit-crab01", "hermit-crab%02d.png", 12, 80, 30, 0, 2, ground(-5), kSquareBox,
     at(150), at(150), Presence::Once, "snd/monster_yellow_insect.mp3", nullptr, 0,
     "snd/monster_yellow_insect_death.mp3", Dust::Ground},
    {"manta01", "manta%02d.png", 12, 100, 30, kBob, 2, aloft(0.5f, 0.3f), {-120, -80, 160, 160},
     {-50, 150}, {-50, 150}, Presence::Loop, "snd/monster_stingray.mp3", nullptr, 0,
     "snd/monster_stingray_death.mp3", Dust::Air},
    {"octopus01", "octopus%02d.png", 12, 100, 30, 0, 2, ground(-15), kSquareBox,
     {-10, 160}, {-10, 160}, Presence::Once, "snd/monster_pink_octopus.mp3", nullptr, 0,
     "snd/monster_pink_octopus_death.mp3", Dust::Ground},
    {"snake01", "snake%02d.png", 12, 120, 30, 0, 2, ground(-5), {-100, -40, 200, 80},
     at(130), at(130), Presence::Loop, "snd/monster_sea_snake.mp3", nullptr, 0, nullptr,
     Dust::Ground},
    {"triton01", "triton%02d.png", 12, 130, 30, 0, 2, ground(-25), {-160, -120, 320, 240},
     {-10, 120}, {-10, 120}, Presence::Once, "snd/monster_man-fish.mp3", nullptr, 0,
     "snd/monster_man-fish_death.mp3", Dust::Ground},
    {"wave01", "wave%02d.png", 12, 170, 30, 0, 2, ground(-5), {-120, -40, 180, 160},
     at(150), at(150), Presence::Loop, "snd/monster_wave.mp3", nullptr, 0,
     "snd/monster_wave_death.mp3", Dust::Ground},
};
// clang-format on

// The death dust animations: pattern and frame count.
struct DustRow {
    const char* pPattern;
    int nFrames;
};
constexpr DustRow kAirDust{"air%02d.png", 8};
constexpr DustRow kGroundDust{"ground%02d.png", 7};

// The hit effect lasts 6 * 0.04 = 0.24 s.
constexpr int kHitFrames = 6;
constexpr float kEffectDelay = 0.04f;
constexpr float kDustWait = 0.16f;
// The wait and the fade together decide how long a killed enemy stays: 0.2 + 0.1 = 0.3 s, after
// which it is marked finished.
constexpr float kBodyWait = 0.2f;
constexpr float kBodyFade = 0.1f;
constexpr int kMedallionLightFrames = 11;

engine::Animate* animateFrames(const char* pPattern, int nFrames, float fDelay) {
    return engine::Animate::create(Common::newAnimation(pPattern, nFrames, fDelay, false));
}

// A fade of no duration shows or hides an effect sprite at once.
engine::Sequence* flash(engine::FiniteTimeAction* animation) {
    // The opacity is read from the player's options when the action is built, so a changed option
    // takes effect from the next death on. The closing fade leaves the sprite hidden as it was
    // before.
    return engine::Sequence::create(engine::FadeTo::create(0, PlayerOptions::flashOpacity()),
                                    animation, engine::FadeOut::create(0));
}

}  // namespace

// The type is the index, so the rows must stand in the order of EnemyType. There is no range check
// here: callers pass a type that isValidType() accepts. A row left out at the end would still
// compile, with null names and zero counts.
const EnemyObject::TypeRow& EnemyObject::row(EnemyType eType) {
    return kRows[eType];
}

// Returns null for an invalid type or a failed init. The enemy comes back autoreleased, so the
// caller has to hold on to it; EnemyManage does so through the front layer and its list.
EnemyObject* EnemyObject::create(EnemyType eType, GameLayer* gameLayer) {
    if (!isValidType(eType)) return nullptr;
    auto* pEnemy = new EnemyObject();
    if (!pEnemy->initWithType(eType, gameLayer)) {
        pEnemy->release();
        return nullptr;
    }
    pEnemy->autorelease();
    return pEnemy;
}

// The type has to be stored before anything calls typeRow(), and the body has to exist before the
// position is chosen, because startY() measures it. A null gameLayer is accepted: the enemy then
// moves by its own speed alone and meets neither hero nor blocks.
bool EnemyObject::initWithType(EnemyType eTypeIn, GameLayer* gameLayer) {
    if (!isValidType(eTypeIn) || !Layer::init()) return false;
    nLife = kAlive;
    pGameLayer = gameLayer;
    eType = eTypeIn;
    fBaseY = 0;
    nBobAngle = 0;
    fBob = 0;

    pBody = Common::newSpriteFromPlist_Y(typeRow().pFirstFrame, 0, 0, this, 0, false, 1);
    // The body sits on the enemy's own origin, from which the hit box and the start height are
    // reckoned.
    pBody->setPosition(0, 0);
    pHitEffect = Common::newSpriteFromPlist_Y("hit101", 0, 0, this, 1, false, 1);
    pDustEffect = Common::newSpriteFromPlist_Y("air01", 0, 0, this, 2, false, 1);
    // Both effects exist from the start but stay invisible until die() runs a flash on them.
    pHitEffect->setOpacity(0);
    pDustEffect->setOpacity(0);

    initializeSprite();
    initializePosition(eType);
    return true;
}

void EnemyObject::initializeSprite() {
    const TypeRow& r = typeRow();
    const float s = fScaleY;
    pBody->stopAllActions();
    pBody->runAction(
        engine::RepeatForever::create(animateFrames(r.pAnimation, r.nFrames, kAnimationDelay)));
    // A spread of 0 makes no draw at all. The gnoll gets 150 plus 0..49, so 150..199 points a
    // second before scaling; the one-eye has exactly 80, and a medallion 0, so it moves with the
    // scroll only.
    fSpeed =
        (r.fSpeedBase + static_cast<float>(r.nSpeedSpread ? randomBelow(r.nSpeedSpread) : 0)) * s;
    pHitEffect->setPosition(r.hitEffect * s);
    pDustEffect->setPosition(r.dustEffect * s);
    // A factor of 1 lets updateFunction() apply the bob; for the other types it stays 0 and they
    // keep to their start height.
    if (r.fBobAmplitude > 0) fBob = 1.0f;
    // This must run on the body: die() stops the body's actions, so no loop can start after the
    // death has already stopped the sounds.
    pBody->runAction(engine::Sequence::create(
        engine::DelayTime::create(kPresenceDelay),
        engine::CallFunc::create([this](engine::Node* node) { playSound(node); })));
    // The effect places are measured from the bottom of the body.
    const float fHalf = pBody->getBoundingBox().size.height / 2;
    // With a body 200 high and a scale of 1, a place of 130 becomes 130 - 100 = 30 above the
    // middle.
    pHitEffect->setPositionY(pHitEffect->getPositionY() - fHalf);
    pDustEffect->setPositionY(pDustEffect->getPositionY() - fHalf);
}

// Draws afresh on each call where the row has a random part, so two calls for one enemy can give
// different heights.
float EnemyObject::startY() const {
    const StartY& rule = typeRow().startY;
    const float b = Tovan::initY(), h = pBody->getBoundingBox().size.height, H = Tovan::getH();
    // Between 2.0 and 3.9 body heights above the hero's start height, in steps of a tenth: a draw
    // of 5 gives 25 * 0.1 = 2.5.
    if (rule.bMedallion) return b + h * static_cast<float>(20 + randomBelow(20)) * 0.1f;
    float y = b + rule.fBody * h + rule.fHero * H + rule.fOffset * fScaleY;
    // With a hero 150 high a share of 0.2 gives a modulus of 30, so 0 to 29 points are added.
    if (rule.fRandomHero > 0) {
        // The modulus is cut to a whole number first; a screen too small to give one draws none.
        const int n = static_cast<int>(rule.fRandomHero * H);
        if (n > 0) y += static_cast<float>(randomBelow(n));
    }
    return y;
}

// The obstacle test reads the position set just before it. A medallion that fails it moves further
// right with a newly drawn height, and that second place is not tested again.
void EnemyObject::initializePosition(EnemyType /*eTypeIn*/) {
    setPosition(kStartX * winSize.width, startY());
    if (isMedallion(eType) && checkObstaclePos())
        setPosition(kMedallionRetryX * winSize.width, startY());
    // Taken last, after a possible retry, because the bob swings around this height on every later
    // tick.
    fBaseY = getPositionY();
}

// Follows the enemy's current position, bob included. At (400, 300) with a scale of 1 the goblin's
// box spans x 375..425 and y 230..370.
engine::Rect EnemyObject::hitBox() const {
    const Box& box = typeRow().hitBox;
    const float s = fScaleY;
    const engine::Vec2 p = getPosition();
    return {p.x + box.fX * s, p.y + box.fY * s, box.fW * s, box.fH * s};
}

// An id of 0 means no loop was started. The id is not cleared, so this can run both at the death
// and again at the removal.
void EnemyObject::stopLoopSound() const {
    if (bSoundStatus && nLoopSoundId != 0) engine::AudioEngine::instance().stopEffect(nLoopSoundId);
}

// True tells EnemyManage that the enemy can be removed. Only one goes each tick, so a finished
// enemy may be asked again and keeps answering true until its turn comes.
bool EnemyObject::updateFunction(float dt) {
    // A dying enemy stands still, no longer scrolls and meets nobody; the actions started by die()
    // carry it to kFinished.
    if (nLife == kDying) return false;
    if (nLife == kFinished) {
        stopLoopSound();
        return true;
    }
    // Tested before the move, at the place the last tick left the enemy in. If it dies here it
    // still makes this tick's move.
    checkCollisionWithTovan();

    const TypeRow& r = typeRow();
    // Degrees per tick, independent of dt. A step of 2 gives 181 ticks a swing and the roc's step
    // of 1 gives 361, since both 360 and 0 are used.
    nBobAngle += r.nBobStep;
    // 360 itself lasts one tick.
    if (nBobAngle > 360) nBobAngle = 0;

    // The scroll is points per tick and is not multiplied by dt, while fSpeed is points per
    // second. A scroll of 4 and a speed of 90 at 1/60 s move the enemy 4 + 1.5 = 5.5 points left.
    const float fScroll = pGameLayer ? pGameLayer->getScrollSpeed() : 0;
    const float x = getPositionX() - fScroll - dt * fSpeed;
    constexpr double kDegrees = 3.14159265358979323846 / 180;
    // On a screen 1000 high an amplitude of 0.1 swings 100 points either way. The angle starts
    // near 0, where the cosine is 1, so a flyer begins at the top of its swing.
    const float y = fBaseY + static_cast<float>(std::cos(nBobAngle * kDegrees)) * r.fBobAmplitude *
                                 winSize.height * fBob;
    setPosition(x, y);
    // Gone once its origin passes the left edge. This path leaves nLife and the kill count alone.
    if (x < 0) {
        stopLoopSound();
        return true;
    }
    return false;
}

void EnemyObject::checkCollisionWithTovan() {
    Tovan* pTovan = pGameLayer ? pGameLayer->getTovan() : nullptr;
    if (!pTovan) return;
    const float s = fScaleY;
    // Across, the hero's box is fixed at his start place; only its height follows him, so a jump
    // can carry him over an enemy.
    const engine::Rect hero(Tovan::initX() - Tovan::getW() / 2, pTovan->getPositionY() + 50 * s,
                            Tovan::getW(), Tovan::getH());
    const bool bMeet = hitBox().intersectsRect(hero);
    // Comes before the checks on the hero's state, so a medallion is collected even while he is
    // hurt.
    if (bMeet && isMedallion(eType)) {
        die(0);
        return;
    }
    // Opacity serves as the mark of a spent enemy: below 255 it has already hurt the hero, and can
    // neither hurt him again nor be punched. Contact while he is hurt sets no mark, so an enemy
    // still touching him afterwards counts as new.
    if (pTovan->nState == Tovan::kHurt || getOpacity() != 255 || !bMeet) return;
    if (pTovan->nState == Tovan::kPunching || pTovan->nState == Tovan::kCombo) {
        die(0);
    } else if (pTovan->nState == Tovan::kRunning || pTovan->nState == Tovan::kJumping) {
        pTovan->hitAction(0);
        pGameLayer->setScrollSpeed(kHurtScrollSpeed * s);
        engine::logDebug("============= %d", pTovan->nState);
        // Takes one kill back, unless the count is 0 or the no-hurt option is on.
        if (Counter* pCounter = pGameLayer->getCounter()) pCounter->decreaseScore();
        // One step below full looks the same on screen but stops the next ticks from repeating
        // this hit.
        setOpacity(254);
    }
}

// True if a block's bounding box meets the square around the current position. At (1100, 400) with
// a scale of 1 that square spans x 950..1250 and y 250..550.
bool EnemyObject::checkObstaclePos() const {
    if (!pGameLayer) return false;
    const float fReach = kObstacleReach * fScaleY;
    const engine::Rect square(getPositionX() - fReach, getPositionY() - fReach, 2 * fReach,
                              2 * fReach);
    for (const engine::RefPtr<engine::Sprite>& pBlock : pGameLayer->getBlocks())
        if (pBlock->getBoundingBox().intersectsRect(square)) return true;
    return false;
}

void EnemyObject::die(int /*nIgnored*/) {
    // Only the first call counts, so one enemy can't add two kills or start its effects twice.
    if (nLife != kAlive) return;
    nLife = kDying;
    // Ends the running animation and a presence sound still waiting. It has to come before the
    // fade below is started on the same body, or it would cancel that too.
    pBody->stopAllActions();
    stopLoopSound();

    // Collecting a medallion adds no kill and plays neither hit nor dust; it shows its light and
    // hands its level to Grum.
    if (isMedallion(eType)) {
        medallionAnim();
        // Relies on the three medallion types being neighbours in EnemyType: the third gives 1 + 2
        // = 3.
        const int nLevel = 1 + (eType - ENEMY_MEDALLION);
        if (Grum* pGrum = pGameLayer ? pGameLayer->getGrum() : nullptr) pGrum->enableGrum(nLevel);
        return;
    }

    const TypeRow& r = typeRow();
    if (Counter* pCounter = pGameLayer ? pGameLayer->getCounter() : nullptr)
        pCounter->increaseScore();
    sound::playVariant("snd/character_attack_hit%d.mp3", 3);
    // Some types, such as the rocket and the frog, have no death sound of their own.
    if (r.pDeathSound) sound::play(r.pDeathSound);

    const char* pHit = randomBelow(2) == 0 ? "hit1%02d.png" : "hit2%02d.png";
    pHitEffect->runAction(flash(animateFrames(pHit, kHitFrames, kEffectDelay)));

    // Dust::None belongs to the medallions alone, and they have returned above, so whatever is not
    // Air here is Ground.
    const DustRow& dust = r.dust == Dust::Air ? kAirDust : kGroundDust;
    pDustEffect->runAction(
        engine::Sequence::create(engine::DelayTime::create(kDustWait),
                                 flash(animateFrames(dust.pPattern, dust.nFrames, kEffectDelay))));

    // The body's sequence is also the timer of the death: its last step marks the enemy finished,
    // and the next updateFunction() reports it for removal. Without that step it would stay dying
    // for good.
    pBody->runAction(engine::Sequence::create(
        engine::DelayTime::create(kBodyWait), engine::FadeOut::create(kBodyFade),
        engine::CallFunc::create([this](engine::Node* node) { setInactive(node); })));
}

// Here the hit effect carries the timer instead of the body: the enemy is finished when the light
// ends, after 11 * 0.04 = 0.44 s.
void EnemyObject::medallionAnim() {
    pHitEffect->runAction(engine::Sequence::create(
        flash(animateFrames("light-medallion%02d.png", kMedallionLightFrames, kEffectDelay)),
        engine::CallFunc::create([this](engine::Node* node) { setInactive(node); })));
}

void EnemyObject::playSound(engine::Node* /*node*/) {
    // Nothing plays while the sound is off, but the variants are drawn all the same.
    const TypeRow& r = typeRow();
    // Only loops leave an id behind, since they are the sounds that must be stopped later. Rows
    // with a variant count of 0 give a plain file name, those with 2 a name with %d.
    switch (r.presence) {
        case Presence::None:
            break;
        case Presence::Once:
            sound::playVariant(r.pPresence, r.nVariants);
            break;
        case Presence::Loop:
            nLoopSoundId = sound::playVariant(r.pPresence, r.nVariants, true);
            break;
        case Presence::OnceThenLoop:
            sound::playVariant(r.pPresence, r.nVariants);
            // Only the step loop's id is kept; the voice before it plays once and is not cut off
            // by stopLoopSound().
            nLoopSoundId = sound::play(r.pStepLoop, true);
            break;
    }
}

// Only sets the state. The removal is left to EnemyManage's tick, so the enemy isn't taken out of
// the scene from inside one of its own actions.
void EnemyObject::setInactive(engine::Node* /*node*/) {
    nLife = kFinished;
}

// Every one of the 38 types against the catalogue: first frame and animation, speed range, start
// height with its whole-number moduli, hit box edges, effect places, presence and death sounds,
// dust and removal times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "tests/game/actors/EnemyFixture.h"

namespace {

using enemy_test::EnemyFixture;
using enemy_test::kFrame;

// Checks the enemy types against hand-written tables, where the row number is the type number, or
// against groups that list the types sharing a hit box or effect places. The parameterised tests
// open the stage of one world and walk the types that types() gives for it; the five worlds
// together cover the catalogue. Enemies are placed off to the right, set at the hero's box, or
// created directly, then read at once or after counted ticks. Tests that place enemies end each
// type with clearEnemies, so that recorded sounds do not run into the next one. Table lengths are
// unscaled points, multiplied by fScaleY in the tests.
struct Speed {
    // The draw is a whole number from 0 to nSpread - 1, so {150, 50} gives 150 to 199 and {80, 0}
    // gives exactly 80.
    int nBase, nSpread;
};
// Types 0..37; medallions never move.
constexpr Speed kSpeeds[] = {
    {30, 30},  {30, 30},  {150, 50}, {70, 30},  {70, 30},  {15, 30},  {80, 0},   {0, 0},
    {0, 0},    {0, 0},    {130, 30}, {100, 30}, {100, 30}, {100, 30}, {130, 30}, {100, 30},
    {170, 30}, {80, 30},  {60, 30},  {100, 30}, {70, 30},  {180, 30}, {230, 30}, {150, 30},
    {80, 30},  {60, 30},  {100, 30}, {70, 30},  {70, 30},  {170, 30}, {100, 30}, {170, 30},
    {80, 30},  {100, 30}, {100, 30}, {120, 30}, {130, 30}, {170, 30},
};

// y = b + fBody h + fHero H + fOffset + rnd(fRandom H); fBody < 0 marks the medallions' rule.
struct Start {
    // b, h and H come from the running stage and are already scaled, while fOffset is not: the
    // height test multiplies it by fScaleY. Type 2, {0.5, 0, -60, 0}, therefore stands half a body
    // above b, less 60 scaled points, with no random part.
    float fBody, fHero, fOffset, fRandom;
};
// The -1 is a mark and not a factor: the height test looks at the sign of fBody first and then
// leaves the other fields unused.
constexpr Start kMedallion{-1, 0, 0, 0};
constexpr Start kStarts[] = {
    {0.5f, 0, 0, 0.3f}, {0.5f, 0.1f, 0, 0.2f},
    {0.5f, 0, -60, 0},  {0.5f, 0, -5, 0},
    {0.5f, 0, 0, 0},    {0.5f, 0, 0, 0},
    {0.5f, 0, 0, 0.3f}, kMedallion,
    kMedallion,         kMedallion,
    {0.5f, 0, 0, 0.2f}, {0.5f, 0, -5, 0},
    {0.5f, 0, -5, 0},   {0.5f, 0, -35, 0},
    {0.5f, 0, -35, 0},  {0.5f, 0, -5, 0},
    {0.5f, 0, -55, 0},  {0.7f, 0, 0, 0.2f},
    {0.5f, 0, 0, 0.3f}, {0.5f, 0, -15, 0},
    {0.5f, 0, -5, 0},   {0.8f, 0, 0, 0.3f},
    {0.5f, 0, 0, 0.3f}, {0.5f, 0, 0, 0.3f},
    {0.6f, 0, 0, 0.2f}, {0.5f, 0, -15, 0},
    {0.5f, 0, 5, 0},    {0.5f, 0, 0, 0.2f},
    {0.5f, 0, 0, 0.2f}, {0.5f, 0, -15, 0},
    {0.5f, 0, -15, 0},  {0.5f, 0, -5, 0},
    {0.5f, 0, -5, 0},   {0.5f, 0, 0, 0.3f},
    {0.5f, 0, -15, 0},  {0.5f, 0, -5, 0},
    {0.5f, 0, -25, 0},  {0.5f, 0, -5, 0},
};

struct BoxGroup {
    std::vector<int> types;
    // The lower left corner relative to the enemy's position, then the size. Type 5, {-100, -50,
    // 100, 80}, reaches from 100 points left of its position up to the position itself, and from
    // 50 below to 30 above, so a box need not be centred.
    float fX, fY, fW, fH;
};
const BoxGroup kBoxGroups[] = {
    {{0, 10, 11, 12, 13, 15, 16, 18, 19, 21, 23, 28}, -80, -40, 160, 80},
    {{1}, -70, -70, 140, 140},
    {{2}, -50, -80, 100, 160},
    {{3}, -25, -70, 50, 140},
    {{4}, -25, -100, 160, 200},
    {{5}, -100, -50, 100, 80},
    {{6}, -30, -80, 60, 160},
    {{7, 8, 9}, -50, -50, 100, 100},
    {{14, 22}, -120, -40, 240, 80},
    {{17, 20, 24, 25, 27, 31, 32, 34}, -80, -80, 160, 160},
    {{26}, -80, -40, 160, 120},
    {{29}, -100, -80, 200, 160},
    {{30}, -80, -40, 160, 160},
    {{33}, -120, -80, 160, 160},
    {{35}, -100, -40, 200, 80},
    {{36}, -160, -120, 320, 240},
    {{37}, -120, -40, 180, 160},
};

struct EffectGroup {
    std::vector<int> types;
    // Both places are measured from the bottom middle of the body, not from its centre. They
    // differ for types 3, 5 and 7 to 9, so the two must be kept apart.
    engine::Vec2 hit, dust;
};
const EffectGroup kEffectGroups[] = {
    {{0, 4, 6, 10, 11, 12, 15, 17, 18, 19, 21, 22, 24, 26, 28, 31, 35}, {0, 130}, {0, 130}},
    {{1}, {0, 100}, {0, 100}},
    {{2}, {0, 200}, {0, 200}},
    {{3}, {0, 100}, {0, 120}},
    {{5}, {-30, 80}, {-30, 130}},
    {{7, 8, 9}, {0, 60}, {0, 130}},
    {{13, 14, 16}, {0, 180}, {0, 180}},
    {{20, 27}, {-20, 130}, {-20, 130}},
    {{23}, {0, 70}, {0, 70}},
    {{25, 29, 30, 32, 37}, {0, 150}, {0, 150}},
    {{33}, {-50, 150}, {-50, 150}},
    {{34}, {-10, 160}, {-10, 160}},
    {{36}, {-10, 120}, {-10, 120}},
};

// Returns the first group that lists the type. A second listing would go unnoticed here, which is
// why the table test below counts the memberships.
template <typename Group>
const Group& groupOf(const Group* groups, size_t n, int nType) {
    for (size_t i = 0; i < n; ++i)
        for (int t : groups[i].types)
            if (t == nType) return groups[i];
    // ADD_FAILURE does not stop the test, and a reference has to be returned, so the first group
    // stands in and the checks that follow may fail as well.
    ADD_FAILURE() << "type " << nType << " is in no group";
    return groups[0];
}

// The presence sound: 'o' once, 'l' loop, 'b' a call then a loop, '-' none. Calls with %d take
// 1 or 2. The dust: 'a' air, 'g' ground, '-' none (medallions).
struct Sounds {
    // Decides how many sounds are expected and which pointers are read: pCall for 'o', pLoop for
    // 'l', both for 'b'. Types 15 and 26 have '-' too, so this field cannot tell a medallion from
    // a silent enemy.
    char kind;
    // The %d is expanded for kind 'o' alone; the call of kind 'b', the loops and the death sounds
    // are compared as they stand.
    const char* pCall;
    const char* pLoop;
    // Null means that dying adds no sound of its own; an enemy that is not a medallion is still
    // expected to make the hit sound.
    const char* pDeath;
    // The death test recognises medallions by the '-' here, so giving it to another type would
    // also switch that type to the medallion's score, level and timing checks.
    char dust;
};
const Sounds kSounds[] = {
    {'o', "snd/monster_red.mp3", nullptr, "snd/monster_red_death.mp3", 'a'},
    {'l', nullptr, "snd/monster_purple.mp3", "snd/monster_purple_death.mp3", 'a'},
    {'b', "snd/monster_orangewolf.mp3", "snd/monster_orangewolf_step.mp3",
     "snd/monster_orangewolf_death.mp3", 'g'},
    {'b', "snd/monster_goblin.mp3", "snd/monster_goblin_step.mp3", "snd/monster_goblin_death.mp3",
     'g'},
    {'o', "snd/monster_goblin_jump%d.mp3", nullptr, "snd/monster_goblin_death2.mp3", 'g'},
    {'l', nullptr, "snd/monster_slug.mp3", "snd/monster_slug_death.mp3", 'g'},
    {'l', nullptr, "snd/monster_flying_cyclop.mp3", "snd/monster_flying_cyclop_death.mp3", 'a'},
    {'-', nullptr, nullptr, nullptr, '-'},
    {'-', nullptr, nullptr, nullptr, '-'},
    {'-', nullptr, nullptr, nullptr, '-'},
    {'l', nullptr, "snd/monster_blue_bird.mp3", "snd/monster_blue_bird_death.mp3", 'a'},
    {'o', "snd/monster_snowman%d.mp3", nullptr, "snd/monster_snowman_death.mp3", 'g'},
    {'o', "snd/monster_blue_needle%d.mp3", nullptr, "snd/monster_blue_needle_death.mp3", 'g'},
    {'o', "snd/monster_blue_spider1.mp3", nullptr, "snd/monster_blue_spider_death.mp3", 'g'},
    {'o', "snd/monster_gray.mp3", nullptr, "snd/monster_gray_death.mp3", 'g'},
    {'-', nullptr, nullptr, nullptr, 'g'},
    {'o', "snd/monster_blue_man%d.mp3", nullptr, "snd/monster_blue_man_death.mp3", 'g'},
    {'l', nullptr, "snd/monster_airship.mp3", nullptr, 'a'},
    {'l', nullptr, "snd/monster_fire_bird.mp3", "snd/monster_fire_bird_death.mp3", 'a'},
    {'o', "snd/monster_gray_5legs%d.mp3", nullptr, "snd/monster_gray_5legs_death.mp3", 'g'},
    {'l', nullptr, "snd/monster_purple_slug.mp3", "snd/monster_purple_slug_death.mp3", 'g'},
    {'l', nullptr, "snd/monster_yellow_bird.mp3", "snd/monster_yellow_bird_death.mp3", 'a'},
    {'l', nullptr, "snd/monster_rocket.mp3", nullptr, 'a'},
    {'o', "snd/monster_pink%d.mp3", nullptr, "snd/monster_pink_death.mp3", 'a'},
    {'l', nullptr, "snd/monster_bee.mp3", "snd/monster_bee_death.mp3", 'a'},
    {'o', "snd/monster_orange.mp3", nullptr, "snd/monster_orange_death.mp3", 'g'},
    {'-', nullptr, nullptr, nullptr, 'g'},
    {'l', nullptr, "snd/monster_flying_cloud.mp3", nullptr, 'a'},
    {'l', nullptr, "snd/monster_purple_flying.mp3", "snd/monster_purple_flying_death.mp3", 'a'},
    {'o', "snd/monster_gray_horns%d.mp3", nullptr, "snd/monster_gray_horns_death.mp3", 'g'},
    {'l', nullptr, "snd/monster_vortex.mp3", nullptr, 'g'},
    {'l', nullptr, "snd/monster_green-red.mp3", "snd/monster_green-red_death.mp3", 'g'},
    {'o', "snd/monster_yellow_insect.mp3", nullptr, "snd/monster_yellow_insect_death.mp3", 'g'},
    {'l', nullptr, "snd/monster_stingray.mp3", "snd/monster_stingray_death.mp3", 'a'},
    {'o', "snd/monster_pink_octopus.mp3", nullptr, "snd/monster_pink_octopus_death.mp3", 'g'},
    {'l', nullptr, "snd/monster_sea_snake.mp3", nullptr, 'g'},
    {'o', "snd/monster_man-fish.mp3", nullptr, "snd/monster_man-fish_death.mp3", 'g'},
    {'l', nullptr, "snd/monster_wave.mp3", "snd/monster_wave_death.mp3", 'g'},
};

// The body's animation: pattern and frame count; type 3 starts on another picture.
struct Look {
    // Kept apart from pPattern because the picture set at creation need not belong to the run:
    // type 3 starts on goblin_hit.png and then runs from goblin01.png.
    const char* pFirst;
    const char* pPattern;
    int nFrames;
};
const Look kLooks[] = {
    {"beholder01.png", "beholder%02d.png", 12},
    {"eyes01.png", "eyes%02d.png", 4},
    {"gnoll01.png", "gnoll%02d.png", 12},
    {"goblin_hit.png", "goblin%02d.png", 15},
    {"goblin_jump01.png", "goblin_jump%02d.png", 21},
    {"mud01.png", "mud%02d.png", 12},
    {"one_eye01.png", "one_eye%02d.png", 4},
    {"medallion01.png", "medallion%02d.png", 24},
    {"medallion201.png", "medallion2%02d.png", 24},
    {"medallion301.png", "medallion3%02d.png", 24},
    {"fly_monster01.png", "fly_monster%02d.png", 4},
    {"giant01.png", "giant%02d.png", 14},
    {"ball01.png", "ball%02d.png", 11},
    {"spider01.png", "spider%02d.png", 17},
    {"warm01.png", "warm%02d.png", 12},
    {"yellow01.png", "yellow%02d.png", 12},
    {"yeti01.png", "yeti%02d.png", 12},
    {"airballon01.png", "airballon%02d.png", 10},
    {"coccatrice01.png", "coccatrice%02d.png", 12},
    {"hands01.png", "hands%02d.png", 12},
    {"drag01.png", "drag%02d.png", 12},
    {"roc01.png", "roc%02d.png", 12},
    {"rocket01.png", "rocket%02d.png", 7},
    {"mud_violet01.png", "mud_violet%02d.png", 12},
    {"bee01.png", "bee%02d.png", 4},
    {"formian01.png", "formian%02d.png", 12},
    {"frog01.png", "frog%02d.png", 23},
    {"killer_cloud01.png", "killer_cloud%02d.png", 4},
    {"little_fly01.png", "little_fly%02d.png", 12},
    {"rino01.png", "rino%02d.png", 12},
    {"tornado01.png", "tornado%02d.png", 13},
    {"heads01.png", "heads%02d.png", 13},
    {"hermit-crab01.png", "hermit-crab%02d.png", 12},
    {"manta01.png", "manta%02d.png", 12},
    {"octopus01.png", "octopus%02d.png", 12},
    {"snake01.png", "snake%02d.png", 12},
    {"triton01.png", "triton%02d.png", 12},
    {"wave01.png", "wave%02d.png", 12},
};

// The pattern must take exactly one int. "medallion2%02d.png" with 1 gives "medallion201.png": the
// 2 belongs to the name and 01 is the picture number. A result over 63 characters would be cut off
// by snprintf.
std::string numbered(const char* pPattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pPattern, n);
    return name;
}

// The tests compare the returned pointer with the sprite's own, so a match means the same frame
// object and not merely an equal name.
engine::SpriteFrame* frame(const std::string& name) {
    return engine::SpriteFrameCache::instance().findSpriteFrame(name);
}

// One world's stage per test; each test walks the types that world sends.
class EnemyCatalogueTest : public EnemyFixture, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // openWorld gives null when the stage or its spawner is missing. A fatal failure in SetUp
        // keeps the test body from running on those null pointers.
        ASSERT_TRUE(openWorld(GetParam()));
    }
    // worldOf gives one world for a type, so no type is walked twice over the suite. World 2, for
    // example, gets 8 and 10 to 16, and world 3 gets 9 and 17 to 23.
    std::vector<EnemyType> types() const {
        std::vector<EnemyType> out;
        for (int t = 0; t < kEnemyTypeCount; ++t)
            if (enemy_test::worldOf(t) == GetParam()) out.push_back(static_cast<EnemyType>(t));
        return out;
    }
    // Far off on the right no contact can happen, and the scroll is held still.
    EnemyObject* placeAway(EnemyType eType) {
        return place(eType, {3 * winSize.width, 0.5f * winSize.height});
    }
    // The height of the picture shown at the moment, with the body's scale. Read it before the
    // first tick where a rule rests on the starting picture, since the animation may bring one of
    // another height.
    float bodyHeight(const EnemyObject* pEnemy) const {
        return pEnemy->pBody->getBoundingBox().size.height;
    }
    // Gone from the stage and the list, with the presence sounds that were to come.
    void clearEnemies() {
        // The nodes are detached while the list still holds them; clearing the list first would
        // leave nothing to walk.
        for (auto& pEnemy : spawner->vecEnemies)
            pEnemy->removeFromParent();
        spawner->vecEnemies.clear();
        audio().clearCalls();
    }
};

std::string typeLabel(EnemyType eType) {
    return "type " + std::to_string(eType);
}

TEST(EnemyCatalogueTables, EveryTypeIsInExactlyOneBoxAndOneEffectGroup) {
    for (int t = 0; t < kEnemyTypeCount; ++t) {
        // Counts through the whole table without stopping at a match, so a type that is missing
        // gives 0 and one listed twice gives 2, and both fail.
        int nBoxes = 0, nEffects = 0;
        for (const BoxGroup& g : kBoxGroups)
            for (int member : g.types)
                nBoxes += member == t;
        for (const EffectGroup& g : kEffectGroups)
            for (int member : g.types)
                nEffects += member == t;
        EXPECT_EQ(nBoxes, 1) << "type " << t;
        EXPECT_EQ(nEffects, 1) << "type " << t;
    }
}

TEST_P(EnemyCatalogueTest, ShowsItsFirstFrameThenRunsItsAnimationForEver) {
    for (EnemyType eType : types()) {
        SCOPED_TRACE(typeLabel(eType));
        EnemyObject* pEnemy = placeAway(eType);
        ASSERT_NE(pEnemy, nullptr);
        const Look& look = kLooks[eType];
        EXPECT_EQ(pEnemy->eType, eType);
        EXPECT_EQ(pEnemy->nLife, EnemyObject::kAlive);
        EXPECT_EQ(pEnemy->pBody->getSpriteFrame(), frame(look.pFirst));
        EXPECT_FLOAT_EQ(pEnemy->pBody->getScale(), fScaleY);
        EXPECT_EQ(pEnemy->pBody->getPosition(), engine::Vec2(0, 0));
        EXPECT_EQ(pEnemy->pHitEffect->getOpacity(), 0);
        EXPECT_EQ(pEnemy->pDustEffect->getOpacity(), 0);
        // The animation replaces the first picture in the first frame (the goblin's hit picture
        // is not part of his run), shows 0.06 s a frame and starts again after the last.
        tick();
        EXPECT_EQ(pEnemy->pBody->getSpriteFrame(), frame(numbered(look.pPattern, 1)));
        tick(4);
        EXPECT_EQ(pEnemy->pBody->getSpriteFrame(), frame(numbered(look.pPattern, 2)));
        // At 0.06 s a picture and 60 ticks a second, a picture lasts 3.6 ticks. With the 1 + 4
        // ticks already made this comes to one round plus one tick: 12 pictures take 43.2, rounded
        // to 43, so 44 ticks in all. The extra tick carries the run past its end and back to
        // picture 1.
        tick(static_cast<int>(std::lround(3.6 * look.nFrames)) - 4);
        EXPECT_EQ(pEnemy->pBody->getSpriteFrame(), frame(numbered(look.pPattern, 1)));
        clearEnemies();
    }
}

TEST_P(EnemyCatalogueTest, SpeedIsItsBasePlusADrawBelowTheSpreadInScaledPointsPerSecond) {
    // A fixed seed repeats the same draws in each run, so the demand that both ends of the range
    // turn up cannot fail by chance.
    srand48(8);
    for (EnemyType eType : types()) {
        SCOPED_TRACE(typeLabel(eType));
        const Speed speed = kSpeeds[eType];
        std::set<int> seen;
        for (int i = 0; i < 120; ++i) {
            EnemyObject* pEnemy = EnemyObject::create(eType, stage);
            ASSERT_NE(pEnemy, nullptr);
            // Dividing by the scale brings back the table's unit. The near-whole check shows that
            // the draw was an integer before scaling, and rounding then removes the float error so
            // that the set holds clean values.
            const float fOwn = pEnemy->fSpeed / fScaleY;
            EXPECT_NEAR(fOwn, std::round(fOwn), 1e-3);
            seen.insert(static_cast<int>(std::lround(fOwn)));
        }
        // 120 draws of a spread of 30 reach both ends; no spread gives exactly the base.
        EXPECT_EQ(*seen.begin(), speed.nBase);
        // The set is ordered, so its last element is the fastest speed seen: 30 + 29 = 59 for {30,
        // 30}. The max keeps a spread of 0 from asking for one below the base.
        EXPECT_EQ(*seen.rbegin(), speed.nBase + std::max(speed.nSpread - 1, 0));
        if (speed.nSpread == 0) {
            EXPECT_EQ(seen.size(), 1u);
        }
    }
}

TEST_P(EnemyCatalogueTest, StartsJustOffTheRightEdgeAtItsHeightRule) {
    const float b = Tovan::initY(), H = Tovan::getH(), s = fScaleY;
    srand48(9);
    for (EnemyType eType : types()) {
        SCOPED_TRACE(typeLabel(eType));
        const Start start = kStarts[eType];
        std::set<int> draws;
        for (int i = 0; i < 200; ++i) {
            EnemyObject* pEnemy = EnemyObject::create(eType, stage);
            ASSERT_NE(pEnemy, nullptr);
            // No tick comes between creation and this reading, so h is the height of the first
            // picture and y is the start height without any bob.
            const float h = bodyHeight(pEnemy), y = pEnemy->getPositionY();
            EXPECT_FLOAT_EQ(pEnemy->getPositionX(), 1.1f * winSize.width);
            EXPECT_FLOAT_EQ(pEnemy->fBaseY, y);
            // Medallions: b + h (20 .. 39) / 10; the others: a whole number of points above
            // their base height.
            const float fRest =
                start.fBody < 0 ? (y - b) / h * 10 - 20
                                : y - (b + start.fBody * h + start.fHero * H + start.fOffset * s);
            EXPECT_NEAR(fRest, std::round(fRest), 1e-3);
            draws.insert(static_cast<int>(std::lround(fRest)));
        }
        // The moduli are whole numbers: 0.3 H and 0.2 H are 54 and 36 at this scale, and 200
        // draws reach the top value, so a modulus one off shows.
        const int n = start.fBody < 0 ? 20 : static_cast<int>(start.fRandom * H);
        EXPECT_EQ(*draws.begin(), 0);
        EXPECT_EQ(*draws.rbegin(), std::max(n - 1, 0));
    }
}

TEST_P(EnemyCatalogueTest, TouchesTheHeroAtEachEdgeOfItsHitBoxAndNotBeyond) {
    const float s = fScaleY;
    // The hero's box rebuilt from its parts: centred on his x, starting 50 scaled points above his
    // y.
    const engine::Rect T(Tovan::initX() - Tovan::getW() / 2, hero->getPositionY() + 50 * s,
                         Tovan::getW(), Tovan::getH());
    // With the hero punching, a touch is expected to put the enemy in kDying, so nLife shows
    // whether the two boxes met.
    hero->nState = Tovan::kPunching;
    for (EnemyType eType : types()) {
        const BoxGroup& g = groupOf(kBoxGroups, std::size(kBoxGroups), eType);
        // Centred on the hero's box along the other axis; eps inside counts, 0.5 outside not.
        const float cx = T.midX() - (g.fX + g.fW / 2) * s, cy = T.midY() - (g.fY + g.fH / 2) * s;
        const float eps = 0.01f;
        // Each value is the enemy position at which one edge of its box just meets the opposite
        // edge of the hero's. Type 4 reaches from -25 to 135, so its left edge meets the hero's
        // right at T.maxX() + 25 s, and its right edge meets his left at T.minX() - 135 s.
        const float fLeft = T.maxX() - g.fX * s, fRight = T.minX() - (g.fX + g.fW) * s;
        const float fBottom = T.maxY() - g.fY * s, fTop = T.minY() - (g.fY + g.fH) * s;
        struct Spot {
            const char* pEdge;
            engine::Vec2 inside, outside;
        };
        const Spot spots[] = {
            {"left", {fLeft - eps, cy}, {fLeft + 0.5f, cy}},
            {"right", {fRight + eps, cy}, {fRight - 0.5f, cy}},
            {"bottom", {cx, fBottom - eps}, {cx, fBottom + 0.5f}},
            {"top", {cx, fTop + eps}, {cx, fTop - 0.5f}},
        };
        for (const Spot& spot : spots) {
            SCOPED_TRACE(typeLabel(eType) + ", " + spot.pEdge + " edge");
            EnemyObject* pOut = place(eType, spot.outside);
            // The check is called directly and no tick is made, so neither speed nor bob can shift
            // the enemy off a spot that is only 0.01 from the edge.
            pOut->checkCollisionWithTovan();
            EXPECT_EQ(pOut->nLife, EnemyObject::kAlive) << "outside";
            EnemyObject* pIn = place(eType, spot.inside);
            pIn->checkCollisionWithTovan();
            EXPECT_EQ(pIn->nLife, EnemyObject::kDying) << "inside";
        }
        clearEnemies();
    }
}

TEST_P(EnemyCatalogueTest, EffectsSitAtTheirOffsetsFromTheBottomOfTheBody) {
    for (EnemyType eType : types()) {
        SCOPED_TRACE(typeLabel(eType));
        const EffectGroup& g = groupOf(kEffectGroups, std::size(kEffectGroups), eType);
        EnemyObject* pEnemy = placeAway(eType);
        // The offsets count from the bottom while the effects are positioned from the enemy's
        // middle, hence the half height taken off. At scale 1, an offset of 130 on a body 160 high
        // lies 50 above the middle.
        const float s = fScaleY, fHalf = bodyHeight(pEnemy) / 2;
        EXPECT_NEAR(pEnemy->pHitEffect->getPositionX(), g.hit.x * s, 1e-3);
        EXPECT_NEAR(pEnemy->pHitEffect->getPositionY(), g.hit.y * s - fHalf, 1e-3);
        EXPECT_NEAR(pEnemy->pDustEffect->getPositionX(), g.dust.x * s, 1e-3);
        EXPECT_NEAR(pEnemy->pDustEffect->getPositionY(), g.dust.y * s - fHalf, 1e-3);
        EXPECT_EQ(pEnemy->pHitEffect->getLocalZOrder(), 1);
        EXPECT_EQ(pEnemy->pDustEffect->getLocalZOrder(), 2);
        clearEnemies();
    }
}

bool matches(const std::string& path, const char* pPattern) {
    // The null test must come first, because building a std::string from a null pointer is
    // undefined.
    if (!pPattern) return false;
    if (std::string(pPattern).find("%d") == std::string::npos) return path == pPattern;
    return path == numbered(pPattern, 1) || path == numbered(pPattern, 2);
}

TEST_P(EnemyCatalogueTest, MakesItsPresenceSoundHalfASecondAfterItAppears) {
    for (EnemyType eType : types()) {
        SCOPED_TRACE(typeLabel(eType));
        const Sounds& snd = kSounds[eType];
        EnemyObject* pEnemy = placeAway(eType);
        audio().clearCalls();
        // 29 ticks are 0.483 s and 31 are 0.517 s, so the two looks stand one tick either side of
        // the half second.
        tick(29);
        EXPECT_EQ(audio().countCalls("playEffect"), 0);
        tick(2);
        std::vector<engine::RecordingAudioEngine::Call> played;
        // The recorder notes other audio calls as well, so the effects are picked out before they
        // are counted.
        for (const auto& call : audio().calls())
            if (call.name == "playEffect") played.push_back(call);
        switch (snd.kind) {
            case '-':
                EXPECT_TRUE(played.empty());
                EXPECT_EQ(pEnemy->nLoopSoundId, 0u);
                break;
            case 'o':
                ASSERT_EQ(played.size(), 1u);
                EXPECT_TRUE(matches(played[0].path, snd.pCall)) << played[0].path;
                EXPECT_FALSE(played[0].loop);
                EXPECT_EQ(pEnemy->nLoopSoundId, 0u);
                break;
            case 'l':
                ASSERT_EQ(played.size(), 1u);
                EXPECT_EQ(played[0].path, snd.pLoop);
                EXPECT_TRUE(played[0].loop);
                EXPECT_EQ(pEnemy->nLoopSoundId, played[0].id);
                break;
            default:
                ASSERT_EQ(played.size(), 2u);
                // The order matters: the single call comes first, and the loop's id is the one the
                // enemy must hold, since that is the sound to be stopped when it dies.
                EXPECT_EQ(played[0].path, snd.pCall);
                EXPECT_FALSE(played[0].loop);
                EXPECT_EQ(played[1].path, snd.pLoop);
                EXPECT_TRUE(played[1].loop);
                EXPECT_EQ(pEnemy->nLoopSoundId, played[1].id);
        }
        for (const auto& call : played) {
            EXPECT_EQ(call.pitch, 1);
            EXPECT_EQ(call.pan, 0);
            EXPECT_EQ(call.gain, 1);
        }
        clearEnemies();
    }
}

TEST_P(EnemyCatalogueTest, DiesWithItsSoundsAndDustOrIsCollectedAndLeavesInTime) {
    for (EnemyType eType : types()) {
        SCOPED_TRACE(typeLabel(eType));
        const Sounds& snd = kSounds[eType];
        // Held here too: the effects are looked at up to the tick that removes it.
        const engine::RefPtr<EnemyObject> pEnemy = placeAway(eType);
        tick(40);  // the presence sound has started
        // Taken before die, so that the check on the stopped loop does not depend on what die
        // leaves in the field. It is 0 for types without a loop.
        const unsigned nLoop = pEnemy->nLoopSoundId;
        audio().clearCalls();
        // Starting from 0 makes the level after collection the medallion's own: types 7, 8 and 9
        // must give 1, 2 and 3.
        stage->pGrum->nLevel = 0;
        // The score is static and grows as the loop goes through the types, so the difference is
        // checked and not the total.
        const int nScoreBefore = Counter::nScore;
        pEnemy->die(0);
        EXPECT_EQ(pEnemy->nLife, EnemyObject::kDying);
        if (nLoop) {
            EXPECT_EQ(audio().effectState(nLoop),
                      engine::RecordingAudioEngine::EffectState::Stopped);
        }

        std::vector<std::string> played;
        for (const auto& call : audio().calls())
            if (call.name == "playEffect") played.push_back(call.path);
        const bool bMedallion = snd.dust == '-';
        if (bMedallion) {
            EXPECT_EQ(Counter::nScore, nScoreBefore);
            EXPECT_EQ(stage->pGrum->nLevel, eType - 6);
        } else {
            EXPECT_EQ(Counter::nScore, nScoreBefore + 1);
            ASSERT_EQ(played.size(), snd.pDeath ? 2u : 1u);
            // matches tries the numbers 1 and 2, so the third hit sound needs its own comparison.
            // The hit comes first and the death sound second.
            EXPECT_TRUE(matches(played[0], "snd/character_attack_hit%d.mp3") ||
                        played[0] == "snd/character_attack_hit3.mp3")
                << played[0];
            if (snd.pDeath) {
                EXPECT_EQ(played[1], snd.pDeath);
            }
        }

        // The dust shows its own frames from 0.16 s on; a collected medallion shows its light.
        int nTicks = 0;
        bool bDustSeen = false, bLightSeen = false;
        // The limit of 60 ticks ends the loop for an enemy that stays; a whole second then breaks
        // the upper time bound below.
        while (inList(pEnemy.get()) && nTicks < 60) {
            tick();
            ++nTicks;
            const engine::SpriteFrame* dust = pEnemy->pDustEffect->getSpriteFrame();
            const engine::SpriteFrame* hit = pEnemy->pHitEffect->getSpriteFrame();
            // Looked at on each tick because the picture passes by and may be gone at the end. For
            // a medallion this compares with the ground dust, which must not appear.
            if (dust == frame(snd.dust == 'a' ? "air03.png" : "ground03.png")) bDustSeen = true;
            if (hit == frame("light-medallion03.png")) bLightSeen = true;
        }
        // Removed in the first tick after 0.3 s, a medallion after 0.44 s.
        const float fGone = bMedallion ? 0.44f : 0.3f;
        EXPECT_GE(static_cast<float>(nTicks) * kFrame, fGone);
        // The slack of 2.5 ticks allows for the step at which the removal lands: at most 20 ticks
        // for 0.3 s, and 27 or 28 for 0.44 s.
        EXPECT_LE(static_cast<float>(nTicks) * kFrame, fGone + 2.5f * kFrame);
        EXPECT_EQ(bDustSeen, !bMedallion);
        EXPECT_EQ(bLightSeen, bMedallion);
        clearEnemies();
    }
}

// Range leaves out its end, so this runs worlds 1 to 5. A type for which worldOf gave another
// number would be walked by no test.
INSTANTIATE_TEST_SUITE_P(Worlds, EnemyCatalogueTest, ::testing::Range(1, 6),
                         runner_test::worldName);

}  // namespace

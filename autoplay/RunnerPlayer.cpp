// The runner stages' player.
#include "autoplay/RunnerPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/actors/EnemyManage.h"
#include "game/actors/EnemyObject.h"
#include "game/actors/Grum.h"
#include "game/actors/Tovan.h"
#include "game/app/Globals.h"
#include "game/flow/KeyControls.h"
#include "game/runner/RunnerScene.h"

namespace autoplay {

namespace {

// Scroll speeds and the hero's velocity are added once a frame as they stand; enemy speeds,
// gravities and the speed recovery are per second and are multiplied by this first.
constexpr float kTick = 1.0f / 60.0f;
// How far ahead jumps are played forward, in frames.
constexpr int kHorizon = 150;
// Frames from a swipe's end to the impulse (Tovan::kJumpDelay).
constexpr int kImpulseFrames = 6;
// A swipe: down, one move, up.
constexpr int kSwipeMoves = 1;
// The frames from a key's press to the end of the swipe or tap the host makes of it.
constexpr int kKeySwipeFrames = 3;
constexpr int kKeyTapFrames = 2;
// The costs of what a run meets.
constexpr int kHazardCost = 10;
constexpr int kEnemyInAirCost = 6;
// Multiplied by one plus the push-backs remembered: with two of them a block costs 9, still less
// than a hazard's 10, and with three it costs 12, so running into the hazard becomes the cheaper
// plan.
constexpr int kBumpCost = 3;
// Push-backs within this long make the next block dearer.
constexpr double kPushBackMemory = 6;
// The shortest single punch covers the hero this long; a tap is timed to land so that the
// enemy arrives within this many frames of it.
constexpr double kPunchSeconds = 0.56;
// At 60 frames a second this is 0.3 s, well inside the 0.56 s that a punch covers.
constexpr int kPunchLead = 18;
// Grum is called when this many enemies are on screen.
constexpr int kCrowd = 2;

// The box stands at the hero's starting x, since the world scrolls past him; only its height
// follows `y`.
engine::Rect heroBox(float y) {
    return {Tovan::initX() - Tovan::getW() / 2, y + 50 * fScaleY, Tovan::getW(), Tovan::getH()};
}

engine::Rect shifted(engine::Rect r, float dx) {
    r.origin.x += dx;
    return r;
}

}  // namespace

engine::Vec2 screenCentre(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

void RunnerPlayer::play(double now, Hands& hands) {
    Tovan* hero = stage_.pTovan;
    if (!hero || stage_.bStageCleared) return;
    // A negative scroll speed counts as a push-back. The flag from the last frame lets one long
    // push-back be recorded once, at its start.
    const bool pushedBack = stage_.fScrollSpeed < 0;
    if (pushedBack && !bPushedBack_) vecPushedBack_.push_back(now);
    bPushedBack_ = pushedBack;
    // Times are added in order, so the oldest is in front. This runs before the jump is planned
    // because cost() reads how many are left.
    while (!vecPushedBack_.empty() && now - vecPushedBack_.front() > kPushBackMemory)
        vecPushedBack_.pop_front();
    if (hero->nState != nLastState_) {
        if (hero->nState == Tovan::kPunching || hero->nState == Tovan::kCombo) fPunchSeen_ = now;
        nLastState_ = hero->nState;
    }
    // Jumping comes before punching: a jump planned in this frame sets the times that punch()
    // checks, so no tap is planned on top of it.
    callGrum(now, hands);
    jump(now, hands);
    punch(now, hands);
}

int RunnerPlayer::framesToContact(const EnemyObject& enemy, int nFrames) const {
    // While the hero is slowed or pushed back the scroll speed is low or negative; the running
    // speed is then used, so that a contact is not judged later than it may come.
    const float speed = std::max(stage_.fScrollSpeed, Tovan::kRunSpeed * fScaleY);
    const float step = speed + kTick * enemy.fSpeed;
    const engine::Rect hero = heroBox(stage_.pTovan->getPositionY());
    const engine::Rect box = enemy.hitBox();
    for (int k = 0; k <= nFrames; ++k)
        if (shifted(box, -step * static_cast<float>(k)).intersectsRect(hero)) return k;
    return -1;
}

void RunnerPlayer::punch(double now, Hands& hands) {
    const Tovan& hero = *stage_.pTovan;
    if (hero.nState == Tovan::kJumping || hero.nState == Tovan::kHurt || hero.nJumpCount > 0)
        return;
    if (now < fNoPunchBefore_ || now < fNoJumpBefore_) return;
    // A punch lands when the finger lifts.
    const int tapFrames = bKeys_ ? kKeyTapFrames : 1;
    // Frames from now until the earliest possible tap lands. If the hands can start 10 frames from
    // now, this is 11 for a touch and 12 for a key.
    const int lead = static_cast<int>(
        std::lround((hands.startOfNext(now) + tapFrames * Hands::kStep - now) / Hands::kStep));
    for (const auto& enemy : stage_.pEnemyManage->vecEnemies) {
        if (enemy->nLife != EnemyObject::kAlive || enemy->getOpacity() != 255 ||
            isMedallion(enemy->eType))
            continue;
        const int k = framesToContact(*enemy, lead + kPunchLead);
        if (k < 0) continue;
        // A punch already under way still covers it.
        const bool punching = hero.nState == Tovan::kPunching || hero.nState == Tovan::kCombo;
        // A punch seen 0.2 s ago covers another 0.36 s, so an enemy due within about 21 frames
        // needs no new tap; later enemies in the list are still looked at.
        if (punching && now + k * Hands::kStep < fPunchSeen_ + kPunchSeconds) continue;
        if (k < lead - 2) continue;  // too late for a tap to land first: nothing to gain
        const double lands = bKeys_
                                 ? hands.keyTap(now, KeyAction::Action) + Hands::kStep
                                 : hands.tap(now, {0.65f * winSize.width, 0.55f * winSize.height});
        // Only 0.8 of the punch, about 0.45 s, blocks the next tap, so that a following punch can
        // be planned before this one's cover ends.
        fNoPunchBefore_ = lands + kPunchSeconds * 0.8;
        return;
    }
}

void RunnerPlayer::callGrum(double now, Hands& hands) {
    Grum* grum = stage_.pGrum;
    if (!grum || grum->nLevel == Grum::kNone || now < fNoGrumBefore_ || !grum->pButton) return;
    // Only living enemies between the hero and the right edge of the screen count; those he has
    // passed do not.
    int onScreen = 0;
    for (const auto& enemy : stage_.pEnemyManage->vecEnemies)
        if (enemy->nLife == EnemyObject::kAlive && !isMedallion(enemy->eType) &&
            enemy->getPositionX() < winSize.width && enemy->getPositionX() > Tovan::initX())
            ++onScreen;
    if (onScreen < kCrowd) return;
    fNoGrumBefore_ = (bKeys_ ? hands.keyTap(now, KeyAction::Grum)
                             : hands.tap(now, screenCentre(*grum->pButton), 2)) +
                     2;
}

void RunnerPlayer::jump(double now, Hands& hands) {
    const Tovan& hero = *stage_.pTovan;
    if (now < fNoJumpBefore_ || hero.nJumpCount > 0 || hero.nState == Tovan::kJumping ||
        hero.nState == Tovan::kHurt)
        return;
    // The cost of running on without a jump is the mark to beat. When it is 0, nothing in the next
    // 150 frames calls for one.
    const int base = cost({}, kHorizon);
    if (base == 0) return;
    const double start = hands.startOfNext(now);
    // A jump starts when the swipe's finger lifts.
    const int swipeFrames = bKeys_ ? kKeySwipeFrames : kSwipeMoves + 1;
    const int first =
        static_cast<int>(std::lround((start + swipeFrames * Hands::kStep - now) / Hands::kStep));
    // Finds the cheapest plan whose first swipe ends at `nFirst`: one jump, or a second one 4 to
    // 48 frames later. A second jump must be strictly cheaper to be taken, so a tie keeps the
    // single jump or the shorter gap. `nSecond` stays -1 for a single jump.
    auto best = [&](int nFirst, int& nSecond) {
        int lowest = cost({nFirst, -1}, kHorizon);
        nSecond = -1;
        for (int b = 4; b <= 48 && lowest > 0; b += 2) {
            const int c = cost({nFirst, nFirst + b}, kHorizon);
            if (c < lowest) {
                lowest = c;
                nSecond = nFirst + b;
            }
        }
        return lowest;
    };
    int second = -1;
    const int now0 = best(first, second);
    if (now0 >= base) return;
    // Returning here plans nothing; the next frame works it all out again from the hero's new
    // place. At worst this tries 21 starts with 24 plans each, so with the first call cost() runs
    // 505 times in a frame, which matters when widening either search.
    if (now0 > 0) {
        // Not clean now: wait if a later start does better.
        for (int k = 2; k <= 40; k += 2) {
            int unused = -1;
            if (best(first + k, unused) < now0) return;
        }
    }
    const engine::Vec2 from{0.65f * winSize.width, 0.35f * winSize.height};
    const engine::Vec2 to = from + engine::Vec2{0, 0.12f * winSize.height};
    // Gives the time at which the swipe ends, which the second swipe and the waits below are
    // counted from. A key gives its press time, so the frames of the host's swipe are added.
    auto swipe = [&](double notBefore) {
        if (!bKeys_) return hands.swipe(now, from, to, kSwipeMoves, 1, notBefore);
        const double pressed = hands.key(now, KeyAction::Up, true, notBefore);
        hands.key(now, KeyAction::Up, false);
        return pressed + kKeySwipeFrames * Hands::kStep;
    };
    double end = swipe(0);
    if (second > 0) {
        // The second swipe ends `second - first` frames after the first.
        end = swipe(end + (second - first - swipeFrames) * Hands::kStep);
    }
    // Covers the delay between the swipe's end and the impulse, when the hero's state may not show
    // the jump yet and a second plan could be made for the same danger.
    fNoJumpBefore_ = end + kImpulseFrames * Hands::kStep + 0.1;
    fNoPunchBefore_ = std::max(fNoPunchBefore_, end);
}

// Plays the run forward on local copies, so the game itself is left untouched. The order within a
// frame matters: impulse, scroll, enemies, height, blocks, hazards, then recovery of speed. A
// speed changed by a block or hazard moves the world from the next frame on.
int RunnerPlayer::cost(const Jumps& jumps, int nHorizon) const {
    const Tovan& hero = *stage_.pTovan;
    const float s = fScaleY;
    const int world = stage_.getWorldNum();
    float y = hero.getPositionY();
    float v = hero.fVelocityY;
    int rise = hero.nRiseStep, fall = hero.nFallStep;
    int state = hero.nState;
    float speed = stage_.fScrollSpeed;
    float d = 0;  // how far the world has scrolled
    const float x = hero.getPositionX();

    // `bDone` lets each enemy be met once, though its box overlaps the hero's for many frames.
    struct Mover {
        engine::Rect box;
        float fOwnStep;
        bool bDone;
    };
    std::vector<Mover> enemies;
    for (const auto& enemy : stage_.pEnemyManage->vecEnemies)
        if (enemy->nLife == EnemyObject::kAlive && enemy->getOpacity() == 255 &&
            !isMedallion(enemy->eType))
            enemies.push_back({enemy->hitBox(), kTick * enemy->fSpeed, false});
    struct Danger {
        Tovan::Danger danger;
        float fTop;
        bool bDone;
    };
    std::vector<Danger> hazards;
    for (const auto& hazard : stage_.vecHazards) {
        const Tovan::Danger danger = Tovan::dangerOf(world, *hazard);
        // Whether a hazard is armed is read once, before the run starts, and holds for the whole
        // horizon.
        if (danger.bArmed) hazards.push_back({danger, hazard->getPositionY(), false});
    }

    int total = 0;
    bool bumping = false;
    // Plans are made on the ground, so the hero takes both jumps.
    const int impulses[2] = {jumps.nFirst >= 0 ? jumps.nFirst + kImpulseFrames : -1,
                             jumps.nSecond >= 0 ? jumps.nSecond + kImpulseFrames : -1};
    for (int k = 1; k <= nHorizon; ++k) {
        // A swipe ending at frame 12 gives its impulse at frame 18. Frames count from 1, so the -1
        // of a missing jump matches none.
        for (int impulse : impulses)
            if (impulse == k) {
                // The velocity is replaced, not added to, so a second jump has full strength even
                // when the hero is already falling.
                v = Tovan::kJumpImpulse * s;
                rise = fall = Tovan::kFirstStep;
                state = Tovan::kJumping;
            }
        d += speed;
        const engine::Rect me = heroBox(y);
        for (Mover& m : enemies) {
            m.box.origin.x -= speed + m.fOwnStep;
            if (m.bDone || !m.box.intersectsRect(me)) continue;
            // Marked on the ground too: an enemy met there costs nothing, even if the hero jumps
            // while still overlapping it.
            m.bDone = true;
            // On the ground a punch deals with it; in the air nothing does.
            if (state == Tovan::kJumping) total += kEnemyInAirCost;
        }
        auto ground = [&](float at) { return stage_.heightUnder({x + d, at}); };
        // Near the floor, or above raised ground, a falling hero counts as running again. From
        // then on the running gravity applies and meeting an enemy is free.
        if (v < 0 && state == Tovan::kJumping) {
            if (y < Tovan::initY() + Tovan::kLandingHeight * s || ground(y) > Tovan::initY())
                state = Tovan::kRunning;
        }
        const float g = ground(y);
        // The move would end below the ground, so he is set on it and both step counters start
        // afresh. Ground that rises under him lifts him in the same way.
        if (y + v < g) {
            v = 0;
            rise = fall = Tovan::kFirstStep;
            y = g;
        } else if (v < 0) {
            y += v;
            const float gravity =
                state == Tovan::kRunning ? Tovan::kRunningFallGravity : Tovan::kJumpingFallGravity;
            // The pull grows with the frames spent falling: at a counter of 3 it is three times
            // that at 1. It changes the velocity after the move, so it is felt from the next
            // frame.
            v -= kTick * gravity * static_cast<float>(fall) * s;
            ++fall;
        } else {
            // A velocity of 0 comes here as well, so a hero who has run off an edge gets his first
            // downward pull from this branch.
            y += v;
            v -= kTick * Tovan::kRiseGravity * static_cast<float>(rise) * s;
            ++rise;
        }
        if (state == Tovan::kJumping) speed = Tovan::kJumpSpeed * s;
        // The point tested against blocks lies ahead of the hero and above his feet. Blocks keep
        // their present places here, so the distance scrolled is added to the point instead.
        const engine::Vec2 ahead(Tovan::initX() + 30 * s + d, y + 150 * s);
        bool bump = false;
        for (const auto& block : stage_.vecBlocks)
            if (block->getBoundingBox().containsPoint(ahead)) bump = true;
        // The speed is set in each frame of contact, but the cost is added only in the first frame
        // of an unbroken one.
        if (bump) {
            speed = Tovan::kPushedBackSpeed * s;
            if (!bumping) total += kBumpCost * (1 + static_cast<int>(vecPushedBack_.size()));
        }
        bumping = bump;
        const engine::Rect hero2 = heroBox(y);
        for (Danger& h : hazards) {
            if (h.bDone || !shifted(h.danger.area, -d).intersectsRect(hero2)) continue;
            // Some hazards hurt only while the hero's feet are below their top, so passing over
            // them is free even when the boxes overlap.
            if (h.danger.bAboveFeet && !(y < h.fTop)) continue;
            h.bDone = true;
            total += kHazardCost;
            speed = Tovan::kHurtSpeed * s;
        }
        if (speed < Tovan::kRunSpeed * s) speed += kTick * Tovan::kRecoveryPerSecond * s;
    }
    return total;
}

}  // namespace autoplay

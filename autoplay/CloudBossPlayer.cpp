// The cloud boss's player.
#include "autoplay/CloudBossPlayer.h"

#include <cmath>

#include "game/app/Globals.h"
#include "game/bosses/LevelThreeMonsterScene.h"

namespace autoplay {

namespace {
constexpr float kTurnStep = 1;  // degrees between the turns tried
// The drag: down away from the fire button, this many moves.
constexpr int kDragMoves = 4;
}  // namespace

bool CloudBossPlayer::aim(double delay, float from, float& turn) const {
    if (stage_.vecWebs.empty()) return false;
    const engine::Vec2 start = LevelThreeMonsterScene::catchPoint(*stage_.vecWebs.front());
    const float flight = LevelThreeMonsterScene::kWebFlightSeconds;
    bool found = false;
    for (float r = LevelThreeMonsterScene::kBowLowest + 1;
         r <= LevelThreeMonsterScene::kBowHighest - 1; r += kTurnStep) {
        const engine::Vec2 velocity = LevelThreeMonsterScene::webVelocity(r);
        bool hits = false;
        for (const auto& bird : stage_.vecBirds) {
            if (bird->getOpacity() == LevelThreeMonsterScene::kCaughtOpacity) continue;
            const engine::Vec2 birdVelocity = LevelThreeMonsterScene::birdVelocity(*bird);
            for (float t = 0; t <= flight && !hits; t += 1.0f / 60) {
                const engine::Vec2 p = start + velocity * t;
                const engine::Vec2 b =
                    bird->getPosition() + birdVelocity * (static_cast<float>(delay) + t);
                const engine::Rect box = LevelThreeMonsterScene::catchBoxAt(b, bird->isFlippedX());
                // The middle of the box, not its edge: the bird keeps moving.
                const engine::Rect inner(box.origin.x + 0.25f * box.size.width,
                                         box.origin.y + 0.25f * box.size.height,
                                         0.5f * box.size.width, 0.5f * box.size.height);
                hits = inner.containsPoint(p);
            }
            if (hits) break;
        }
        if (hits && (!found || std::fabs(r - from) < std::fabs(turn - from))) {
            turn = r;
            found = true;
        }
    }
    return found;
}

void CloudBossPlayer::play(double now, Hands& hands) {
    if (stage_.isDying() || stage_.bPaused || !stage_.pBow || !stage_.pFireItem ||
        now < fNextShot_ || !hands.idle() || stage_.bShooting)
        return;
    // The web flies when the fire button is let go: after the drag and the tap.
    const double delay = hands.startOfNext(now) - now + (kDragMoves + 3) * Hands::kStep;
    const float current = stage_.pBow->getRotation();
    float turn = 0;
    if (!aim(delay, current, turn)) return;
    const float s = fScaleY;
    // Dragging down turns the bow up (clockwise), kTurnPerPoint degrees a point.
    const float drop = (turn - current) / (LevelThreeMonsterScene::kTurnPerPoint * s);
    const engine::Vec2 from(0.45f * winSize.width, 0.5f * winSize.height + drop / 2);
    hands.swipe(now, from, {from.x, from.y - drop}, kDragMoves);
    fNextShot_ = hands.tap(now, screenCentre(*stage_.pFireItem)) +
                 LevelThreeMonsterScene::kReloadSeconds + Hands::kStep;
}

}  // namespace autoplay

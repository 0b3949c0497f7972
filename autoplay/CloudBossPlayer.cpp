// The cloud boss's player.
#include "autoplay/CloudBossPlayer.h"

#include <cmath>

#include "game/app/Globals.h"
#include "game/bosses/LevelThreeMonsterScene.h"

namespace autoplay {

namespace {
constexpr float kPi = 3.14159274f;
constexpr float kTurnStep = 1;  // degrees between the turns tried
// The drag: down away from the fire button, this many moves.
constexpr int kDragMoves = 4;
// The bow's aim and the web's flight, as the fight has them.
constexpr float kAimBase = 50;
constexpr float kWebRange = 1.5f;  // of the width
constexpr float kBirdRange = 2;    // of the width, in LevelThreeMonsterScene::kCrossingSeconds
constexpr float kWebPoint = 0.6f;  // of the web's box, from its position
constexpr float kCatchAheadLeft = 120, kCatchAheadRight = 30, kCatchBelow = 40;
constexpr float kCatchWidth = 100, kCatchHeight = 80;

float radians(float degrees) {
    return degrees * kPi / 180;
}
}  // namespace

bool CloudBossPlayer::aim(double delay, float from, float& turn) const {
    if (stage_.vecWebs.empty()) return false;
    const float s = fScaleY, W = winSize.width;
    const engine::Sprite& web = *stage_.vecWebs.front();
    const engine::Rect box = web.getBoundingBox();
    const engine::Vec2 start(web.getPositionX() + kWebPoint * box.size.width,
                             web.getPositionY() + kWebPoint * box.size.height);
    const float flight = LevelThreeMonsterScene::kWebFlightSeconds;
    bool found = false;
    for (float r = LevelThreeMonsterScene::kBowLowest + 1;
         r <= LevelThreeMonsterScene::kBowHighest - 1; r += kTurnStep) {
        const float a = radians(kAimBase - r);
        const engine::Vec2 velocity(kWebRange * W * std::cos(a) / flight,
                                    kWebRange * W * std::sin(a) / flight);
        bool hits = false;
        for (const auto& bird : stage_.vecBirds) {
            if (bird->getOpacity() == LevelThreeMonsterScene::kCaughtOpacity) continue;
            const float heading =
                bird->isFlippedX() ? -bird->getRotation() : 180 - bird->getRotation();
            const float h = radians(heading);
            const float speed = kBirdRange * W / LevelThreeMonsterScene::kCrossingSeconds;
            const engine::Vec2 birdVelocity(speed * std::cos(h), speed * std::sin(h));
            const float ahead = bird->isFlippedX() ? kCatchAheadRight : kCatchAheadLeft;
            for (float t = 0; t <= flight && !hits; t += 1.0f / 60) {
                const engine::Vec2 p = start + velocity * t;
                const engine::Vec2 b =
                    bird->getPosition() + birdVelocity * (static_cast<float>(delay) + t);
                const engine::Rect catchBox(b.x - ahead * s, b.y - kCatchBelow * s, kCatchWidth * s,
                                            kCatchHeight * s);
                // The middle of the box, not its edge: the bird keeps moving.
                const engine::Rect inner(catchBox.origin.x + 0.25f * catchBox.size.width,
                                         catchBox.origin.y + 0.25f * catchBox.size.height,
                                         0.5f * catchBox.size.width, 0.5f * catchBox.size.height);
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

// The cloud boss's player.
#include "autoplay/CloudBossPlayer.h"

#include <cmath>

#include "game/app/Globals.h"
#include "game/bosses/LevelThreeMonsterScene.h"
#include "game/flow/KeyControls.h"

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

void CloudBossPlayer::playWithKeys(double now, Hands& hands, float current) {
    // Up or Down held turns the bow a frame's worth of kKeyTurnSpeed each frame; the fire key's
    // tap lets the web go when it lifts, two frames after its press.
    const double perFrame = LevelThreeMonsterScene::kKeyTurnSpeed * Hands::kStep;
    const double start = hands.startOfNext(now);
    float turn = 0;
    int frames = 0;
    // The turn takes time, which moves the birds: aimed once for no turn, then for the turn found.
    for (int pass = 0; pass < 2; ++pass) {
        const double delay = start - now + (frames + 3) * Hands::kStep;
        if (!aim(delay, current, turn)) return;
        frames = static_cast<int>(std::lround(std::fabs(turn - current) / perFrame));
    }
    double fire = 0;
    if (frames > 0) {
        // Up aims higher, which turns the bow anticlockwise.
        const KeyAction way = turn < current ? KeyAction::Up : KeyAction::Down;
        const double pressed = hands.key(now, way, true);
        hands.key(now, way, false, pressed + frames * Hands::kStep);
    }
    fire = hands.key(now, KeyAction::Action, true);
    hands.key(now, KeyAction::Action, false);
    fNextShot_ = fire + 2 * Hands::kStep + LevelThreeMonsterScene::kReloadSeconds + Hands::kStep;
}

void CloudBossPlayer::play(double now, Hands& hands) {
    if (stage_.isDying() || stage_.bPaused || !stage_.pBow || !stage_.pFireItem ||
        now < fNextShot_ || !hands.idle() || stage_.bShooting)
        return;
    // The web flies when the fire button is let go: after the drag and the tap.
    const double delay = hands.startOfNext(now) - now + (kDragMoves + 3) * Hands::kStep;
    const float current = stage_.pBow->getRotation();
    float turn = 0;
    if (bKeys_) {
        playWithKeys(now, hands, current);
        return;
    }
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

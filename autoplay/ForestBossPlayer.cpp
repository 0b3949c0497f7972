// The forest boss's player.
#include "autoplay/ForestBossPlayer.h"

#include <algorithm>

#include "game/app/Globals.h"
#include "game/bosses/LevelOneMonsterScene.h"
#include "game/flow/KeyControls.h"

namespace autoplay {

namespace {
// Taps a person can keep up on one target.
constexpr double kTapInterval = 0.25;
// Grid of candidate points over the part of the dragon on screen.
constexpr int kGrid = 6;
// Above the floor the logs lie on: lower than this nothing of the dragon can be seen.
constexpr float kFloor = 0.16f;
// A fling the host makes of a key: down, twenty moves, up.
constexpr int kFlingFrames = 22;
}  // namespace

void ForestBossPlayer::play(double now, Hands& hands) {
    if (stage_.isDying() || stage_.bPaused || !stage_.pMonster || now < fNextTap_ ||
        !hands.idle() || stage_.isReacting())
        return;
    const engine::Rect target = stage_.dragonTarget();
    const float W = winSize.width, H = winSize.height;
    const float left = std::max(target.minX(), 0.0f);
    const float right = std::min(target.maxX(), W);
    const float bottom = std::max(target.minY(), kFloor * H);
    const float top = std::min(target.maxY(), 0.95f * H);
    // Risen far enough to be seen and tapped.
    if (right - left < 0.05f * W || top - bottom < 0.1f * H) return;
    if (bKeys_) {
        // The stage finds the opening for a keys player; Up flings the log in the way.
        engine::Vec2 opening;
        if (stage_.dragonOpening(opening)) {
            fNextTap_ = hands.keyTap(now, KeyAction::Action) + kTapInterval - Hands::kStep;
        } else if (stage_.logToFling()) {
            fNextTap_ = hands.keyTap(now, KeyAction::Up) + kFlingFrames * Hands::kStep;
        }
        return;
    }

    auto covered = [this](engine::Vec2 p) {
        for (const auto& log : stage_.vecLogs)
            if (log->getBoundingBox().containsPoint(p)) return true;
        return false;
    };
    // The middle first: the dragon is still moving when the tap lands.
    engine::Vec2 best;
    float bestDistance = -1;
    const engine::Vec2 middle{(left + right) / 2, (bottom + top) / 2};
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const engine::Vec2 p{left + (right - left) * (i + 0.5f) / kGrid,
                                 bottom + (top - bottom) * (j + 0.5f) / kGrid};
            if (covered(p)) continue;
            const float distance = (p - middle).length();
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = p;
            }
        }
    if (bestDistance >= 0) {
        fNextTap_ = hands.tap(now, best) + kTapInterval - Hands::kStep;
        return;
    }
    // Every part is covered: the log over the middle is flung off to the nearer side.
    const float away = middle.x < W / 2 ? -0.4f * W : 0.4f * W;
    fNextTap_ = hands.swipe(now, middle, {middle.x + away, middle.y + 0.1f * H}, 4);
}

}  // namespace autoplay

// The ice boss's player.
#include "autoplay/IceBossPlayer.h"

#include <algorithm>
#include <cmath>

#include "game/app/Globals.h"
#include "game/bosses/LevelTwoMonsterScene.h"

namespace autoplay {

namespace {
// The arena's floor and roof, as fractions of the height: the edge box around its centre.
constexpr float kFloor =
    LevelTwoMonsterScene::kEdgeCentreY - LevelTwoMonsterScene::kEdgeHeights / 2;
constexpr float kRoof = LevelTwoMonsterScene::kEdgeCentreY + LevelTwoMonsterScene::kEdgeHeights / 2;
// How far a finger moves in a frame, as a fraction of the height.
constexpr float kFingerStep = 0.04f;
// Kept inside the hero's band: a move that would leave it is lost whole.
constexpr float kBandMargin = 2;
}  // namespace

bool IceBossPlayer::crossing(engine::Vec2 p, engine::Vec2 v, float x, float yLow, float yHigh,
                             float& y, float& seconds) {
    if (v.x >= 0 || p.x < x || yHigh <= yLow) return false;
    seconds = (p.x - x) / -v.x;
    // Bounces between the floor and the roof fold the straight path back into the band.
    const float span = yHigh - yLow;
    float u = std::fmod(p.y - yLow + v.y * seconds, 2 * span);
    if (u < 0) u += 2 * span;
    y = yLow + (u > span ? 2 * span - u : u);
    return true;
}

void IceBossPlayer::play(double now, Hands& hands) {
    const engine::Sprite* shield = stage_.pShield;
    if (stage_.isDying() || stage_.bPaused || !shield) return;
    const float H = winSize.height, W = winSize.width;
    if (!down_) {
        finger_ = {0.35f * W, 0.5f * H};
        lastMoveDue_ = hands.press(now, finger_);
        down_ = true;
        plannedY_ = shield->getPositionY();
        return;
    }
    // Each frame's moves wait for the one planned before them.
    if (now + hands.reaction() < lastMoveDue_ - 1e-9) return;
    if (hands.idle()) plannedY_ = shield->getPositionY();

    const engine::Rect guard = shield->getBoundingBox();
    float target = plannedY_;
    float soonest = -1;
    std::map<const void*, engine::Vec2> seen;
    for (const auto& rock : stage_.rocks()) {
        const engine::Vec2 p = rock->getPosition();
        seen[rock.get()] = p;
        const auto before = lastSeen_.find(rock.get());
        if (before == lastSeen_.end() || LevelTwoMonsterScene::isReturned(rock.get())) continue;
        const engine::Vec2 v = (p - before->second) * 60.0f;
        const float r = rock->getBoundingBox().size.width / 2;
        float y = 0, seconds = 0;
        if (!crossing(p, v, guard.maxX() + r, kFloor * H + r, kRoof * H - r, y, seconds)) continue;
        if (soonest < 0 || seconds < soonest) {
            soonest = seconds;
            target = y;
        }
    }
    lastSeen_ = std::move(seen);
    target = std::clamp(target, LevelTwoMonsterScene::bandBottom() + kBandMargin,
                        LevelTwoMonsterScene::bandTop() - kBandMargin);
    const float step = std::clamp(target - plannedY_, -kFingerStep * H, kFingerStep * H);
    if (std::fabs(step) < 1) return;
    if (finger_.y + step < 0.05f * H || finger_.y + step > 0.95f * H) {
        // The finger has run to the screen's edge: it lifts and goes down again in the middle,
        // which leaves the hero where he is.
        hands.release(now, finger_);
        finger_.y = 0.5f * H;
        lastMoveDue_ = hands.press(now, finger_);
        return;
    }
    finger_.y += step;
    plannedY_ += step;
    lastMoveDue_ = hands.drag(now, finger_);
}

}  // namespace autoplay

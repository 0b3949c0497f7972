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

float IceBossPlayer::aim(float fallback) {
    const float H = winSize.height;
    const engine::Rect guard = stage_.pShield->getBoundingBox();
    float target = fallback;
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
    return std::clamp(target, LevelTwoMonsterScene::bandBottom() + kBandMargin,
                      LevelTwoMonsterScene::bandTop() - kBandMargin);
}

void IceBossPlayer::playWithKeys(double now, Hands& hands) {
    while (!changes_.empty() && changes_.front().due <= now + 1e-9) {
        way_ = changes_.front().way;
        changes_.pop_front();
    }
    // Where the hero will be when a press planned now arrives: each planned way in its turn.
    const double speed = LevelTwoMonsterScene::kKeyShieldSpeed * winSize.height;
    const double arrives = hands.startOfNext(now);
    double y = stage_.pShield->getPositionY(), t = now;
    int way = way_;
    for (const Change& c : changes_) {
        y += way * speed * (std::min(c.due, arrives) - t);
        t = std::min(c.due, arrives);
        way = c.way;
    }
    y += way * speed * (arrives - t);
    y = std::clamp<double>(y, LevelTwoMonsterScene::bandBottom(), LevelTwoMonsterScene::bandTop());
    const double error = aim(static_cast<float>(y)) - y;
    // Within a frame's move of the place: stand still.
    const int wanted = std::fabs(error) < speed * Hands::kStep ? 0 : (error > 0 ? 1 : -1);
    if (wanted == plannedWay_) return;
    const KeyAction up = KeyAction::Up, down = KeyAction::Down;
    double due = 0;
    if (plannedWay_ != 0) due = hands.key(now, plannedWay_ > 0 ? up : down, false);
    if (wanted != 0) due = hands.key(now, wanted > 0 ? up : down, true);
    changes_.push_back({due, wanted});
    plannedWay_ = wanted;
}

void IceBossPlayer::play(double now, Hands& hands) {
    const engine::Sprite* shield = stage_.pShield;
    if (stage_.isDying() || stage_.bPaused || !shield) return;
    if (bKeys_) {
        playWithKeys(now, hands);
        return;
    }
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

    const float target = aim(plannedY_);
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

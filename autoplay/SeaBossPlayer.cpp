// The sea boss's player.
#include "autoplay/SeaBossPlayer.h"

#include <algorithm>
#include <cmath>

#include "game/app/Globals.h"
#include "game/bosses/LevelFiveMonsterScene.h"

namespace autoplay {

namespace {
using Sea = LevelFiveMonsterScene;
// The emergence, in seconds from its start (Sea::kHeadRiseSeconds up, held, as long down).
constexpr double kRise = Sea::kHeadRiseSeconds, kHold = Sea::kHeadHoldSeconds;
constexpr double kExposed = Sea::kExposedAfter, kCovered = Sea::kExposedAfter + Sea::kExposedFor;
// The boat's bounds, kept clear of.
constexpr float kEdgeMargin = 0.01f;
// The hardest tilt a player gives: one reading moves the boat kSteerPerReading points.
constexpr double kMaxReading = 1.0;

double headRise(double t) {
    if (t <= 0) return 0;
    if (t <= kRise) return t / kRise;
    if (t <= kRise + kHold) return 1;
    return std::max(0.0, 1 - (t - kRise - kHold) / kRise);
}
}  // namespace

bool SeaBossPlayer::throwHits(double now, double delay, float boatX, double emerged,
                              engine::Vec2 head) const {
    if (stage_.anchors().empty() || !stage_.head()) return false;
    const float W = winSize.width, H = winSize.height;
    const engine::Sprite& anchor = *stage_.anchors().front();
    const engine::Rect resting = anchor.getBoundingBox();
    const engine::Sprite* boat = stage_.boat();
    // The anchor rests beside the hero, who faces the middle.
    const float shift = boatX - boat->getPositionX();
    const bool facingLeft = boatX > 0.5f * W;
    const engine::Vec2 start(resting.midX() + shift, resting.midY());
    const float dx = (facingLeft ? -Sea::kAnchorSideways : Sea::kAnchorSideways) * W;
    const engine::Size headSize = stage_.head()->getBoundingBox().size;
    const float flight = LevelFiveMonsterScene::kAnchorFlightSeconds;
    for (float tau = 0; tau <= flight; tau += 1.0f / 60) {
        const double t = now + delay + tau - emerged;  // into the emergence
        if (t < kExposed || t > kCovered) continue;
        const float k = 1 - (1 - Sea::kAnchorShrink) * tau / flight;
        const engine::Vec2 c = start + engine::Vec2(dx, H) * (tau / flight);
        const engine::Rect box(c.x - resting.size.width * k / 2, c.y - resting.size.height * k / 2,
                               resting.size.width * k, resting.size.height * k);
        const float hy = head.y + Sea::kHeadRise * H * static_cast<float>(headRise(t));
        const engine::Rect target = Sea::headHitBoxAt({head.x, hy}, headSize);
        // Inside by a margin: the head's frames change size as it moves.
        const engine::Rect inner(target.origin.x + 0.15f * target.size.width,
                                 target.origin.y + 0.15f * target.size.height,
                                 0.7f * target.size.width, 0.7f * target.size.height);
        if (box.intersectsRect(inner)) return true;
    }
    return false;
}

void SeaBossPlayer::steer(double now, Hands& hands, float x) {
    const engine::Sprite* boat = stage_.boat();
    while (!steering_.empty() && steering_.front().due <= now + 1e-9)
        steering_.pop_front();
    float coming = 0;
    for (const Pending& p : steering_)
        coming += p.dx;
    const float W = winSize.width;
    x = std::clamp(x, stage_.boatLeftmost() + kEdgeMargin * W,
                   stage_.boatRightmost() - kEdgeMargin * W);
    const double perReading = LevelFiveMonsterScene::kSteerPerReading * fScaleY;
    const double error = x - (boat->getPositionX() + coming);
    if (std::fabs(error) < 1) return;
    const double reading = std::clamp(error / perReading, -kMaxReading, kMaxReading);
    hands.tilt(now, reading, 0, -1);
    steering_.push_back({now + hands.reaction(), static_cast<float>(reading * perReading)});
}

void SeaBossPlayer::play(double now, Hands& hands) {
    const engine::Sprite* head = stage_.head();
    const engine::Sprite* boat = stage_.boat();
    if (stage_.isDying() || stage_.bPaused || !head || !boat) return;
    const float W = winSize.width;

    // A rise starts when the head's actions do.
    const bool moving = head->getNumberOfRunningActions() > 0;
    if (moving && !headMoving_) {
        emerged_ = now;
        headStart_ = head->getPosition();
    }
    headMoving_ = moving;

    // A ball on its way: out of its line, to the far side of the middle.
    for (const auto& ball : stage_.balls()) {
        if (std::fabs(ball->getPositionX() - boat->getPositionX()) < 0.5f * W) {
            const bool right = boat->getPositionX() < 0.5f * W;
            const float away = boat->getPositionX() + (right ? 0.25f : -0.25f) * W;
            if (!stage_.isAnchorFlying()) steer(now, hands, away);
            return;
        }
    }

    const bool rising = emerged_ >= 0 && now - emerged_ < kCovered;
    if (!rising) return;
    // Where the boat must be for a throw to meet the head: the nearest such place.
    const double delay = hands.startOfNext(now) - now;
    float best = -1;
    const float fLeftmost = stage_.boatLeftmost() / W, fRightmost = stage_.boatRightmost() / W;
    for (float fx = fLeftmost + kEdgeMargin; fx <= fRightmost - kEdgeMargin; fx += 0.01f) {
        const float x = fx * W;
        // A throw planned now at this place, or a little later.
        bool hits = false;
        for (double later = 0; later <= 0.4 && !hits; later += 0.05)
            hits = throwHits(now, delay + later, x, emerged_, headStart_);
        if (hits && (best < 0 ||
                     std::fabs(x - boat->getPositionX()) < std::fabs(best - boat->getPositionX())))
            best = x;
    }
    if (best < 0) return;
    if (std::fabs(best - boat->getPositionX()) > 0.02f * W) {
        if (!stage_.isAnchorFlying()) steer(now, hands, best);
        return;
    }
    if (now >= nextThrow_ && !stage_.isAnchorFlying() && !stage_.isHeroStunned() &&
        throwHits(now, delay, boat->getPositionX(), emerged_, headStart_)) {
        nextThrow_ = hands.tap(now, {0.5f * W, 0.6f * winSize.height}) +
                     LevelFiveMonsterScene::kAnchorFlightSeconds;
    }
}

}  // namespace autoplay

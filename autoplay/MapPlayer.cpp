// The world map's player.
#include "autoplay/MapPlayer.h"

#include <algorithm>

#include "engine/ui/MenuItemSprite.h"
#include "game/app/Globals.h"
#include "game/flow/KeyControls.h"
#include "game/menu/MenuScene.h"

namespace autoplay {

namespace {
// A tap that found nothing to do (a button still popping in) is tried again after this.
constexpr double kRetrySeconds = 1.0;
// A keys player looks again this long after a press has moved the highlight.
constexpr double kAfterMoveSeconds = 0.1;

bool settled(const engine::Node& node) {
    return node.isVisible() && node.getOpacity() == 255 && node.getNumberOfRunningActions() == 0;
}
}  // namespace

void MapPlayer::play(double now, Hands& hands) {
    if (now < fNextTry_ || !hands.idle()) return;
    engine::Sprite* pawn = map_.getPawn();
    if (!pawn || pawn->getNumberOfRunningActions() > 0) {
        fSince_ = -1;
        return;
    }
    const int level = MenuScene::storedLevel();
    const int world = std::clamp(level, 1, MenuScene::kWorldCount);
    const auto& icons = map_.getWorldIcons();
    if (icons.size() < static_cast<size_t>(world)) return;
    engine::Sprite* icon = icons[world - 1].get();
    // The newest icon pops in last: once it is shown whole and only its two idle moves (its
    // frames and its bob) run on it, the animation is over.
    if (!icon->isVisible() || icon->getOpacity() != 255 || icon->getNumberOfRunningActions() > 2 ||
        (level == MenuScene::kAllWorldsBeaten &&
         map_.getPathSprite(MenuScene::kPathLength - 1)->getNumberOfRunningActions() > 0)) {
        fSince_ = -1;
        return;
    }
    if (fSince_ < 0) fSince_ = now;
    if (now - fSince_ < kLookSeconds) return;
    fNextTry_ = now + kRetrySeconds;

    // Keys move the highlight one step at a time to the choice, then take it.
    auto choose = [&](int chosen, int wanted) {
        if (chosen == wanted) {
            hands.keyTap(now, KeyAction::Confirm);
            return;
        }
        fNextTry_ = hands.keyTap(now, chosen < wanted ? KeyAction::Right : KeyAction::Left) +
                    kAfterMoveSeconds;
    };
    if (nBoss_ == 0) {
        if (bKeys_)
            choose(map_.keyWorld(), world);
        else
            hands.tap(now, screenCentre(*icon));
        return;
    }
    if (!map_.isBossWindowOpen()) {
        // The dragon button is the one beside the sound switch in the map's button menu.
        if (bKeys_)
            hands.keyTap(now, KeyAction::Boss);
        else if (engine::Node* dragon = map_.getDragonButton())
            hands.tap(now, screenCentre(*dragon));
        return;
    }
    engine::MenuItemSprite* button = map_.getBossButton(nBoss_ - 1);
    if (!button || !settled(*button)) return;
    if (bKeys_)
        choose(map_.keyBoss(), nBoss_);
    else
        hands.tap(now, screenCentre(*button));
}

}  // namespace autoplay

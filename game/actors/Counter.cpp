// The kill counter: target by stage, icon by boss look and world, label and flash.
#include "game/actors/Counter.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/actions/Animate.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/guide/PlayerOptions.h"

namespace {

// The kills that win the stage, by the routing code of the stage being opened: the runner stages
// 1..5, then the boss stages 6..10.
constexpr int kTargets[] = {10, 10, 15, 20, 25, 30, 10, 10, 10, 10, 10};
constexpr int kDefaultTarget = 10;

// The icon: its rest frame (without ".png"), the pattern of its two flash frames, its scale.
struct IconRow {
    const char* pRest;
    const char* pFlash;
    float fScale;
};

constexpr IconRow kRunnerIcon{"counter1", "counter%d.png", 1};
// The boss stages, world 1..5.
constexpr IconRow kBossIcons[] = {
    {"forest-count1", "forest-count%d.png", 0.9f},
    {"ice-count1", "ice-count%d.png", 0.9f},
    {"cloud-count1", "cloud-count%d.png", 0.9f},
    {"darksun-count1", "darksun-count%d.png", 0.9f},
    {"counter-water-dragon1", "counter-water-dragon%d.png", 0.9f},
};

constexpr int kFlashFrames = 2;
constexpr float kFlashDelay = 0.2f;
constexpr const char* kFont = "Bubblegum.ttf";
constexpr float kFontSize = 55;
constexpr float kIconX = 0.93f, kIconY = 0.92f;
constexpr const char* kBacking = "counter_backing.png";
// Around the icon and the label, in icon heights; and the room for a digit more, in label heights.
constexpr float kBackingMargin = 0.08f;
constexpr float kBackingSpareDigit = 0.5f;
constexpr engine::Color3B kCountingColour{255, 255, 255};
constexpr engine::Color3B kReachedColour{255, 216, 64};

const IconRow& iconRow() {
    if (bDragonStage && nStageNum >= 1 && nStageNum <= static_cast<int>(std::size(kBossIcons)))
        return kBossIcons[nStageNum - 1];
    return kRunnerIcon;
}

std::string scoreText(int nScore, int nTarget) {
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", nScore, nTarget);
    return text;
}

}  // namespace

int Counter::nScore = 0;

void Counter::moveToOtherSide() {
    // Each piece as far from the left edge as it was from the right one.
    pIcon->setPositionX(winSize.width - pIcon->getPositionX());
    pLabel->setPositionX(winSize.width - pLabel->getPositionX());
    pBacking->setPositionX(winSize.width - pBacking->getBoundingBox().maxX());
}

void Counter::resetScore() {
    nScore = 0;
}

Counter* Counter::create() {
    return engine::makeAutoreleased<Counter>();
}

bool Counter::init() {
    if (!Layer::init()) return false;
    nScore = 0;
    nTarget = nNextStage >= 0 && nNextStage < static_cast<int>(std::size(kTargets))
                  ? kTargets[nNextStage]
                  : kDefaultTarget;

    const IconRow& icon = iconRow();
    pIcon = Common::newSpriteFromPlist_Y(icon.pRest, kIconX, kIconY, this, 0, false, icon.fScale);

    pLabel =
        engine::Label::createWithTTF(scoreText(0, nTarget), kFont, kFontSize, {},
                                     engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    pLabel->setScale(fScaleY);
    pLabel->setPosition(pIcon->getPositionX() - pIcon->getBoundingBox().size.width -
                            pLabel->getBoundingBox().size.width / 2,
                        kIconY * winSize.height);
    addChild(pLabel);
    // Every count up to the target is rendered now rather than at the kill that shows it.
    for (int n = 1; n <= nTarget; ++n)
        pLabel->keepRendered(scoreText(n, nTarget));

    // The backing reaches from left of the label, with room for one more digit, to right of the
    // icon, and is as tall as the icon.
    const engine::Rect iconBox = pIcon->getBoundingBox();
    const engine::Rect labelBox = pLabel->getBoundingBox();
    const float margin = kBackingMargin * iconBox.size.height;
    const float left = labelBox.minX() - margin - kBackingSpareDigit * labelBox.size.height;
    const float right = iconBox.maxX() + margin;
    pBacking = engine::Sprite::createWithSpriteFrameName(kBacking);
    const engine::Size picture = pBacking->getContentSize();
    pBacking->setAnchorPoint({0, 0.5f});
    pBacking->setPosition(left, pIcon->getPositionY());
    if (picture.width > 0 && picture.height > 0) {
        pBacking->setScaleX((right - left) / picture.width);
        pBacking->setScaleY((iconBox.size.height + 2 * margin) / picture.height);
    }
    addChild(pBacking, -1);
    return true;
}

void Counter::increaseScore() {
    ++nScore;
    pIcon->stopAllActions();
    counterAction();
    showScore();
}

void Counter::decreaseScore() {
    // The no-hurt assist: a hurt or a miss costs nothing.
    if (nScore == 0 || PlayerOptions::current().bNoHurt) return;
    --nScore;
    pIcon->stopAllActions();
    counterAction();
    showScore();
}

void Counter::counterAction() {
    const IconRow& icon = iconRow();
    char frame[Common::kMaxNameLength + sizeof ".png"];
    std::snprintf(frame, sizeof frame, "%s.png", icon.pRest);
    pIcon->setSpriteFrame(std::string_view(frame));
    pIcon->runAction(engine::Animate::create(
        Common::newAnimation(icon.pFlash, kFlashFrames, kFlashDelay, true)));
}

void Counter::showScore() {
    pLabel->setString(scoreText(nScore, nTarget));
    // The text goes on counting (the smash at the clear adds kills, and a replay checks every
    // label): the colour is what tells the target is reached.
    pLabel->setColor(nScore >= nTarget ? kReachedColour : kCountingColour);
}

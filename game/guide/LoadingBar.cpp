// The loading bar: a dark track with a gold fill growing from its left end.
#include "game/guide/LoadingBar.h"

#include <algorithm>

#include "engine/scene/Layer.h"
#include "engine/text/Label.h"
#include "game/app/Globals.h"

namespace {
// Builds the bar from two plain rectangles and a word, and keeps its state in those nodes alone.
// addTo() names the track and the fill; setFraction() and fractionOf() find them again by those
// names and reckon from the track's own size, so the three must agree on the names and on kInset.
constexpr const char* kTrackName = "track";
constexpr const char* kFillName = "fill";
constexpr engine::Color4B kTrack{40, 44, 70, 255};
constexpr engine::Color4B kFill{235, 190, 60, 255};
// The fill sits this share of the bar's height inside the track.
constexpr float kInset = 0.2f;
constexpr const char* kWord = "Loading";
constexpr const char* kFont = "Bubblegum.ttf";
constexpr float kWordSize = 40;  // at the design height
constexpr engine::Color3B kWordColour{40, 44, 70};

struct Extent {
    float width, height, inset;
};
// On a screen of 960 by 640 this gives a bar 480 wide and 22.4 high with an inset of 4.48.
Extent extent() {
    const float height = LoadingBar::kHeight * winSize.height;
    return {LoadingBar::kWidth * winSize.width, height, kInset * height};
}
}  // namespace

Decoration* LoadingBar::addTo(engine::Node* parent) {
    Decoration* pBar = Decoration::addTo(parent, kZOrder);
    pBar->setName(kName);
    const Extent e = extent();
    // The position is the bar's lower left corner: 0.25 of the width leaves equal room at both
    // sides, and half the height is taken off because kY is the centre.
    pBar->setPosition((1 - kWidth) / 2 * winSize.width, kY * winSize.height - e.height / 2);
    engine::LayerColor* pTrack = engine::LayerColor::create(kTrack, e.width, e.height);
    pTrack->setName(kTrackName);
    pBar->addChild(pTrack);
    engine::LayerColor* pFill = engine::LayerColor::create(kFill, 0, e.height - 2 * e.inset);
    pFill->setName(kFillName);
    pFill->setPosition(e.inset, e.inset);
    pBar->addChild(pFill);
    engine::Label* pWord = engine::Label::createWithTTF(kWord, kFont, kWordSize * fScaleY, {},
                                                        engine::TextHAlignment::Center,
                                                        engine::TextVAlignment::Center);
    pWord->setAnchorPoint({0.5f, 0});
    pWord->setColor(kWordColour);
    // The word stands on its bottom edge, one bar's height above the top of the track.
    pWord->setPosition(e.width / 2, 2 * e.height);
    pBar->addChild(pWord);
    return pBar;
}

void LoadingBar::setFraction(Decoration* pBar, float fFraction) {
    engine::Node* pTrack = pBar ? pBar->getChildByName(kTrackName) : nullptr;
    engine::Node* pFill = pBar ? pBar->getChildByName(kFillName) : nullptr;
    // A null bar, or a decoration without these children, is left alone.
    if (!pTrack || !pFill) return;
    const engine::Size track = pTrack->getContentSize();
    // The inset comes off both ends: a track 480 wide and 22.4 high leaves 471.04, so a fraction
    // of 0.5 makes the fill 235.52 wide.
    const float inset = kInset * track.height;
    pFill->setContentSize(
        {std::clamp(fFraction, 0.0f, 1.0f) * (track.width - 2 * inset), track.height - 2 * inset});
}

float LoadingBar::fractionOf(const Decoration* pBar) {
    const engine::Node* pTrack = pBar ? pBar->getChildByName(kTrackName) : nullptr;
    const engine::Node* pFill = pBar ? pBar->getChildByName(kFillName) : nullptr;
    if (!pTrack || !pFill) return 0;
    const engine::Size track = pTrack->getContentSize();
    const float room = track.width - 2 * kInset * track.height;
    // A track too narrow for its insets counts as empty, which also avoids dividing by zero.
    return room > 0 ? pFill->getContentSize().width / room : 0;
}

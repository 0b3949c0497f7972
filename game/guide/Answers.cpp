// Banners and notes: the game's font, a shadow to read it over any world, a short pop.
#include "game/guide/Answers.h"

#include <algorithm>
#include <iterator>

#include "engine/actions/Actions.h"
#include "game/app/Globals.h"

namespace {

constexpr const char* kFont = "Bubblegum.ttf";
constexpr float kBannerSize = 110;
constexpr float kNoteSize = 34;
constexpr float kNoteMargin = 16;
constexpr engine::Color3B kBannerColour{255, 236, 110};
constexpr engine::Color3B kNoteColour{255, 255, 255};
constexpr engine::Color3B kShadowColour{40, 24, 60};
// The shadow's offset, in points of the design screen.
constexpr float kShadowOffset = 4;
// Where a banner stands, in shares of the screen: above the hero's head.
constexpr float kBannerX = 0.5f, kBannerY = 0.62f;
constexpr float kPopSeconds = 0.25f;
constexpr float kNoteSeconds = 2.5f, kNoteFadeSeconds = 0.4f;

// The worlds as a player calls them, 1..5.
constexpr const char* kWorldNames[] = {"forest", "ice world", "cloud world", "dark sun", "sea"};

}  // namespace

// Makes the same label twice, the shadow first so that the coloured one lies over it, and returns
// the coloured one for callers that measure the text.
engine::Label* Answers::addShadowedLabel(engine::Node* parent, const std::string& text,
                                         float fFontSize, engine::Color3B colour) {
    auto make = [&](engine::Color3B tint, float fOffset) {
        engine::Label* pLabel =
            engine::Label::createWithTTF(text, kFont, fFontSize, {}, engine::TextHAlignment::Center,
                                         engine::TextVAlignment::Center);
        pLabel->setAnchorPoint({0.5f, 0.5f});
        pLabel->setColor(tint);
        // The y axis points up, so an offset of 4 puts the shadow at (4, -4), to the right and
        // below.
        pLabel->setPosition(fOffset, -fOffset);
        parent->addChild(pLabel);
        return pLabel;
    };
    make(kShadowColour, kShadowOffset);
    return make(colour, 0);
}

// Looks at direct children only and stops at the first label. That is the shadow, which carries
// the same text.
std::string Answers::textOf(const engine::Node* pDecoration) {
    if (!pDecoration) return "";
    for (const engine::Node* pChild : pDecoration->getChildren())
        if (const auto* pLabel = dynamic_cast<const engine::Label*>(pChild))
            return pLabel->getString();
    return "";
}

// Earlier banners are left alone, unlike notes, so a second call on the same stage adds another
// with the same name.
Decoration* Answers::showBanner(engine::Node* stage, const std::string& text) {
    Decoration* pBanner = Decoration::addTo(stage, kZOrder);
    pBanner->setName(kBannerName);
    addShadowedLabel(pBanner, text, kBannerSize, kBannerColour);
    pBanner->setPosition(kBannerX * winSize.width, kBannerY * winSize.height);
    pBanner->setScale(0.3f * fScaleY);
    // Grows from 0.3 to 1.15 of full size in 0.25 seconds, then settles to full size in another
    // 0.125.
    pBanner->runAction(
        engine::Sequence::create(engine::ScaleTo::create(kPopSeconds, 1.15f * fScaleY),
                                 engine::ScaleTo::create(kPopSeconds / 2, fScaleY)));
    return pBanner;
}

Decoration* Answers::showNote(engine::Node* parent, const std::string& text, engine::Vec2 at) {
    // A faded note is only hidden and remains a child, so old ones are cleared here, before the
    // new note takes the same name.
    while (engine::Node* pOld = parent->getChildByName(kNoteName))
        pOld->removeFromParent();
    Decoration* pNote = Decoration::addTo(parent, kZOrder);
    pNote->setName(kNoteName);
    const engine::Label* pLabel = addShadowedLabel(pNote, text, kNoteSize, kNoteColour);
    pNote->setScale(fScaleY);
    // Kept whole on the screen, however near its edge the note is asked for.
    const float fHalf = pLabel->getContentSize().width * fScaleY / 2 + kNoteMargin * fScaleY;
    // Never below fHalf, so the bounds given to clamp stay in order. On a screen 1000 wide at
    // scale 1, text 268 wide gives fHalf 150, and a note asked for at 950 stands at 850. Text too
    // wide for the screen keeps its left margin and runs over on the right.
    const float fMaxX = std::max(fHalf, winSize.width - fHalf);
    pNote->setPosition(std::clamp(at.x, std::min(fHalf, fMaxX), fMaxX), at.y);
    pNote->runAction(engine::Sequence::create(engine::DelayTime::create(kNoteSeconds),
                                              engine::FadeOut::create(kNoteFadeSeconds),
                                              engine::Hide::create()));
    return pNote;
}

std::string Answers::lockedWorldText(int nWorld) {
    // World 1 has no boss before it to beat, so it gets no text.
    if (nWorld < 2 || nWorld > static_cast<int>(std::size(kWorldNames))) return "";
    // World n is at index n - 1 and the one before it at n - 2: for 3, "Beat the ice world boss to
    // open the cloud world!"
    return std::string("Beat the ") + kWorldNames[nWorld - 2] + " boss to open the " +
           kWorldNames[nWorld - 1] + "!";
}

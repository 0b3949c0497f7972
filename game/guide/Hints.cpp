// The hint table, the hand and the key cap, and the record of what has been done.
#include "game/guide/Hints.h"

#include <array>
#include <iterator>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "game/app/Globals.h"
#include "game/guide/Answers.h"
#include "game/guide/Decoration.h"
#include "game/guide/PlayerOptions.h"

namespace {

using Hint = Hints::Hint;
using Input = Hints::Input;
using Control = Hints::Control;
using Motion = Hints::Motion;

// One hint: its store key, how the hand moves, the words for a touch screen (a mouse plays as
// one) and, where the control has a key or button of its own, the words with "%s" for its name.
struct HintRow {
    const char* pKey;
    Motion motion;
    const char* pTouch;
    Control control;       // Control::Count: no key of its own, the touch words serve
    const char* pWithKey;  // "%s" is the key or button; to tilt, the left one, then the right
};

constexpr HintRow kHints[] = {
    {"jump", Motion::SwipeUp, "Swipe up to jump", Control::Jump, "Press %s to jump"},
    {"punch", Motion::Tap, "Tap to punch", Control::Punch, "Press %s to punch"},
    {"combo", Motion::DoubleTap, "Tap twice, quick, for a combo", Control::Punch,
     "Press %s twice, quick, for a combo"},
    {"grum", Motion::Tap, "Grum is ready: tap him!", Control::Count, nullptr},
    {"forestBoss", Motion::DragUpDown, "Fling the logs away, then tap the dragon", Control::Count,
     nullptr},
    {"iceBoss", Motion::DragUpDown, "Drag up and down: your shield sends rocks back",
     Control::Count, nullptr},
    {"cloudAim", Motion::DragUpDown, "Drag up or down to aim the bow", Control::Count, nullptr},
    {"cloudFire", Motion::Tap, "Tap GO to shoot a web", Control::Count, nullptr},
    {"darkSunBoss", Motion::Tap, "Tap a button to throw a stone", Control::Count, nullptr},
    {"seaTilt", Motion::Tilt, "Tilt to steer the boat", Control::TiltLeft,
     "Hold %s or %s to steer"},
    {"seaAnchor", Motion::Tap, "Tap to throw the anchor", Control::Punch,
     "Press %s to throw the anchor"},
};
static_assert(std::size(kHints) == static_cast<size_t>(Hint::Count));

// A hand pointing up, and one pointing down for controls low on the screen.
constexpr const char* kHandUp = "\u261d";
constexpr const char* kHandDown = "\u261f";
constexpr const char* kFont = "Bubblegum.ttf";
constexpr float kHandSize = 120;
constexpr float kWordsSize = 34;
constexpr float kCapSize = 30;
// The words stand this far under the hand, in points of the design screen.
// The words stand this far beyond the hand, on the side away from its fingertip.
constexpr float kWordsBeyond = 60;
constexpr float kSwipe = 90, kDrag = 60;
// From the hand's middle up to its fingertip.
constexpr float kFingertip = 40;
// Below this share of the screen's height a hint's words stand over its hand.
constexpr float kLowControl = 0.3f;
constexpr float kBeat = 0.45f;

struct HostState {
    bool bAllowed = false;
    Input input = Input::Touch;
    std::array<std::array<std::string, static_cast<size_t>(Control::Count)>, 3> names;
};
HostState gHost;

const HintRow& row(Hint hint) {
    return kHints[static_cast<size_t>(hint)];
}

std::string nameOf(Input input, Control control) {
    if (control == Control::Count) return "";
    return gHost.names[static_cast<size_t>(input)][static_cast<size_t>(control)];
}

std::string hintName(Hint hint) {
    return std::string("hint ") + row(hint).pKey;
}

// The hand's motion over the control, forever until the hint goes.
engine::Action* handMotion(Motion motion, float s) {
    using namespace engine;
    switch (motion) {
        case Motion::SwipeUp:
            return RepeatForever::create(
                Sequence::create(FadeIn::create(0.1f), MoveBy::create(2 * kBeat, {0, kSwipe * s}),
                                 FadeOut::create(0.15f), MoveBy::create(0, {0, -kSwipe * s}),
                                 DelayTime::create(kBeat)));
        case Motion::DragUpDown:
            return RepeatForever::create(
                Sequence::create(MoveBy::create(2 * kBeat, {0, kDrag * s}),
                                 MoveBy::create(4 * kBeat, {0, -2 * kDrag * s}),
                                 MoveBy::create(2 * kBeat, {0, kDrag * s})));
        case Motion::Tilt:
            return RepeatForever::create(Sequence::create(RotateTo::create(2 * kBeat, -20),
                                                          RotateTo::create(2 * kBeat, 20)));
        case Motion::DoubleTap:
            return RepeatForever::create(
                Sequence::create(ScaleTo::create(kBeat / 3, 0.8f), ScaleTo::create(kBeat / 3, 1),
                                 ScaleTo::create(kBeat / 3, 0.8f), ScaleTo::create(kBeat / 3, 1),
                                 DelayTime::create(2 * kBeat)));
        case Motion::Tap:
        default:
            return RepeatForever::create(Sequence::create(ScaleTo::create(kBeat / 2, 0.8f),
                                                          ScaleTo::create(kBeat / 2, 1),
                                                          DelayTime::create(kBeat)));
    }
}

// A key cap or a pad button: the name on a dark plate.
engine::Node* capFor(const std::string& name, float s) {
    engine::Node* pCap = engine::Node::create();
    pCap->setCascadeOpacityEnabled(true);
    engine::Label* pName = engine::Label::createWithTTF(
        name, kFont, kCapSize, {}, engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    pName->setAnchorPoint({0.5f, 0.5f});
    const engine::Size text = pName->getContentSize();
    const float w = std::max(text.width + 28, 64.0f), h = text.height + 22;
    engine::LayerColor* pEdge = engine::LayerColor::create({250, 250, 250, 255}, w + 8, h + 8);
    pEdge->setPosition(-(w + 8) / 2, -(h + 8) / 2);
    engine::LayerColor* pPlate = engine::LayerColor::create({48, 40, 72, 255}, w, h);
    pPlate->setPosition(-w / 2, -h / 2);
    pCap->addChild(pEdge);
    pCap->addChild(pPlate);
    pCap->addChild(pName);
    pCap->setScale(s);
    return pCap;
}

}  // namespace

void Hints::setAllowed(bool bAllowed) {
    gHost.bAllowed = bAllowed;
}

bool Hints::isAllowed() {
    return gHost.bAllowed;
}

void Hints::setInput(Input input) {
    gHost.input = input;
}

Hints::Input Hints::input() {
    return gHost.input;
}

void Hints::setControlName(Input input, Control control, const std::string& name) {
    if (control == Control::Count) return;
    gHost.names[static_cast<size_t>(input)][static_cast<size_t>(control)] = name;
}

void Hints::resetHost() {
    gHost = HostState{};
}

const char* Hints::storeKey(Hint hint) {
    static std::array<std::string, static_cast<size_t>(Hint::Count)> keys;
    std::string& k = keys[static_cast<size_t>(hint)];
    if (k.empty()) k = std::string(PlayerOptions::kHintPrefix) + row(hint).pKey;
    return k.c_str();
}

bool Hints::isDone(Hint hint) {
    return engine::KeyValueStore::instance().getBool(storeKey(hint), false);
}

bool Hints::wanted(Hint hint) {
    return hint != Hint::Count && gHost.bAllowed && PlayerOptions::current().bHints &&
           !isDone(hint);
}

std::string Hints::text(Hint hint, Input input) {
    const HintRow& r = row(hint);
    if (input == Input::Touch || !r.pWithKey) return r.pTouch;
    const std::string first = nameOf(input, r.control);
    if (first.empty()) return r.pTouch;
    char words[160];
    if (r.control == Control::TiltLeft) {
        const std::string second = nameOf(input, Control::TiltRight);
        if (second.empty()) return r.pTouch;
        std::snprintf(words, sizeof words, r.pWithKey, first.c_str(), second.c_str());
    } else {
        std::snprintf(words, sizeof words, r.pWithKey, first.c_str());
    }
    return words;
}

Decoration* Hints::showing(const engine::Node* stage, Hint hint) {
    if (!stage) return nullptr;
    return dynamic_cast<Decoration*>(stage->getChildByName(hintName(hint)));
}

Decoration* Hints::show(engine::Node* stage, Hint hint, engine::Vec2 at) {
    if (!stage || !wanted(hint) || showing(stage, hint)) return nullptr;
    const float s = fScaleY;
    const Input in = gHost.input;
    const HintRow& r = row(hint);
    Decoration* pHint = Decoration::addTo(stage, kZOrder);
    pHint->setName(hintName(hint));
    pHint->setPosition(at);
    const bool bDown = at.y < kLowControl * winSize.height;

    // The hand over a touch control; a key cap (or two, to tilt) where a key does it.
    const std::string key = in == Input::Touch ? "" : nameOf(in, r.control);
    const bool bKey = !key.empty() && r.pWithKey && text(hint, in) != r.pTouch;
    engine::Node* pHand = nullptr;
    if (bKey && r.control == Control::TiltLeft) {
        pHand = engine::Node::create();
        pHand->setCascadeOpacityEnabled(true);
        engine::Node* pLeft = capFor(nameOf(in, Control::TiltLeft), s);
        engine::Node* pRight = capFor(nameOf(in, Control::TiltRight), s);
        pLeft->setPositionX(-70 * s);
        pRight->setPositionX(70 * s);
        pHand->addChild(pLeft);
        pHand->addChild(pRight);
    } else if (bKey) {
        pHand = capFor(key, s);
    } else {
        pHand = Decoration::create();
        Answers::addShadowedLabel(pHand, bDown ? kHandDown : kHandUp, kHandSize, {255, 255, 255});
        pHand->setScale(s);
        // The fingertip, not the hand's middle, is on the point.
        pHand->setPositionY((bDown ? kFingertip : -kFingertip) * s);
    }
    pHint->addChild(pHand);
    // A key is pressed, not swiped.
    pHand->runAction(handMotion(bKey && r.motion != Motion::DoubleTap ? Motion::Tap : r.motion, s));

    Decoration* pWords = Decoration::addTo(pHint, 1);
    const engine::Label* pText =
        Answers::addShadowedLabel(pWords, text(hint, in), kWordsSize, {255, 255, 255});
    pWords->setScale(s);
    // Under the hand, or over it for a control low on the screen; pulled in from the edges.
    const float fBeyond = (2 * kFingertip + kWordsBeyond) * s;
    pWords->setPositionY(bDown ? fBeyond : -fBeyond);
    const float fHalf = pText->getContentSize().width * s / 2 + 12 * s;
    const float fLeft = fHalf - at.x, fRight = winSize.width - fHalf - at.x;
    pWords->setPositionX(fLeft > 0 ? fLeft : (fRight < 0 ? fRight : 0));
    return pHint;
}

Decoration* Hints::showOver(engine::Node* stage, Hint hint, const engine::Node* button) {
    if (!stage || !button || !button->getParent()) return nullptr;
    const engine::Vec2 centre =
        stage->convertToNodeSpace(button->getParent()->convertToWorldSpace(button->getPosition()));
    return show(stage, hint, centre);
}

void Hints::done(Hint hint) {
    if (hint == Hint::Count || !gHost.bAllowed) return;
    if (!isDone(hint)) engine::KeyValueStore::instance().setBool(storeKey(hint), true);
    const engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return;
    for (engine::Node* pStage : scene->getChildren())
        if (Decoration* pHint = showing(pStage, hint)) pHint->removeFromParent();
}

void Hints::resetDone() {
    for (size_t i = 0; i < static_cast<size_t>(Hint::Count); ++i) {
        const char* pKey = storeKey(static_cast<Hint>(i));
        if (engine::KeyValueStore::instance().getBool(pKey, false))
            engine::KeyValueStore::instance().setBool(pKey, false);
    }
}

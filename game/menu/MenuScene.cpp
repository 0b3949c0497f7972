// The world map: building the map, the progress display and its unlock animation, world and boss
// selection, and the sound switch.
#include "game/menu/MenuScene.h"
#include "game/app/Random.h"

#include <algorithm>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemToggle.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/app/Sound.h"
#include "game/flow/KeyHighlight.h"
#include "game/flow/LoadScene.h"
#include "game/flow/RoutingCode.h"
#include "game/guide/Answers.h"
#include "game/guide/OptionsScreen.h"

using engine::AudioEngine;
using engine::CallFunc;
using engine::DelayTime;
using engine::FadeIn;
using engine::KeyValueStore;
using engine::MenuItem;
using engine::MenuItemSprite;
using engine::MoveBy;
using engine::MoveTo;
using engine::Node;
using engine::RepeatForever;
using engine::ScaleTo;
using engine::Sequence;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr const char* kMenuMusic = "snd/Rvx_menu_looped.mp3";
constexpr const char* kClickSound = "snd/click.mp3";
constexpr const char* kMissSound = "snd/missclick.mp3";
// The options button: top left, over the map and the boss window.
const Vec2 kOptionsAt{0.06f, 0.9f};
constexpr int kOptionsZ = 11;
// A locked world's note stands this far above the place of its icon.
constexpr float kNoteAbove = 40;
constexpr const char* kWindowSound = "snd/window_open.mp3";
constexpr const char* kStarsSound = "snd/dragon_stage_button.mp3";
constexpr const char* kIconPopSound = "snd/new_stage_popup.mp3";
constexpr const char* kLinePopSound = "snd/stage_line_appear.mp3";

constexpr const char* kCurLevelKey = "curLevel";
constexpr const char* kStarsShownKey = "starAnimState";

// nPrevStage for every way out of the map: the map's own group stays loaded.
constexpr int kNothingToRelease = 100;

// The map picture as the map was drawn for the design screen. The chain, the pawn and the girl
// stand at fractions of the picture's size, so a picture that cannot be shown stands in at
// this size: its box takes the map's place and the worlds keep theirs.
constexpr engine::Size kMapPictureSize{2048, 768};

// The path chain, children of the map picture in this order; positions are fractions of the
// map's unscaled size. A piece with a world is that world's icon, the others are dashes.
struct PathPiece {
    const char* frame;
    float fx, fy;
    float rotation;
    int world;  // 0 for a dash
};
constexpr PathPiece kPath[MenuScene::kPathLength] = {
    {"red_dash.png", 0.32f, 0.16f, -50, 0}, {"forest01.png", 0.39f, 0.24f, 0, 1},
    {"red_dash.png", 0.47f, 0.20f, 0, 0},   {"red_dash.png", 0.52f, 0.15f, -10, 0},
    {"ice01.png", 0.60f, 0.19f, 0, 2},      {"red_dash.png", 0.53f, 0.31f, 30, 0},
    {"red_dash.png", 0.48f, 0.40f, 5, 0},   {"red_dash.png", 0.42f, 0.46f, -10, 0},
    {"cloud01.png", 0.33f, 0.57f, 0, 3},    {"red_dash.png", 0.42f, 0.57f, -35, 0},
    {"darksun01.png", 0.50f, 0.64f, 0, 4},  {"red_dash.png", 0.55f, 0.51f, 0, 0},
    {"sea01.png", 0.62f, 0.51f, 0, 5},      {"red_dash.png", 0.67f, 0.42f, 0, 0},
};

// Each icon's idle animation, in world order.
struct IconAnimation {
    const char* frames;
    int count;
};
constexpr IconAnimation kIconAnimations[MenuScene::kWorldCount] = {
    {"forest%02d.png", 17},  {"ice%02d.png", 14}, {"cloud%02d.png", 18},
    {"darksun%02d.png", 12}, {"sea%02d.png", 25},
};
constexpr float kIconFrameDelay = 0.05f;
// The idle animation and the bobbing each wait 4, 5 or 6 s, drawn once per icon.
constexpr int kIdleWaitMin = 4;
constexpr int kIdleWaitChoices = 3;
constexpr float kBobHeight = 15;
constexpr float kBobStep = 0.5f;

// How much of the chain world n (1..6) owns: the unlock animation of world n reveals
// firstNew..lastShown, and the map shows the chain up to lastShown.
struct Progress {
    int firstNew, lastShown;
};
constexpr Progress kProgress[MenuScene::kAllWorldsBeaten] = {
    {0, 1}, {2, 4}, {5, 8}, {9, 10}, {11, 12}, {13, 13},
};

// The unlock animation: pieces pop in one after another from 1 s on.
constexpr float kPopStart = 1.0f;
constexpr float kPopInterval = 0.3f;
constexpr float kPopFade = 0.1f;
constexpr float kIconPopStartScale = 0.5f;
struct ScaleStep {
    float scale, seconds;
};
constexpr ScaleStep kIconPop[] = {{1.2f, 0.1f}, {0.8f, 0.1f}, {1.1f, 0.07f}, {1.0f, 0.07f}};
// With every world open, the last dash appears and the pawn walks to the castle.
constexpr float kLastDashDelay = 1.0f;
constexpr float kFinalWalkDelay = 1.2f;
constexpr float kFinalWalkSeconds = 1.0f;
constexpr Vec2 kCastle{0.75f, 0.37f};
// Points (times fScaleN) between the pawn and the buttons at the right edge.
constexpr float kPawnButtonGap = 10;

constexpr Vec2 kPawnStart{0.2f, 0.17f};
// The pawn stands below an icon by this share of the icon's height.
constexpr float kPawnBelowIcon = 0.3f;
constexpr float kWalkSeconds = 1.0f;
constexpr Vec2 kGirlPlace{0.77f, 0.82f};
constexpr int kGirlFrames = 83;
constexpr float kGirlFrameDelay = 0.04f;

// An icon takes touches in this box around its position, in points of the 1363x768 screen.
constexpr float kHitLeft = 70, kHitBelow = 70, kHitWidth = 150, kHitHeight = 140;

// The dragon button sits this many of its heights above the sound switch.
constexpr float kDragonAboveSwitch = 1.3f;
constexpr float kStarsDelay = 0.7f;
constexpr float kStarsFrameDelay = 0.06f;
constexpr int kStarsFrames = 25;

// The boss window's buttons, tags 1..5: x is the window's middle plus xWidths times the width
// of button widthOf (0-based), y a fraction of the window height.
struct BossButton {
    const char* frame;
    float xWidths;
    int widthOf;
    float fy;
};
constexpr BossButton kBossButtons[MenuScene::kWorldCount] = {
    {"forest.png", -0.6f, 0, 0.65f}, {"ice.png", 0.6f, 1, 0.65f}, {"cloud.png", -1.2f, 2, 0.35f},
    {"dark-sun.png", 0, 3, 0.35f},   {"sea.png", 1.2f, 2, 0.35f},
};
constexpr engine::Color3B kPressedGrey{128, 128, 128};
constexpr float kShadeFade = 0.1f;
constexpr float kBossButtonDelay = 0.3f;
constexpr float kBossButtonFade = 0.1f;
constexpr float kBossButtonPop[] = {1.2f, 0.9f, 1.1f, 1.0f};
constexpr float kBossButtonPopStep = 0.1f;

// The boss window's buttons a keys player moves to from each (tags 1..5, index tag - 1): Left
// and Right go through them in order, Up and Down to the other row.
struct BossNeighbours {
    int left, right, up, down;
};
constexpr BossNeighbours kBossNeighbours[MenuScene::kWorldCount] = {
    {1, 2, 1, 4}, {1, 3, 2, 5}, {2, 4, 1, 3}, {3, 5, 1, 4}, {4, 5, 2, 5},
};
constexpr int kHighlightZ = 20;

void playEffectIfSoundOn(const char* path) {
    sound::play(path);
}

void hidePiece(Sprite* piece) {
    piece->setVisible(false);
    piece->setOpacity(0);
}

}  // namespace

engine::Scene* MenuScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (MenuScene* layer = engine::makeAutoreleased<MenuScene>()) scene->addChild(layer);
    return scene;
}

int MenuScene::storedLevel() {
    const int level = KeyValueStore::instance().getInteger(kCurLevelKey, 1);
    if (level >= 1 && level <= kAllWorldsBeaten) return level;
    engine::log("stored curLevel %d is outside 1..%d; the map shows world 1", level,
                kAllWorldsBeaten);
    return 1;
}

bool MenuScene::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    srand48(static_cast<long>(engine::Clock::timeSeconds()));
    if (bSoundStatus) AudioEngine::instance().playMusic(kMenuMusic, true);

    bBossWindowOpen = false;
    nStageNum = storedLevel();

    Sprite* sky = Common::newSprite_Y("sky", 0.5f, 0.5f, this, 0, false, 1);
    // The map picture is wider than any window; from 1363x768 on it fills the height and the
    // window shows its middle, from the pawn's start to the girl. A narrower window (4:3) would
    // cut both off, so there the map is scaled to show that same middle across the width, with
    // the sky above and below.
    pMapSprite = Common::newSprite("house_tower_written", 0.5f, 0.5f, this, 2, false, 1);
    if (pMapSprite->isShowingMissingBox()) pMapSprite->setContentSize(kMapPictureSize);
    const Vec2 dragonAt = buildButtons();
    if (nStageNum == kAllWorldsBeaten && !KeyValueStore::instance().getBool(kStarsShownKey, false))
        buildStars(dragonAt);
    buildGirl(sky);
    buildPath();
    buildPawn();
    showProgress();
    buildBossWindow();
    // The newest open world first.
    nKeyWorld = std::clamp(nStageNum, 1, kWorldCount);
    pKeyHighlight = KeyHighlight::create([this]() -> Node* {
        if (bBossWindowOpen) return pBossButtons[nKeyBoss - 1];
        return vecWorldIcons.size() >= static_cast<size_t>(nKeyWorld)
                   ? vecWorldIcons[nKeyWorld - 1].get()
                   : nullptr;
    });
    addChild(pKeyHighlight, kHighlightZ);
    OptionsScreen::addOpener(this, {kOptionsAt.x * winSize.width, kOptionsAt.y * winSize.height},
                             kOptionsZ);
    return true;
}

Vec2 MenuScene::buildButtons() {
    auto* soundOn = engine::MenuItemImage::create("sound on.png", "sound off.png", nullptr);
    auto* soundOff = engine::MenuItemImage::create("sound off.png", "sound on.png", nullptr);
    auto* soundSwitch = engine::MenuItemToggle::createWithCallback(
        [this](Node* sender) { onSound(sender); }, soundOn, soundOff);
    // The buttons keep their size beside the map: scaled by the height, or like the map by the
    // width of a window narrower than 1363x768, where they would otherwise cover the castle.
    soundSwitch->setScale(fScaleN);
    soundSwitch->setSelectedIndex(bSoundStatus ? 0 : 1);
    const engine::Size switchSize = soundSwitch->getBoundingBox().size;
    soundSwitch->setPosition(winSize.width - switchSize.width, switchSize.height);
    pSoundSwitch = soundSwitch;

    auto* dragon =
        MenuItemSprite::create(Sprite::createWithSpriteFrameName("button-dragon-on.png"),
                               Sprite::createWithSpriteFrameName("button-dragon-click-on.png"),
                               Sprite::createWithSpriteFrameName("button-dragon-off.png"),
                               [this](Node* sender) { onDragon(sender); });
    dragon->setScale(fScaleN);
    dragon->setPosition(
        soundSwitch->getPositionX(),
        soundSwitch->getPositionY() + kDragonAboveSwitch * dragon->getBoundingBox().size.height);
    dragon->setEnabled(nStageNum == kAllWorldsBeaten);
    pDragonButton = dragon;

    engine::Menu* buttons = engine::Menu::create(soundSwitch, dragon);
    buttons->setPosition(0, 0);
    addChild(buttons, 10);
    return dragon->getPosition();
}

void MenuScene::buildStars(Vec2 at) {
    playEffectIfSoundOn(kStarsSound);
    // Stored before they play: the stars are a one-time greeting, even if the map is left early.
    KeyValueStore::instance().setBool(kStarsShownKey, true);
    Sprite* stars = Common::newSpriteFromPlist("stars01", 0, 0, this, 10, false, 1);
    stars->setPosition(at);
    stars->runAction(Sequence::create(DelayTime::create(kStarsDelay),
                                      engine::Animate::create(Common::newAnimation(
                                          "stars%02d.png", kStarsFrames, kStarsFrameDelay, false)),
                                      engine::FadeOut::create(0)));
}

void MenuScene::buildGirl(Sprite* sky) {
    Sprite* girl = Sprite::createWithSpriteFrameName("girl01.png");
    const engine::Size map = pMapSprite->getContentSize();
    // She stands on the sky where the map picture is open, at the map's place and scale: the
    // two pictures line up except where the map is scaled down for a narrow window.
    const Vec2 onMap{kGirlPlace.x * map.width, kGirlPlace.y * map.height};
    girl->setPosition(sky->convertToNodeSpace(pMapSprite->convertToWorldSpace(onMap)));
    girl->setScale(pMapSprite->getScale() / sky->getScale());
    sky->addChild(girl);
    girl->runAction(RepeatForever::create(engine::Animate::create(
        Common::newAnimation("girl%02d.png", kGirlFrames, kGirlFrameDelay, false))));
    // She waits at the tower only while a world is still to be beaten.
    girl->setVisible(nStageNum != kAllWorldsBeaten);
}

void MenuScene::buildPath() {
    const engine::Size map = pMapSprite->getContentSize();
    for (int i = 0; i < kPathLength; ++i) {
        const PathPiece& piece = kPath[i];
        Sprite* sprite = Sprite::createWithSpriteFrameName(piece.frame);
        sprite->setPosition(piece.fx * map.width, piece.fy * map.height);
        if (piece.world == 0) sprite->setRotation(piece.rotation);
        pMapSprite->addChild(sprite);
        pPathSprites[i] = sprite;
        if (piece.world == 0) continue;

        vecWorldIcons.emplace_back(sprite);
        const IconAnimation& idle = kIconAnimations[piece.world - 1];
        const float idleWait = static_cast<float>(kIdleWaitMin + randomBelow(kIdleWaitChoices));
        const float bobWait = static_cast<float>(kIdleWaitMin + randomBelow(kIdleWaitChoices));
        sprite->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(idleWait), engine::Animate::create(Common::newAnimation(
                                             idle.frames, idle.count, kIconFrameDelay, true)))));
        sprite->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(bobWait), MoveBy::create(kBobStep, {0, kBobHeight}),
                             MoveBy::create(kBobStep, {0, -2 * kBobHeight}),
                             MoveBy::create(kBobStep, {0, kBobHeight}))));
    }
}

void MenuScene::buildPawn() {
    pPawn = Sprite::createWithSpriteFrameName("pawn.png");
    const engine::Size map = pMapSprite->getContentSize();
    if (nStageNum == 1)
        pPawn->setPosition(kPawnStart.x * map.width, kPawnStart.y * map.height);
    else
        pPawn->setPosition(pawnPlaceBelow(nStageNum - 1));
    pMapSprite->addChild(pPawn, 10);
}

Vec2 MenuScene::castlePlace() const {
    const engine::Size map = pMapSprite->getContentSize();
    const Vec2 castle{kCastle.x * map.width, kCastle.y * map.height};
    // The buttons stand at the right edge over the map: where the castle lies under them (a
    // window as wide as 1363x768 or wider), the pawn stops left of them, in full view.
    const float fHalfWidth =
        0.5f * pPawn->getContentSize().width * pPawn->getScaleX() * pMapSprite->getScaleX();
    const Vec2 onScreen = pMapSprite->convertToWorldSpace(castle);
    const float fButtonsLeft = pDragonButton->getBoundingBox().minX() - kPawnButtonGap * fScaleN;
    if (onScreen.x + fHalfWidth <= fButtonsLeft) return castle;
    return pMapSprite->convertToNodeSpace({fButtonsLeft - fHalfWidth, onScreen.y});
}

Vec2 MenuScene::pawnPlaceBelow(int world) const {
    const Sprite* icon = vecWorldIcons[world - 1].get();
    const Vec2 at = icon->getPosition();
    return {at.x, at.y - kPawnBelowIcon * icon->getBoundingBox().size.height};
}

void MenuScene::showProgress() {
    const Progress& progress = kProgress[nStageNum - 1];
    if (!bShowLevelAnim) {
        for (int i = progress.lastShown + 1; i < kPathLength; ++i)
            hidePiece(pPathSprites[i]);
        if (nIconNum >= 1 && nIconNum <= kWorldCount)
            pPawn->setPosition(pawnPlaceBelow(nIconNum));
        else
            engine::log("nIconNum %d names no world; the pawn stays where it was placed", nIconNum);
        return;
    }
    bShowLevelAnim = false;
    for (int i = progress.firstNew; i < kPathLength; ++i)
        hidePiece(pPathSprites[i]);
    showUnlockAnimation(progress.firstNew, progress.lastShown);
}

void MenuScene::showUnlockAnimation(int first, int last) {
    if (nStageNum == kAllWorldsBeaten) {
        // The last dash leads to the castle, and the pawn walks there, in silence.
        Sprite* dash = pPathSprites[kPathLength - 1];
        dash->setVisible(true);
        dash->runAction(
            Sequence::create(DelayTime::create(kLastDashDelay), FadeIn::create(kPopFade)));
        pPawn->runAction(Sequence::create(DelayTime::create(kFinalWalkDelay),
                                          MoveTo::create(kFinalWalkSeconds, castlePlace())));
        return;
    }
    auto popSound = [this](Node* node) { playSound(node); };
    for (int i = first; i <= last; ++i) {
        Sprite* piece = pPathSprites[i];
        piece->setVisible(true);
        const double wait = kPopStart + kPopInterval * static_cast<double>(i - first);
        if (kPath[i].world == 0) {
            piece->runAction(Sequence::create(DelayTime::create(wait), CallFunc::create(popSound),
                                              FadeIn::create(kPopFade)));
            continue;
        }
        piece->setScale(kIconPopStartScale);
        std::vector<engine::FiniteTimeAction*> steps = {
            DelayTime::create(wait), CallFunc::create(popSound), FadeIn::create(kPopFade)};
        for (const ScaleStep& step : kIconPop)
            steps.push_back(ScaleTo::create(step.seconds, step.scale));
        piece->runAction(Sequence::create(steps));
    }
}

void MenuScene::buildBossWindow() {
    pBossLayer = engine::Layer::create();
    addChild(pBossLayer, 10);
    pBossLayer->setVisible(false);
    pBossShade = Common::newSprite_Y("black-pause", 0.5f, 0.5f, pBossLayer, 0, false, 1);
    pBossShade->setOpacity(0);

    std::vector<MenuItem*> items;
    for (int k = 0; k < kWorldCount; ++k) {
        Sprite* pressed = Sprite::createWithSpriteFrameName(kBossButtons[k].frame);
        pressed->setColor(kPressedGrey);
        auto* button =
            MenuItemSprite::create(Sprite::createWithSpriteFrameName(kBossButtons[k].frame),
                                   pressed, [this](Node* sender) { dragonLevelStart(sender); });
        button->setScale(fScaleY);
        button->setTag(k + 1);
        button->setOpacity(0);
        pBossButtons[k] = button;
        items.push_back(button);
    }
    for (int k = 0; k < kWorldCount; ++k) {
        const BossButton& place = kBossButtons[k];
        const float width = pBossButtons[place.widthOf]->getBoundingBox().size.width;
        pBossButtons[k]->setPosition(0.5f * winSize.width + place.xWidths * width,
                                     place.fy * winSize.height);
    }
    engine::Menu* menu = engine::Menu::create(items);
    menu->setPosition(0, 0);
    pBossLayer->addChild(menu, 1);
}

void MenuScene::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    const Vec2 p = convertToNodeSpace(touches.front()->getLocation());
    if (bBossWindowOpen) {
        closeBossWindow();
        return;
    }

    // The map is wider than the window and centred on it: shift the touch onto the map (which
    // fills the height unless the window is narrower than 1363x768).
    const engine::Rect mapBox = pMapSprite->getBoundingBox();
    engine::logDebug("width =========%f", mapBox.size.width);
    const Vec2 onMap{p.x + (mapBox.size.width - winSize.width) * 0.5f,
                     p.y + (mapBox.size.height - winSize.height) * 0.5f};
    const float s = pMapSprite->getScale();
    int nLockedWorld = 0;
    for (size_t i = 0; i < vecWorldIcons.size(); ++i) {
        Sprite* icon = vecWorldIcons[i].get();
        const Vec2 at = icon->getPosition();
        const engine::Rect box(at.x * s - kHitLeft * s, at.y * s - kHitBelow * s, kHitWidth * s,
                               kHitHeight * s);
        if (box.containsPoint(onMap) && !icon->isVisible() &&
            static_cast<int>(i) + 1 > storedLevel())
            nLockedWorld = static_cast<int>(i) + 1;
        // A hidden icon is a world not yet open; a busy pawn is already on its way somewhere.
        if (!box.containsPoint(onMap) || !icon->isVisible() ||
            pPawn->getNumberOfRunningActions() > 0)
            continue;

        playEffectIfSoundOn(kClickSound);
        const int world = static_cast<int>(i) + 1;
        auto start = CallFunc::create([this](Node* node) { levelStart(node); });
        if (world < storedLevel()) {
            nStageNum = world;
            pPawn->runAction(Sequence::create(start));
        } else {
            pPawn->runAction(
                Sequence::create(MoveTo::create(kWalkSeconds, pawnPlaceBelow(world)), start));
        }
        return;
    }
    playEffectIfSoundOn(kMissSound);
    // A world not open yet says what opens it, over the place it will stand.
    if (nLockedWorld) {
        const Vec2 at = convertToNodeSpace(
            pMapSprite->convertToWorldSpace(vecWorldIcons[nLockedWorld - 1]->getPosition()));
        Answers::showNote(this, Answers::lockedWorldText(nLockedWorld),
                          {at.x, std::clamp(at.y + kNoteAbove * fScaleY, 0.1f * winSize.height,
                                            0.9f * winSize.height)});
    }
}

KeyTarget MenuScene::keyTarget(KeyAction action) {
    pKeyHighlight->show();
    if (bBossWindowOpen) {
        const BossNeighbours& next = kBossNeighbours[nKeyBoss - 1];
        switch (action) {
            case KeyAction::Left:
                nKeyBoss = next.left;
                return KeyTarget::highlight();
            case KeyAction::Right:
                nKeyBoss = next.right;
                return KeyTarget::highlight();
            case KeyAction::Up:
                nKeyBoss = next.up;
                return KeyTarget::highlight();
            case KeyAction::Down:
                nKeyBoss = next.down;
                return KeyTarget::highlight();
            case KeyAction::Confirm:
            case KeyAction::Action:
                return KeyTarget::tapOn(pBossButtons[nKeyBoss - 1]);
            case KeyAction::Pause:
            case KeyAction::Boss:
                // Any touch beside the buttons closes the window.
                return KeyTarget::tap({0.5f * winSize.width, 0.95f * winSize.height});
            case KeyAction::Sound:
                return KeyTarget::tapOn(pSoundSwitch);
            default:
                return {};
        }
    }
    // The open worlds are those whose icons are up on the map.
    int open = 0;
    while (open < static_cast<int>(vecWorldIcons.size()) && vecWorldIcons[open]->isVisible())
        ++open;
    switch (action) {
        case KeyAction::Left:
        case KeyAction::Down:
        case KeyAction::Right:
        case KeyAction::Up: {
            const int step = action == KeyAction::Left || action == KeyAction::Down ? -1 : 1;
            nKeyWorld = std::clamp(nKeyWorld + step, 1, std::max(open, 1));
            return KeyTarget::highlight();
        }
        case KeyAction::Confirm:
        case KeyAction::Action:
            if (nKeyWorld > open) return {};
            return KeyTarget::tapOn(vecWorldIcons[nKeyWorld - 1].get());
        case KeyAction::Boss:
            return KeyTarget::tapOn(pDragonButton);
        case KeyAction::Sound:
            return KeyTarget::tapOn(pSoundSwitch);
        case KeyAction::Options:
            return OptionsScreen::openerTarget(this);
        default:
            return {};
    }
}

void MenuScene::closeBossWindow() {
    bBossWindowOpen = false;
    // A pop-in still running would bring the buttons back behind the closed window.
    pBossShade->stopAllActions();
    pBossShade->setOpacity(0);
    for (MenuItemSprite* button : pBossButtons) {
        button->stopAllActions();
        button->setScale(fScaleY);
        button->setOpacity(0);
    }
    pBossLayer->setVisible(false);
}

void MenuScene::levelStart(Node* /*node*/) {
    nPrevStage = kNothingToRelease;
    nNextStage = nStageNum;
    engine::Director::instance().replaceScene(LoadScene::createScene());
}

void MenuScene::dragonLevelStart(Node* sender) {
    playEffectIfSoundOn(kClickSound);
    const int world = sender->getTag();
    nPrevStage = kNothingToRelease;
    nNextStage = routing::bossCode(world);
    bDragonStage = true;
    nStageNum = world;
    engine::Director::instance().replaceScene(LoadScene::createScene());
}

void MenuScene::onDragon(Node* /*sender*/) {
    if (nStageNum != kAllWorldsBeaten || bBossWindowOpen) return;
    playEffectIfSoundOn(kWindowSound);
    pBossLayer->setVisible(true);
    bBossWindowOpen = true;
    pBossShade->runAction(FadeIn::create(kShadeFade));
    for (MenuItemSprite* button : pBossButtons) {
        std::vector<engine::FiniteTimeAction*> steps = {DelayTime::create(kBossButtonDelay),
                                                        FadeIn::create(kBossButtonFade)};
        for (float scale : kBossButtonPop)
            steps.push_back(ScaleTo::create(kBossButtonPopStep, scale * fScaleY));
        button->runAction(Sequence::create(steps));
    }
}

void MenuScene::onSound(Node* sender) {
    auto* soundSwitch = dynamic_cast<engine::MenuItemToggle*>(sender);
    if (!soundSwitch) return;
    if (soundSwitch->getSelectedIndex() == 0) {
        // The click says the sound is back, so it plays whatever the flag said before.
        AudioEngine::instance().playEffect(kClickSound);
        bSoundStatus = true;
        engine::logDebug("turn on");
        AudioEngine::instance().playMusic(kMenuMusic, true);
    } else {
        bSoundStatus = false;
        engine::logDebug("turn off");
        AudioEngine::instance().stopMusic();
    }
}

void MenuScene::playSound(Node* node) {
    if (!bSoundStatus) return;
    const bool isIcon = std::any_of(vecWorldIcons.begin(), vecWorldIcons.end(),
                                    [node](const auto& icon) { return icon.get() == node; });
    sound::play(isIcon ? kIconPopSound : kLinePopSound);
}

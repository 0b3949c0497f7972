// The map's scenery and buttons: layout on several windows, the girl, the dragon button and its
// stars, the boss window, the sound switch, and a stored "curLevel" outside the worlds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemToggle.h"
#include "game/app/Globals.h"
#include "game/flow/RoutingCode.h"
#include "tests/game/menu/MenuFixture.h"

namespace menu_test {
namespace {

using engine::MenuItemSprite;
using engine::MenuItemToggle;
using engine::Node;
using engine::Sprite;
using engine::Vec2;

// The length of one driver step in seconds. Tests subtract it from the time of a change to look at
// the picture just before that change.
constexpr float kFrame = testing_support::TestDriver::kFrame;
constexpr const char* kClick = "snd/click.mp3";
constexpr const char* kMiss = "snd/missclick.mp3";
constexpr const char* kWindow = "snd/window_open.mp3";
constexpr const char* kStars = "snd/dragon_stage_button.mp3";
constexpr const char* kMusic = "snd/Rvx_menu_looped.mp3";

// Sizes of the pack's pictures at scale 1.
constexpr float kSwitchSide = 110;
// Used only for the gap between the two buttons: the dragon button sits 1.3 of these sides above
// the sound switch.
constexpr float kDragonSide = 130;
// The unit of the sideways offsets in the boss window's table of places.
constexpr float kBossButtonWidth = 240;

// Tests compare the cache's own pointers, so two sprites count as showing the same picture when
// they hold the same frame object.
engine::SpriteFrame* frameNamed(const std::string& name) {
    return engine::SpriteFrameCache::instance().findSpriteFrame(name);
}

class MenuButtonsTest : public MenuFixture {
  protected:
    // Takes the first toggle found in the running scene, so it relies on the map having no other
    // toggle. The result is null when there is none.
    MenuItemToggle* soundSwitch() {
        return dynamic_cast<MenuItemToggle*>(
            driver().find([](Node* n) { return dynamic_cast<MenuItemToggle*>(n) != nullptr; }));
    }
    // Found by its normal picture, which stays set on the item while it is disabled and shows
    // another one. The search therefore works whether or not the worlds are all open.
    MenuItemSprite* dragonButton() {
        return dynamic_cast<MenuItemSprite*>(driver().find([](Node* n) {
            auto* item = dynamic_cast<MenuItemSprite*>(n);
            auto* normal = item ? dynamic_cast<Sprite*>(item->getNormalImage()) : nullptr;
            return normal && normal->getSpriteFrame() == frameNamed("button-dragon-on.png");
        }));
    }
    // Searches the map's direct children for the animation's first frame. Once the animation has
    // moved on nothing matches, so call this right after openMap() and keep the pointer.
    Sprite* stars() {
        for (Node* child : map()->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(child);
                s && s->getSpriteFrame() == frameNamed("stars01.png"))
                return s;
        return nullptr;
    }
    // Like the stars, she is found by her first frame, which lasts 0.04 seconds. Look her up
    // straight after opening the map.
    Sprite* girl() {
        return dynamic_cast<Sprite*>(driver().find([](Node* n) {
            auto* s = dynamic_cast<Sprite*>(n);
            return s && s->getSpriteFrame() == frameNamed("girl01.png");
        }));
    }
    // A node's position is in its parent's space, so the parent does the conversion to window
    // points. The node must have a parent.
    void tapNode(Node* node) {
        driver().tap(node->getParent()->convertToWorldSpace(node->getPosition()));
    }
    // Needs a map opened with level 6, since the dragon button is disabled below that. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    void openBossWindow() {
        tapNode(dragonButton());
        ASSERT_TRUE(map()->isBossWindowOpen());
    }
};

TEST_F(MenuButtonsTest, LayoutFollowsTheWindowHeightOrANarrowWindowsWidth) {
    const engine::Size windows[] = {{1363, 768}, {1280, 720}, {1024, 768}, {2000, 768}};
    for (const engine::Size& window : windows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(window.width)) + "x" +
                     std::to_string(static_cast<int>(window.height)));
        // The window is set before the map is opened because the layout is worked out while the
        // map is built.
        useWindow(window);
        MenuScene* m = openMap(3, false, 2);
        ASSERT_NE(m, nullptr);
        const float s = window.height / 768;
        const Vec2 middle{window.width / 2, window.height / 2};

        auto* sky = dynamic_cast<Sprite*>(m->getChildren().front());
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->getLocalZOrder(), 0);
        EXPECT_EQ(sky->getTexture(), engine::TextureCache::instance().getTextureForKey("sky.png"));
        Sprite* mapPicture = m->getMapSprite();
        EXPECT_EQ(mapPicture->getLocalZOrder(), 2);
        EXPECT_EQ(mapPicture->getTexture(),
                  engine::TextureCache::instance().getTextureForKey("house_tower_written.png"));
        // The sky always fills the height; the map does down to 1363x768 and is scaled to the
        // width below it (1024x768 here).
        for (auto [picture, scale] : {std::pair{sky, s}, std::pair{mapPicture, mapScale()}}) {
            EXPECT_EQ(picture->getPosition(), middle);
            EXPECT_FLOAT_EQ(picture->getScaleX(), scale);
            EXPECT_FLOAT_EQ(picture->getScaleY(), scale);
        }

        // The buttons are scaled as the map is.
        const float b = mapScale();
        MenuItemToggle* sound = soundSwitch();
        MenuItemSprite* dragon = dragonButton();
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(dragon, nullptr);
        EXPECT_FLOAT_EQ(sound->getScale(), b);
        EXPECT_NEAR(sound->getPositionX(), window.width - kSwitchSide * b, 1e-3);
        EXPECT_NEAR(sound->getPositionY(), kSwitchSide * b, 1e-3);
        EXPECT_FLOAT_EQ(dragon->getScale(), b);
        EXPECT_NEAR(dragon->getPositionX(), window.width - kSwitchSide * b, 1e-3);
        EXPECT_NEAR(dragon->getPositionY(), kSwitchSide * b + 1.3f * kDragonSide * b, 1e-3);
        Node* buttons = sound->getParent();
        EXPECT_EQ(buttons, dragon->getParent());
        EXPECT_EQ(buttons->getParent(), m);
        EXPECT_EQ(buttons->getLocalZOrder(), 10);
        // With the menu at the origin, the buttons' positions can be read as window points, which
        // the checks above and the overlap check in the next test rely on.
        EXPECT_EQ(buttons->getPosition(), Vec2(0, 0));

        Sprite* g = girl();
        ASSERT_NE(g, nullptr);
        // She hangs on the sky but has to match the map, and on a narrow window the two have
        // different scales. At 1024x768 the sky stays at 1 while the map shrinks to about 0.75, so
        // her own scale must make up the difference.
        EXPECT_EQ(g->getParent(), sky);
        // At the map's place, as far as it is scaled down.
        const Vec2 onMap{0.77f * kMapSize.width, 0.82f * kMapSize.height};
        const Vec2 shown = sky->convertToWorldSpace(g->getPosition());
        EXPECT_NEAR(shown.x, windowPoint(onMap).x, 1e-2);
        EXPECT_NEAR(shown.y, windowPoint(onMap).y, 1e-2);
        EXPECT_FLOAT_EQ(g->getScale() * sky->getScale(), mapScale());
        // From the design's proportions upward, sky and map share one scale, so her place in the
        // sky is the map's place unchanged. 1024x768 is the one window here that skips this.
        if (window.width / window.height >= kDesignWidth / kDesignHeight) {
            EXPECT_NEAR(g->getPositionX(), onMap.x, 1e-3);
            EXPECT_NEAR(g->getPositionY(), onMap.y, 1e-3);
            EXPECT_FLOAT_EQ(g->getScale(), 1);
        }
    }
}

// A node's rectangle in window points.
engine::Rect onScreen(const Node* node) {
    const engine::Size size = node->getContentSize();
    // The limits start inside out, so the first corner replaces all four of them.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    // Each corner is converted, because after scaling, flipping or turning the local origin need
    // not be the lower left corner on the screen.
    for (Vec2 corner :
         {Vec2{0, 0}, Vec2{size.width, 0}, Vec2{0, size.height}, Vec2{size.width, size.height}}) {
        const Vec2 p = node->convertToWorldSpace(corner);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    // The rectangle takes a width and a height, not the right and top edges.
    return {left, bottom, right - left, top - bottom};
}

TEST_F(MenuButtonsTest, PawnIconsAndGirlStayInViewFromFourByThreeToTwentyOneByNine) {
    const struct {
        engine::Size window;
        bool fillsHeight;  // the map as on the 1363x768 screen, scaled by the height
    } windows[] = {
        {{800, 600}, false},  {{1024, 768}, false}, {{1280, 800}, false}, {{1280, 720}, true},
        {{1363, 768}, true},  {{1366, 768}, true},  {{1920, 1080}, true}, {{2340, 1080}, true},
        {{2560, 1080}, true}, {{3440, 1440}, true},
    };
    // Every place the pawn can stand: the start, below each icon, and the castle after the last
    // world's animation.
    const struct {
        // level and iconNum go to openMap() as they are. settle is how many seconds to run before
        // measuring: 0 measures the pawn as soon as the map runs, and 2.3 gives the walk to the
        // castle time to end.
        const char* where;
        int level, iconNum;
        bool unlockAnimation;
        double settle;
    } pawns[] = {
        {"at the start", 1, 1, true, 0},        {"below the forest", 2, 1, false, 0},
        {"below the ice", 3, 2, false, 0},      {"below the cloud", 4, 3, false, 0},
        {"below the dark sun", 5, 4, false, 0}, {"below the sea", 6, 5, false, 0},
        {"at the castle", 6, 5, true, 2.3},
    };
    for (const auto& w : windows) {
        const std::string size = std::to_string(static_cast<int>(w.window.width)) + "x" +
                                 std::to_string(static_cast<int>(w.window.height));
        useWindow(w.window);
        const engine::Rect view{0, 0, w.window.width, w.window.height};
        // Touching the window's edge still counts as in view.
        auto inView = [&view](const engine::Rect& r) {
            return r.minX() >= view.minX() && r.maxX() <= view.maxX() && r.minY() >= view.minY() &&
                   r.maxY() <= view.maxY();
        };
        for (const auto& p : pawns) {
            SCOPED_TRACE(size + ", the pawn " + p.where);
            // Marks the stars as already shown, so that the level 6 cases open without the
            // greeting.
            store().setBool("starAnimState", true);
            MenuScene* m = openMap(p.level, p.unlockAnimation, p.iconNum);
            ASSERT_NE(m, nullptr);
            advanceTo(p.settle);
            const engine::Rect pawn = onScreen(m->getPawn());
            EXPECT_TRUE(inView(pawn)) << "pawn at " << pawn.minX() << ".." << pawn.maxX() << " x "
                                      << pawn.minY() << ".." << pawn.maxY();
            // Nor hidden under the buttons at the right edge.
            const engine::Rect boss = m->getDragonButton()->getBoundingBox();
            EXPECT_FALSE(pawn.intersectsRect(boss))
                << "pawn at " << pawn.minX() << ".." << pawn.maxX() << " under the boss button at "
                << boss.minX() << ".." << boss.maxX();
            // 1280x800 is narrower in proportion than 1363x768 and so goes by its width, while
            // 1280x720 is just wide enough to go by its height.
            EXPECT_FLOAT_EQ(m->getMapSprite()->getScale(),
                            w.fillsHeight ? fScaleY : w.window.width / kDesignWidth);
        }
        SCOPED_TRACE(size);
        // The map is opened afresh because the last pawn case ran for 2.3 seconds, and girl()
        // below can only find her on the first frame of her animation.
        MenuScene* m = openMap(5, false, 4);
        for (int world = 1; world <= 5; ++world) {
            const engine::Rect icon = onScreen(m->getWorldIcons()[world - 1].get());
            EXPECT_TRUE(inView(icon))
                << "world " << world << " at " << icon.minX() << ".." << icon.maxX();
        }
        const engine::Rect g = onScreen(girl());
        EXPECT_TRUE(inView(g)) << "girl at " << g.minX() << ".." << g.maxX() << " x " << g.minY()
                               << ".." << g.maxY();
    }
}

TEST_F(MenuButtonsTest, GirlWavesAtFourHundredthsOfASecondPerFrame) {
    openMap(2, false, 1);
    Sprite* g = girl();
    ASSERT_NE(g, nullptr);
    // Half a step short of the change, so that rounding in the frame times can't push the check
    // onto the second picture.
    advanceTo(0.04 - 0.5 * kFrame);
    EXPECT_EQ(g->getSpriteFrame(), frameNamed("girl01.png"));
    advanceTo(0.05);
    EXPECT_EQ(g->getSpriteFrame(), frameNamed("girl02.png"));
    // One pass is 83 pictures of 0.04 seconds, 3.32 in all. At 3.33 the first picture is back,
    // where a longer animation would show a later one.
    advanceTo(83 * 0.04 + 0.01);
    EXPECT_EQ(g->getSpriteFrame(), frameNamed("girl01.png")) << "a new pass begins";
}

TEST_F(MenuButtonsTest, DragonButtonAndGirlFollowWhetherEveryWorldIsOpen) {
    for (int level = 1; level <= 6; ++level) {
        SCOPED_TRACE("curLevel " + std::to_string(level));
        // There are five worlds, so level 6 means the last one has been beaten too. The icon
        // number stops at 5 for the same reason.
        const bool allOpen = level == 6;
        store().setBool("starAnimState", true);
        openMap(level, false, std::min(level, 5));
        MenuItemSprite* dragon = dragonButton();
        ASSERT_NE(dragon, nullptr);
        EXPECT_EQ(dragon->isEnabled(), allOpen);
        EXPECT_EQ(dragon->getShownImage(),
                  allOpen ? dragon->getNormalImage() : dragon->getDisabledImage());
        EXPECT_EQ(dynamic_cast<Sprite*>(dragon->getDisabledImage())->getSpriteFrame(),
                  frameNamed("button-dragon-off.png"));
        EXPECT_EQ(dynamic_cast<Sprite*>(dragon->getSelectedImage())->getSpriteFrame(),
                  frameNamed("button-dragon-click-on.png"));
        EXPECT_EQ(girl()->isVisible(), !allOpen);

        // Clears what opening the map played, so that the counts below come from the tap alone.
        audio().clearCalls();
        // The same tap has two outcomes. At level 6 the button takes it and opens the window;
        // below that the map receives it as a touch on nothing and plays the miss sound.
        tapNode(dragon);
        EXPECT_EQ(map()->isBossWindowOpen(), allOpen);
        EXPECT_EQ(map()->getBossLayer()->isVisible(), allOpen);
        EXPECT_EQ(effects(kWindow), allOpen ? 1 : 0);
        EXPECT_EQ(effects(kMiss), allOpen ? 0 : 1) << "a disabled button lets the tap through";
    }
}

TEST_F(MenuButtonsTest, StarsGreetTheFirstMapWithEveryWorldOpenOnly) {
    struct Case {
        const char* name;
        int level;
        bool shownBefore, sound, expectStars;
    };
    // Each case after the first changes one condition, so a failure points at the condition that
    // is handled wrongly.
    const Case cases[] = {
        {"first map with every world open", 6, false, true, true},
        {"the same with the sound off", 6, false, false, true},
        {"stars shown before", 6, true, true, false},
        {"the sea still to beat", 5, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().setBool("starAnimState", c.shownBefore);
        bSoundStatus = c.sound;
        audio().clearCalls();
        openMap(c.level, false, 4);
        Sprite* s = stars();
        ASSERT_EQ(s != nullptr, c.expectStars);
        EXPECT_EQ(effects(kStars), c.expectStars && c.sound ? 1 : 0);
        // The flag is set once the stars appear, even with the sound off, so they won't greet the
        // player again. At level 5 it stays false and the greeting is still to come.
        EXPECT_EQ(store().getBool("starAnimState", false), c.shownBefore || c.expectStars);
        if (!s) continue;
        EXPECT_EQ(s->getLocalZOrder(), 10);
        EXPECT_EQ(s->getPosition(), dragonButton()->getPosition());
        // The first picture is held for 0.7 seconds, then 25 pictures of 0.06 follow. The second
        // one is due at 0.76, so 0.77 catches it, and the end falls at 0.7 + 1.5 = 2.2 seconds.
        advanceTo(0.7 - kFrame);
        EXPECT_EQ(s->getSpriteFrame(), frameNamed("stars01.png"));
        advanceTo(0.7 + 0.07);
        EXPECT_EQ(s->getSpriteFrame(), frameNamed("stars02.png"));
        advanceTo(0.7 + 25 * 0.06 - kFrame);
        EXPECT_EQ(s->getOpacity(), 255);
        advanceTo(0.7 + 25 * 0.06);
        EXPECT_EQ(s->getOpacity(), 0) << "gone when the last frame ends";
    }
}

TEST_F(MenuButtonsTest, BossWindowPopsInItsFiveButtons) {
    struct Place {
        const char* frame;
        // widths is the offset from the window's middle in button widths, and fy a share of the
        // window's height. At 1280x720 the ice button is at x = 640 + 0.6 * 240 * 0.9375 = 775 and
        // y = 0.65 * 720 = 468.
        float widths, fy;
    };
    const Place places[5] = {{"forest.png", -0.6f, 0.65f},
                             {"ice.png", 0.6f, 0.65f},
                             {"cloud.png", -1.2f, 0.35f},
                             {"dark-sun.png", 0, 0.35f},
                             {"sea.png", 1.2f, 0.35f}};
    const engine::Size windows[] = {{1363, 768}, {1280, 720}};
    for (const engine::Size& window : windows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(window.width)) + " wide");
        useWindow(window);
        MenuScene* m = openMap(6, false, 5);
        const float s = fScaleY;
        engine::Layer* layer = m->getBossLayer();
        EXPECT_FALSE(layer->isVisible());
        EXPECT_EQ(layer->getParent(), m);
        EXPECT_EQ(layer->getLocalZOrder(), 10);
        Sprite* shade = m->getBossShade();
        EXPECT_EQ(shade->getParent(), layer);
        EXPECT_EQ(shade->getTexture(),
                  engine::TextureCache::instance().getTextureForKey("black-pause.png"));
        EXPECT_EQ(shade->getOpacity(), 0);
        EXPECT_EQ(shade->getPosition(), Vec2(window.width / 2, window.height / 2));
        Node* menu = m->getBossButton(0)->getParent();
        EXPECT_EQ(menu->getParent(), layer);
        EXPECT_EQ(menu->getLocalZOrder(), 1);
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(places[k].frame);
            MenuItemSprite* button = m->getBossButton(k);
            // getBossButton() counts from 0 while tags count from 1. The tag is what picks the
            // boss stage, so the order of the children and the tags must stay in step.
            EXPECT_EQ(menu->getChildren()[static_cast<size_t>(k)], button) << "in tag order";
            EXPECT_EQ(button->getTag(), k + 1);
            EXPECT_EQ(button->getOpacity(), 0);
            EXPECT_FLOAT_EQ(button->getScale(), s);
            auto* normal = dynamic_cast<Sprite*>(button->getNormalImage());
            auto* pressed = dynamic_cast<Sprite*>(button->getSelectedImage());
            ASSERT_TRUE(normal && pressed);
            EXPECT_EQ(normal->getSpriteFrame(), frameNamed(places[k].frame));
            EXPECT_EQ(pressed->getSpriteFrame(), frameNamed(places[k].frame));
            // Both states share one picture, so the tint is all that tells a pressed button from
            // an idle one.
            EXPECT_EQ(normal->getColor(), engine::Color3B{});
            EXPECT_NE(pressed->getColor(), engine::Color3B{}) << "pressed is tinted grey";
            EXPECT_EQ(pressed->getColor().r, pressed->getColor().g);
            EXPECT_NEAR(button->getPositionX(),
                        window.width / 2 + places[k].widths * kBossButtonWidth * s, 1e-3);
            EXPECT_NEAR(button->getPositionY(), places[k].fy * window.height, 1e-3);
        }

        audio().clearCalls();
        openBossWindow();
        EXPECT_TRUE(layer->isVisible());
        EXPECT_EQ(effects(kWindow), 1);
        // since() counts from the map's opening, so the times of the pop-in are measured from this
        // moment instead.
        const double t0 = since();
        advanceTo(t0 + 0.1);
        EXPECT_EQ(shade->getOpacity(), 255);
        // The buttons are still unseen at 0.3 and fully opaque at 0.4, so the whole fade has to
        // fit between the two, after the shade is done.
        advanceTo(t0 + 0.3);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(m->getBossButton(k)->getOpacity(), 0) << "button " << k + 1;
        advanceTo(t0 + 0.4);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(m->getBossButton(k)->getOpacity(), 255) << "button " << k + 1;
        // Scales at 0.5, 0.6, 0.7 and 0.8 seconds after the tap, relative to the window's own
        // scale: at 1280x720 the first peak is 1.2 * 0.9375 = 1.125. The last one must be 1, or
        // the buttons would stay the wrong size.
        const float pops[] = {1.2f, 0.9f, 1.1f, 1.0f};
        for (int step = 0; step < 4; ++step) {
            advanceTo(t0 + 0.5 + 0.1 * step);
            for (int k = 0; k < 5; ++k)
                EXPECT_NEAR(m->getBossButton(k)->getScale(), pops[step] * s, 1e-3)
                    << "button " << k + 1 << " at step " << step;
        }

        // The dragon button again, while the window is open: nothing new happens.
        tapNode(dragonButton());
        EXPECT_EQ(effects(kWindow), 1);
        EXPECT_TRUE(m->isBossWindowOpen());
    }
}

TEST_F(MenuButtonsTest, TouchWhileTheBossWindowIsOpenOnlyClosesIt) {
    MenuScene* m = openMap(6, false, 5);
    openBossWindow();
    // One second outlasts the pop-in, which ends at 0.8, so this covers closing a window that has
    // come to rest.
    advanceTo(since() + 1);
    audio().clearCalls();
    // The ice icon lies clear of the boss buttons: only the map sees this touch.
    tapMap(iconPlace(2));
    EXPECT_FALSE(m->isBossWindowOpen());
    EXPECT_FALSE(m->getBossLayer()->isVisible());
    EXPECT_EQ(m->getBossShade()->getOpacity(), 0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(m->getBossButton(k)->getOpacity(), 0) << "button " << k + 1;
    // The message is evaluated only when the check fails, and then the list has an entry, so
    // front() is never called on an empty list.
    EXPECT_TRUE(audio().calls().empty()) << audio().calls().front().path;
    EXPECT_EQ(m->getPawn()->getNumberOfRunningActions(), 0);
    // One more frame, in case the touch had asked for a scene change that takes effect later.
    driver().step();
    EXPECT_FALSE(loadingSceneRuns());

    // With the window closed a tap on an icon works again, which shows that it was the open window
    // that held the earlier touch back.
    tapMap(iconPlace(1));
    EXPECT_EQ(effects(kClick), 1);
    EXPECT_TRUE(loadingSceneRuns());
    EXPECT_EQ(nNextStage, 1);
}

TEST_F(MenuButtonsTest, ClosingDuringThePopInLeavesTheButtonsOutUntilTheNextOpening) {
    MenuScene* m = openMap(6, false, 5);
    const float s = fScaleY;
    openBossWindow();
    // Halfway through the fade, which runs from 0.3 to 0.4. The ASSERT below makes sure it has
    // really begun, since closing before that would prove less.
    advanceTo(since() + 0.35);
    ASSERT_GT(m->getBossButton(0)->getOpacity(), 0);
    tapMap({0.5f * kMapSize.width, 0.9f * kMapSize.height});
    ASSERT_FALSE(m->isBossWindowOpen());
    // Long enough for the rest of the pop-in to play, had closing left it running. The buttons
    // would then turn visible or change scale behind a closed window.
    advanceTo(since() + 1);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(m->getBossButton(k)->getOpacity(), 0) << "button " << k + 1;
        // The scale has to be back at its resting value too, as the next pop-in starts from it.
        EXPECT_FLOAT_EQ(m->getBossButton(k)->getScale(), s) << "button " << k + 1;
    }
    EXPECT_EQ(m->getBossShade()->getOpacity(), 0);

    openBossWindow();
    const double t0 = since();
    // The second opening waits its full 0.3 seconds again, so nothing is carried over from the one
    // that was cut short.
    advanceTo(t0 + 0.3);
    EXPECT_EQ(m->getBossButton(0)->getOpacity(), 0) << "the pop-in starts over";
    advanceTo(t0 + 0.4);
    EXPECT_EQ(m->getBossButton(0)->getOpacity(), 255);
}

TEST_F(MenuButtonsTest, BossButtonOpensItsWorldsBossStage) {
    for (int tag = 1; tag <= 5; ++tag) {
        SCOPED_TRACE("boss button " + std::to_string(tag));
        // Each round ends in the loading scene, so the next button needs a new map.
        MenuScene* m = openMap(6, false, 5);
        openBossWindow();
        advanceTo(since() + 1);
        // Both globals are given values other than the expected ones, or the result of the round
        // before would satisfy the checks.
        nPrevStage = 0;
        bDragonStage = false;
        audio().clearCalls();
        tapNode(m->getBossButton(tag - 1));
        EXPECT_EQ(effects(kClick), 1);
        EXPECT_EQ(nPrevStage, 100);
        EXPECT_EQ(nNextStage, routing::bossCode(tag));
        EXPECT_TRUE(bDragonStage);
        EXPECT_EQ(nStageNum, tag);
        driver().step();
        EXPECT_TRUE(loadingSceneRuns());
        // The boss group's loading asks for the boss video, which holds the game loop.
        ASSERT_FALSE(host().videoRequests().empty());
        // The requested video is the tag plus 3: 4 for the forest's boss up to 8 for the sea's.
        EXPECT_EQ(host().videoRequests().back(), tag + 3);
        // Ends the video so that the game loop can run again for the next round.
        endVideo();
    }
}

TEST_F(MenuButtonsTest, SoundSwitchTurnsMusicAndEffectsOffAndOn) {
    openMap(2, false, 1);
    MenuItemToggle* sound = soundSwitch();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getSelectedIndex(), 0u);
    EXPECT_TRUE(audio().isMusicPlaying());
    // A spot with no icon or button, where a tap gives the miss sound. It serves to hear whether
    // effects are on.
    const Vec2 empty{0.5f * kMapSize.width, 0.9f * kMapSize.height};

    audio().clearCalls();
    tapNode(sound);
    // Index 0 is the switch's "on" picture and index 1 its "off" picture.
    EXPECT_EQ(sound->getSelectedIndex(), 1u);
    EXPECT_FALSE(bSoundStatus);
    EXPECT_EQ(audio().countCalls("stopMusic"), 1);
    EXPECT_EQ(audio().countCalls("playEffect"), 0) << "turning off is silent";
    EXPECT_FALSE(audio().isMusicPlaying());
    EXPECT_TRUE(engine::Log::contains("turn off"));
    tapMap(empty);
    EXPECT_EQ(effects(kMiss), 0);

    audio().clearCalls();
    tapNode(sound);
    EXPECT_EQ(sound->getSelectedIndex(), 0u);
    EXPECT_TRUE(bSoundStatus);
    // Exactly two calls, in this order. The flag has to be on again before the click is played, or
    // the click would be swallowed like the miss sound above.
    ASSERT_EQ(audio().calls().size(), 2u);
    EXPECT_EQ(audio().calls()[0].name, "playEffect");
    EXPECT_EQ(audio().calls()[0].path, kClick) << "the click plays though the sound was off";
    EXPECT_EQ(audio().calls()[1].name, "playMusic");
    EXPECT_EQ(audio().calls()[1].path, kMusic);
    EXPECT_TRUE(audio().isMusicLooping());
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_TRUE(engine::Log::contains("turn on"));
    tapMap(empty);
    EXPECT_EQ(effects(kMiss), 1);
}

TEST_F(MenuButtonsTest, SoundSwitchStartsInTheStateOfTheSoundFlag) {
    // Set before the map is opened, because the switch picks its first picture while it is built.
    bSoundStatus = false;
    openMap(2, false, 1);
    MenuItemToggle* sound = soundSwitch();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getSelectedIndex(), 1u);
    EXPECT_EQ(audio().countCalls("playMusic"), 0);
    // Reads the texture of one of the toggle's items, shown or not, so both pictures can be
    // checked without tapping.
    auto imageFile = [](MenuItemToggle* t, size_t i) {
        auto* item = dynamic_cast<MenuItemSprite*>(t->getSubItems()[i].get());
        return dynamic_cast<Sprite*>(item->getNormalImage())->getTexture();
    };
    auto& textures = engine::TextureCache::instance();
    EXPECT_EQ(imageFile(sound, 0), textures.getTextureForKey("sound on.png"));
    EXPECT_EQ(imageFile(sound, 1), textures.getTextureForKey("sound off.png"));
    tapNode(sound);
    EXPECT_TRUE(bSoundStatus);
    EXPECT_EQ(effects(kClick), 1);
    // The music was never started when the map opened, so the switch has to start it here and not
    // merely resume it.
    EXPECT_EQ(audio().currentMusic(), kMusic);
}

TEST_F(MenuButtonsTest, TurningTheSoundOffLetsPlayingEffectsFinish) {
    // Level 6 with the stars not yet shown is a sure way to have one effect playing at the moment
    // of the tap.
    store().setBool("starAnimState", false);
    openMap(6, false, 5);
    const auto playing = audio().playingEffects();
    ASSERT_EQ(playing.size(), 1u) << "the stars' sound";
    tapNode(soundSwitch());
    ASSERT_FALSE(bSoundStatus);
    EXPECT_EQ(audio().effectState(playing[0]), engine::RecordingAudioEngine::EffectState::Playing);
    // An effect can be stopped by itself or together with the others, so both calls are ruled out.
    EXPECT_EQ(audio().countCalls("stopEffect") + audio().countCalls("stopAllEffects"), 0);
}

TEST_F(MenuButtonsTest, StoredLevelOutsideTheWorldsCountsAsWorldOne) {
    // The valid levels are 1 to 6, so 0 and 7 test the two borders, and -3 and 100 values far
    // outside.
    for (int stored : {0, -3, 7, 100}) {
        SCOPED_TRACE("curLevel " + std::to_string(stored));
        // Starts from another world, so that the 1 below must have been set by opening the map.
        nStageNum = 4;
        MenuScene* m = openMap(stored, true);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(nStageNum, 1);
        EXPECT_TRUE(engine::Log::contains("stored curLevel " + std::to_string(stored)));
        EXPECT_EQ(store().getInteger("curLevel", 1), stored) << "the store is left as it is";
        for (int i = 0; i < MenuScene::kPathLength; ++i)
            EXPECT_EQ(m->getPathSprite(i)->isVisible(), i <= 1) << "piece " << i;
        EXPECT_FALSE(dragonButton()->isEnabled());

        tapMap(iconPlace(1));
        EXPECT_EQ(effects(kClick), 1);
        EXPECT_GT(m->getPawn()->getNumberOfRunningActions(), 0) << "the forest is the newest";
        // The pawn walks before the stage is loaded here, so the loading scene is looked for a
        // second after the tap.
        advanceTo(since() + 1);
        EXPECT_TRUE(loadingSceneRuns());
        EXPECT_EQ(nNextStage, 1);
        // The counts add up over the rounds, and the next one expects a single click.
        audio().clearCalls();
    }
}

TEST_F(MenuButtonsTest, NoStoredLevelIsAFreshInstall) {
    // With this value openMap() leaves "curLevel" unwritten, so the map falls back on its default.
    // That must not be logged as a bad stored level.
    openMap(kNoStoredLevel, true);
    EXPECT_EQ(nStageNum, 1);
    EXPECT_FALSE(engine::Log::contains("stored curLevel"));
    EXPECT_FALSE(dragonButton()->isEnabled());
}

}  // namespace
}  // namespace menu_test

// Menus in front of a layer: which touches they take and which they leave, selection while a
// touch is held, activation on release, disabled items, and the toggle's state order.
#include "engine/ui/Menu.h"

#include <gtest/gtest.h>

#include "engine/input/Events.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"
#include "tests/engine/render/MediaTestKit.h"

namespace {

using namespace engine;
using namespace media_test;

// A layer behind the menu that counts the touches reaching it.
struct Backdrop {
    // The listener's callbacks hold this object's address, so it must stay where it is for as long
    // as touches are sent. The layer has order 0, behind a menu added at 10.
    explicit Backdrop(Scene* scene) {
        Node* layer = Node::create();
        auto* listener = TouchAllAtOnceListener::create();
        // Adds the touches in the event, not the event itself: two fingers landing together count
        // as 2.
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t) {
            began += static_cast<int>(t.size());
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t) {
            ended += static_cast<int>(t.size());
        };
        layer->addEventListener(listener);
        scene->addChild(layer, 0);
    }
    int began = 0, ended = 0;
};

// Writes three plain 40 by 40 pictures, so that one pixel tells which is shown: green for up, red
// for down, blue for off. It must be built before the items that load them, and keeps nothing
// itself.
struct Buttons {
    explicit Buttons(MediaScene& world) {
        EXPECT_TRUE(writePng(world.file("up.png"), 40, 40, [](int, int) { return kGreen; }));
        EXPECT_TRUE(writePng(world.file("down.png"), 40, 40, [](int, int) { return kRed; }));
        EXPECT_TRUE(writePng(world.file("off.png"), 40, 40, [](int, int) { return kBlue; }));
    }
};

// The item's middle is at (100, 100) and it is 40 wide and high, so it covers 80 to 120 both ways.
// Who gets a touch is settled where it begins; whether the item activates depends on the release
// too.
TEST(Menu, TakesOnlyTouchesThatBeginOnAnItem) {
    struct Case {
        const char* name;
        // Runs once the menu is in the scene and before the touch, so it tests a change to a live
        // menu.
        std::function<void(Menu*, MenuItem*)> setUp;
        Vec2 begin, end;
        int activations;
        bool layerGetsIt;
    };
    // The points follow from the item's box. (120, 120) is its corner, and the border counts as
    // inside. Moving the menu by -60 puts the item at 20 to 60, so x = 40 hits. At scale 2 it
    // covers 60 to 140, so x = 135 hits where the plain item would be missed. Sliding off
    // activates nothing, yet the layer gets nothing either, because the menu took the touch at its
    // beginning.
    const std::vector<Case> cases = {
        {"tap on the item", [](Menu*, MenuItem*) {}, {100, 100}, {100, 100}, 1, false},
        {"tap on the item's edge", [](Menu*, MenuItem*) {}, {120, 120}, {120, 120}, 1, false},
        {"tap beside it", [](Menu*, MenuItem*) {}, {150, 100}, {150, 100}, 0, true},
        {"slide off before release", [](Menu*, MenuItem*) {}, {100, 100}, {170, 100}, 0, false},
        {"slide on from outside", [](Menu*, MenuItem*) {}, {170, 100}, {100, 100}, 0, true},
        {"disabled item",
         [](Menu*, MenuItem* i) { i->setEnabled(false); },
         {100, 100},
         {100, 100},
         0,
         true},
        {"hidden item",
         [](Menu*, MenuItem* i) { i->setVisible(false); },
         {100, 100},
         {100, 100},
         0,
         true},
        {"item shrunk to nothing",
         [](Menu*, MenuItem* i) { i->setScale(0); },
         {100, 100},
         {100, 100},
         0,
         true},
        {"disabled menu",
         [](Menu* m, MenuItem*) { m->setEnabled(false); },
         {100, 100},
         {100, 100},
         0,
         true},
        {"moved menu",
         [](Menu* m, MenuItem*) { m->setPosition(-60, 0); },
         {40, 100},
         {40, 100},
         1,
         false},
        {"scaled item",
         [](Menu*, MenuItem* i) { i->setScale(2); },
         {135, 100},
         {135, 100},
         1,
         false},
    };
    for (const Case& c : cases) {
        // All of it is built anew for each case, so counts and changed items do not carry over.
        MediaScene world;
        Buttons pictures(world);
        Backdrop backdrop(world.scene);
        int activations = 0;
        auto* item = MenuItemImage::create("up.png", "down.png", [&](Node*) { ++activations; });
        item->setPosition(100, 100);
        Menu* menu = Menu::create(item);
        world.scene->addChild(menu, 10);
        c.setUp(menu, item);
        world.driver.touchBegin(1, c.begin);
        world.frame();
        // Sent for plain taps as well, where the end equals the beginning and the move goes
        // nowhere.
        world.driver.touchMove(1, c.end);
        world.driver.touchEnd(1, c.end);
        world.frame();
        EXPECT_EQ(activations, c.activations) << c.name;
        // The layer has to see both the beginning and the end once for the touch to count as its
        // own.
        EXPECT_EQ(backdrop.began == 1 && backdrop.ended == 1, c.layerGetsIt) << c.name;
    }
}

TEST(Menu, SpriteItemShowsPressedWhileHeldAndDisabledWhenOff) {
    MediaScene world;
    Buttons pictures(world);
    // No callback is given: this test looks at the pictures and not at activation.
    auto* item = MenuItemSprite::create(Sprite::create("up.png"), Sprite::create("down.png"),
                                        Sprite::create("off.png"), nullptr);
    item->setPosition(100, 100);
    world.scene->addChild(Menu::create(item));
    world.frame();
    EXPECT_TRUE(near(world.at(100, 100), kGreen));
    world.driver.touchBegin(1, {100, 100});
    world.frame();
    EXPECT_TRUE(near(world.at(100, 100), kRed));
    // Compared by pointer: the item shows the very sprite it was given for the pressed state.
    EXPECT_EQ(item->getShownImage(), item->getSelectedImage());
    world.driver.touchMove(1, {190, 190});  // off the item: back to normal while held
    world.frame();
    EXPECT_TRUE(near(world.at(100, 100), kGreen));
    // The touch is let go before the item is disabled, so the blue picture comes from the disabled
    // state alone.
    world.driver.touchEnd(1, {190, 190});
    item->setEnabled(false);
    world.frame();
    EXPECT_TRUE(near(world.at(100, 100), kBlue));
    // Fading the item fades its images.
    item->setOpacity(0);
    // At opacity 0 the black background shows through.
    world.frame();
    EXPECT_TRUE(near(world.at(100, 100), kBlack));
}

// The back item covers x from 80 to 120 and the front one from 90 to 130. The tap at 105 lies on
// both and goes to the later one alone; the tap at 85 lies on the back one alone. Hence 2, then 1.
TEST(Menu, FrontMostItemWinsWhereItemsOverlap) {
    MediaScene world;
    Buttons pictures(world);
    std::vector<int> pressed;
    auto* back = MenuItemImage::create("up.png", "down.png", [&](Node*) { pressed.push_back(1); });
    auto* front = MenuItemImage::create("up.png", "down.png", [&](Node*) { pressed.push_back(2); });
    back->setPosition(100, 100);
    front->setPosition(110, 100);
    world.scene->addChild(Menu::create(back, front));
    world.driver.tap({105, 100});
    world.driver.tap({85, 100});
    EXPECT_EQ(pressed, (std::vector<int>{2, 1}));
}

TEST(Menu, CallbackMayTakeTheMenuOffTheScene) {
    MediaScene world;
    Buttons pictures(world);
    // Declared ahead of the item because the callback captures it by reference; it is filled in
    // below, before the first tap can run the callback.
    Menu* menu = nullptr;
    int calls = 0;
    auto* item = MenuItemImage::create("up.png", "down.png", [&](Node* sender) {
        ++calls;
        EXPECT_EQ(sender->getParent(), menu);
        // Takes the menu away while it is still handling the release, which must finish without
        // trouble. The second tap then finds no menu, so the count stays at 1.
        menu->removeFromParent();
    });
    item->setPosition(100, 100);
    menu = Menu::create(item);
    world.scene->addChild(menu);
    world.driver.tap({100, 100});
    world.driver.tap({100, 100});
    EXPECT_EQ(calls, 1);
}

TEST(MenuItemToggle, CallbackSeesTheNewStateAndSettingItIsSilent) {
    MediaScene world;
    Buttons pictures(world);
    std::vector<size_t> seen;
    // Declared first, so that the callback can refer to the toggle that is being created with it.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback(
        [&](Node* sender) {
            EXPECT_EQ(sender, toggle);
            seen.push_back(toggle->getSelectedIndex());
        },
        MenuItemImage::create("up.png", "down.png", nullptr),
        MenuItemImage::create("off.png", "up.png", nullptr));
    ASSERT_NE(toggle, nullptr);
    toggle->setPosition(100, 100);
    world.scene->addChild(Menu::create(toggle));
    // Selecting from code shows the second item, whose normal picture is the blue one, without
    // calling back.
    toggle->setSelectedIndex(1);
    EXPECT_TRUE(seen.empty());
    world.frame();
    EXPECT_TRUE(near(world.at(100, 100), kBlue));
    // From index 1 the three taps lead to 0, 1 and 0. The callback reads the index after the
    // change, so these are the values it records, and the first item's green picture is left
    // showing.
    for (int i = 0; i < 3; ++i)
        world.driver.tap({100, 100});
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 0}));
    world.frame();
    EXPECT_TRUE(near(world.at(100, 100), kGreen));
    EXPECT_EQ(toggle->getContentSize(), Size(40, 40));

    toggle->setEnabled(false);
    world.driver.tap({100, 100});
    // Still the three calls from before: a disabled toggle ignores the tap.
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace

// Frame names over the sprites: which sprites are noted while the names are shown, and the
// labels drawn over them.
#include "engine/sprites/FrameNames.h"

#include <gtest/gtest.h>

#include "engine/sprites/Sprite.h"
#include "tests/engine/render/MediaTestKit.h"

namespace {

using namespace engine;
using namespace media_test;

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Shown for one test, hidden again after it, as the game starts.
struct NamesShown {
    NamesShown() { FrameNames::instance().setShown(true); }
    ~NamesShown() { FrameNames::instance().setShown(false); }
};

// A 20 x 10 picture file and a 10 x 10 frame of it named "cell.png".
void addPictures(MediaScene& world) {
    ASSERT_TRUE(writePng(world.file("pic.png"), 20, 10, [](int, int) { return kRed; }));
    Texture* texture = TextureCache::instance().addImage("pic.png");
    ASSERT_NE(texture, nullptr);
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(texture, {0, 0, 10, 10}),
                                                "cell.png");
}

Sprite* placed(MediaScene& world, Sprite* sprite, float x, float y) {
    sprite->setPosition(x, y);
    world.scene->addChild(sprite);
    return sprite;
}

TEST(FrameNames, NoteEverySpriteDrawnWithItsFrameOrFileNameAndPlace) {
    MediaScene world;
    addPictures(world);
    NamesShown shown;
    placed(world, Sprite::create("pic.png"), 50, 60);
    placed(world, Sprite::createWithSpriteFrameName("cell.png"), 150, 40)->setScale(2);
    placed(world, Sprite::createWithSpriteFrameName("cell.png"), 100, 100)->setOpacity(0);
    placed(world, Sprite::create(), 10, 10);  // shows nothing
    world.frame();
    world.frame();  // each frame starts afresh

    const auto& noted = FrameNames::instance().noted();
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_EQ(noted[0].name, "pic.png");
    EXPECT_EQ(noted[0].box, Rect(40, 55, 20, 10));
    EXPECT_EQ(noted[1].name, "cell.png");
    EXPECT_EQ(noted[1].box, Rect(140, 30, 20, 20));
}

TEST(FrameNames, HiddenByDefaultAndWhenToggledOff) {
    MediaScene world;
    addPictures(world);
    placed(world, Sprite::create("pic.png"), 50, 60);
    EXPECT_FALSE(FrameNames::instance().isShown());
    world.frame();
    EXPECT_TRUE(FrameNames::instance().noted().empty());
    FrameNames::instance().toggle();
    world.frame();
    EXPECT_EQ(FrameNames::instance().noted().size(), 1u);
    FrameNames::instance().toggle();
    EXPECT_TRUE(FrameNames::instance().noted().empty());
    world.frame();
    EXPECT_TRUE(FrameNames::instance().noted().empty());
}

TEST(FrameNames, DrawEachNameOnABackingOverItsSpriteAndStackNamesThatShareAPlace) {
    MediaScene world({200, 200});
    addPictures(world);
    NamesShown shown;
    placed(world, Sprite::create("pic.png"), 100, 100);
    placed(world, Sprite::create("pic.png"), 100, 100);
    placed(world, Sprite::create("pic.png"), 500, 500);  // off the screen: no name
    world.frame();
    ASSERT_EQ(FrameNames::instance().noted().size(), 3u);

    world.screen->beginFrame(kWhite);
    FrameNames::instance().draw(*world.screen, {200, 200}, kFont);
    world.screen->endFrame();
    auto marked = [&](int x, int y) { return !near(world.at(x, y), kWhite, 20); };
    EXPECT_TRUE(marked(100, 100));  // the first name, on its sprite
    EXPECT_FALSE(marked(100, 140));
    // The second sits right under the first, the third nowhere.
    int below = 0;
    for (int y = 70; y < 96; ++y)
        below += marked(100, y) ? 1 : 0;
    EXPECT_GE(below, 4);
    EXPECT_FALSE(marked(195, 195));
}

}  // namespace

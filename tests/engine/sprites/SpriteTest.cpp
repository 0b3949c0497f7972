// Sprites: what they are made from, their size and anchor, frame changes by name, the missing
// box, and frame animations played on them.
#include "engine/sprites/Sprite.h"

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/render/SdlTexture.h"
#include "tests/engine/render/MediaTestKit.h"

namespace {

using namespace engine;
using namespace media_test;

// Checks what sprites show by drawing them in a MediaScene and reading pixels back, beside direct
// checks of size, anchor and current frame. Most of the tests start from this helper, which writes
// a picture of three coloured cells and loads it through the texture cache, so the colour at a
// sprite's centre tells which cell is on show. Animation tests cut the strip into one frame per
// cell, play them at 0.1 s each and sample the screen at chosen times.
Texture* strip(MediaScene& world) {
    // Three 10 x 10 cells side by side: red, green, blue.
    EXPECT_TRUE(writePng(world.file("strip.png"), 30, 10, [](int x, int) {
        return x < 10 ? kRed : x < 20 ? kGreen : kBlue;
    }));
    return TextureCache::instance().addImage("strip.png");
}

TEST(Sprite, SizeAndAnchorComeFromWhatItShows) {
    MediaScene world;
    Texture* texture = strip(world);
    ASSERT_NE(texture, nullptr);
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(texture, {10, 0, 10, 10}),
                                                "green");
    SpriteFrameCache::instance().addSpriteFrame(
        SpriteFrame::create(texture, {0, 0, 5, 5}, false, {1, 1}, {12, 8}), "trimmed");

    Sprite* fromFile = Sprite::create("strip.png");
    EXPECT_EQ(fromFile->getContentSize(), Size(30, 10));
    EXPECT_EQ(fromFile->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("green")->getContentSize(), Size(10, 10));
    // The size is the last one given to the frame, 12 x 8, not the 5 x 5 piece cut from the
    // texture, so trimming a picture does not change its layout.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("trimmed")->getContentSize(), Size(12, 8));
    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->getContentSize(), Size());
    EXPECT_EQ(empty->getSpriteFrame(), nullptr);
    // A sprite made from nothing is empty by choice and is kept apart from one whose picture could
    // not be found.
    EXPECT_FALSE(empty->isShowingMissingBox());

    fromFile->setSpriteFrame("trimmed");
    EXPECT_EQ(fromFile->getContentSize(), Size(12, 8));
    fromFile->setScale(2);
    fromFile->setPosition(100, 100);
    // 12 x 8 at scale 2 is 24 x 16, and the centre anchor puts its lower corner at (100 - 12, 100
    // - 8).
    EXPECT_EQ(fromFile->getBoundingBox(), Rect(88, 92, 24, 16));
}

TEST(Sprite, MissingPictureShowsAMagentaBoxAndIsReportedOnce) {
    MediaScene world;
    ContentErrorRecorder errors;
    Sprite* a = Sprite::create("no-such-picture.png");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isShowingMissingBox());
    a->setPosition(60, 60);
    world.scene->addChild(a);
    world.frame();
    EXPECT_TRUE(near(world.at(60, 60), kMagenta)) << str(world.at(60, 60));
    // The box is centred on the sprite: 31 pixels out is still magenta and 34 is background, so
    // half its side lies between the two.
    EXPECT_TRUE(near(world.at(60 + 31, 60 - 31), kMagenta));
    EXPECT_TRUE(near(world.at(60 + 34, 60), kBlack));
    EXPECT_EQ(errors.reports, std::vector<std::string>{"picture:no-such-picture.png"});
}

TEST(Animate, ShowsEachFrameForItsDelayThenRestoresOrKeepsTheLast) {
    struct Case {
        bool restore;
        unsigned loops;
        // (time since start, colour shown)
        std::vector<std::pair<double, Color4B>> timeline;
    };
    // Samples fall in the middle of a frame's 0.1 s, away from the changes. With two loops, 0.35
    // is 0.05 into the second pass, so red again. Times past the end show either the last cell or,
    // with restore, the white picture the sprite began with.
    const Case cases[] = {
        {false, 1, {{0.05, kRed}, {0.15, kGreen}, {0.25, kBlue}, {0.40, kBlue}}},
        {true, 1, {{0.05, kRed}, {0.15, kGreen}, {0.25, kBlue}, {0.40, kWhite}}},
        {false, 2, {{0.05, kRed}, {0.25, kBlue}, {0.35, kRed}, {0.45, kGreen}, {0.70, kBlue}}},
    };
    for (const Case& c : cases) {
        MediaScene world;
        Texture* texture = strip(world);
        ASSERT_TRUE(writePng(world.file("white.png"), 10, 10, [](int, int) { return kWhite; }));
        Sprite* sprite = Sprite::create("white.png");
        sprite->setPosition(50, 50);
        world.scene->addChild(sprite);
        std::vector<SpriteFrame*> frames;
        for (int i = 0; i < 3; ++i)
            frames.push_back(SpriteFrame::create(texture, Rect(10.0f * i, 0, 10, 10)));
        Animation* animation = Animation::create(frames, 0.1f, c.loops);
        animation->setRestoreOriginalFrame(c.restore);
        Animate* animate = Animate::create(animation);
        // One pass is three frames of 0.1 s, and loops multiply it: 0.3 s for one, 0.6 s for two.
        EXPECT_NEAR(animate->getDuration(), 0.3 * c.loops, 1e-6);
        sprite->runAction(animate);
        double now = 0;
        for (const auto& [t, colour] : c.timeline) {
            // Timeline times count from the start, so only the part not yet played is advanced.
            world.driver.advance(t - now);
            now = t;
            world.frame();
            // Drawing a frame also moves the clock on by 1/60 s. Left out, the error would grow
            // with each sample; with it, the step from 0.05 to 0.15 advances about 0.083 s.
            now += 1.0 / 60;
            EXPECT_TRUE(near(world.at(50, 50), colour))
                << "restore " << c.restore << " loops " << c.loops << " at " << t << ": "
                << str(world.at(50, 50));
        }
    }
}

TEST(Animate, EmptyAnimationFinishesAndLeavesTheSpriteAlone) {
    MediaScene world;
    Texture* texture = strip(world);
    Sprite* sprite = Sprite::createWithTexture(texture);
    world.scene->addChild(sprite);
    // Kept to compare by pointer: an animation without frames must end by itself and not put even
    // an equal frame in place of this one.
    SpriteFrame* before = sprite->getSpriteFrame();
    sprite->runAction(Animate::create(Animation::create({}, 0.1f)));
    world.driver.steps(3);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
    EXPECT_EQ(sprite->getSpriteFrame(), before);
}

TEST(Animate, RepeatsForeverInsideASequence) {
    MediaScene world;
    Texture* texture = strip(world);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(50, 50);
    world.scene->addChild(sprite);
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(SpriteFrame::create(texture, Rect(10.0f * i, 0, 10, 10)));
    sprite->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.1), Animate::create(Animation::create(frames, 0.1f)))));
    // Passes of 0.4 s: delay (first frame of the strip untouched), red, green, blue.
    world.driver.advance(0.4 * 5 + 0.25);
    world.frame();
    EXPECT_TRUE(near(world.at(50, 50), kGreen)) << str(world.at(50, 50));
}

}  // namespace

// The sprite and animation factory: names, scales, positions, frame orders, the name limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdio>

#include "engine/content/SpriteFrameCache.h"
#include "engine/core/ContentError.h"
#include "engine/scene/Layer.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "tests/game/support/GameFixture.h"

namespace {

// Runs the sprite and animation factories on a window of known size and compares scales,
// positions, parents and frame orders with hand-worked values. The shared fixture sets a 1280x720
// window, makes a layer that receives the sprites and loads group 1 before a test body starts.
// Tests that expect failures first install a handler that collects content errors as kind and
// name, then check how many came and in which order. Frame orders are checked by turning an
// animation's frames back into bush numbers through the frame cache.
struct Reported {
    std::string kind, name;
};

class CommonTest : public game_testing::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        setWindow(1280, 720, 1);
        parent_ = engine::Layer::create();
        loadGroup(1);
    }
    void setWindow(float w, float h, float retina) { setScreen({w, h}, retina); }
    // Content errors are what the test expects here: collect them instead of failing.
    void collectContentErrors() {
        // The handler captures this and writes to reported_, so it may run only while this fixture
        // object lives. The third argument is dropped because the tests compare kind and name
        // alone.
        engine::ContentError::setStrictHandler(
            [this](const std::string& kind, const std::string& name, const std::string&) {
                reported_.push_back({kind, name});
            });
    }
    // The bush frame numbers the animation shows, in order (0: a frame that is no bush).
    std::vector<int> bushNumbers(engine::Animation* a) {
        // Frames are recognised by pointer identity with the cache's entry, not by name, so the
        // animation has to hold the very frame objects the cache returns. The inner loop stops at
        // the first match, and a frame that matches none of 1 to 24 gives 0.
        std::vector<int> numbers;
        for (const auto& f : a->getFrames()) {
            int found = 0;
            for (int n = 1; n <= 24 && !found; ++n) {
                char name[32];
                std::snprintf(name, sizeof name, "bush%02d.png", n);
                if (engine::SpriteFrameCache::instance().findSpriteFrame(name) == f.get())
                    found = n;
            }
            numbers.push_back(found);
        }
        return numbers;
    }

    // Keeps the layer referenced for the whole test; the sprites under test are held only as raw
    // pointers, with this layer as their parent.
    engine::RefPtr<engine::Layer> parent_;
    std::vector<Reported> reported_;
};

TEST_F(CommonTest, NewSpriteYUniformByTheHeightFactorCentredAtTheOrigin) {
    engine::Sprite* s = Common::newSprite_Y("sky", 0, 0, parent_.get(), 0, false, 1);
    EXPECT_FLOAT_EQ(s->getScaleX(), 0.9375f);
    EXPECT_FLOAT_EQ(s->getScaleY(), 0.9375f);
    EXPECT_EQ(s->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(s->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getParent(), parent_.get());
}

// One row per factory and stretch setting. The four factories share one signature, which lets a
// single test body call them through the make pointer.
struct ScaleCase {
    const char* name;
    engine::Sprite* (*make)(const char*, float, float, engine::Node*, int, bool, float);
    bool fromFrame;
    bool stretch;
    // Expected scales on a 1280x720 window with scale 2.
    float sx, sy;
};

// The factors are window size over 1363 by 768: 1280 / 1363 is about 0.9391 across and 720 / 768
// is 0.9375 down. kN is the smaller of the two, which on this window equals kY.
constexpr float kX = 1280.0f / 1363, kY = 0.9375f, kN = 0.9375f;

class CommonScaleTest : public CommonTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CommonScaleTest, ScalesPlacesAndAddsTheSprite) {
    const ScaleCase& c = GetParam();
    const char* name = c.fromFrame ? "bush01" : "sky";
    // The position is given as fractions of the window: 0.25 of 1280 is 320 and 0.5 of 720 is 360.
    // The last argument, 2, multiplies the window factor, so a uniform sprite ends at 1.875.
    engine::Sprite* s = c.make(name, 0.25f, 0.5f, parent_.get(), 7, c.stretch, 2);
    // The tolerance has to stay well below 0.003, the gap between 2 * kX and 2 * kY, or a
    // stretched sprite could not be told from a uniform one.
    EXPECT_NEAR(s->getScaleX(), c.sx, 1e-5);
    EXPECT_NEAR(s->getScaleY(), c.sy, 1e-5);
    EXPECT_FLOAT_EQ(s->getPosition().x, 320);
    EXPECT_FLOAT_EQ(s->getPosition().y, 360);
    EXPECT_EQ(s->getLocalZOrder(), 7);
    EXPECT_EQ(s->getParent(), parent_.get());
    EXPECT_FALSE(s->isShowingMissingBox());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CommonScaleTest,
    ::testing::Values(
        ScaleCase{"NewSpriteUniform", &Common::newSprite, false, false, 2 * kN, 2 * kN},
        ScaleCase{"NewSpriteStretch", &Common::newSprite, false, true, 2 * kX, 2 * kY},
        ScaleCase{"NewSpriteYUniform", &Common::newSprite_Y, false, false, 2 * kY, 2 * kY},
        ScaleCase{"NewSpriteYStretch", &Common::newSprite_Y, false, true, 2 * kX, 2 * kY},
        ScaleCase{"FromPlistUniform", &Common::newSpriteFromPlist, true, false, 2 * kN, 2 * kN},
        ScaleCase{"FromPlistStretch", &Common::newSpriteFromPlist, true, true, 2 * kX, 2 * kY},
        ScaleCase{"FromPlistYUniform", &Common::newSpriteFromPlist_Y, true, false, 2 * kY, 2 * kY},
        ScaleCase{"FromPlistYStretch", &Common::newSpriteFromPlist_Y, true, true, 2 * kX, 2 * kY}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// On 1280x720 the smaller factor is the height factor, so the table above cannot tell the two
// uniform rules apart. At 1024x768 the factors are about 0.751 across and 1 down, and the results
// differ.
TEST_F(CommonTest, UniformPlainVariantsUseTheSmallerFactorOnANarrowWindow) {
    setWindow(1024, 768, 1);
    engine::Sprite* plain = Common::newSprite("sky", 0, 0, parent_.get(), 0, false, 1);
    engine::Sprite* byHeight = Common::newSprite_Y("sky", 0, 0, parent_.get(), 0, false, 1);
    EXPECT_FLOAT_EQ(plain->getScaleX(), 1024.0f / 1363);
    EXPECT_FLOAT_EQ(byHeight->getScaleX(), 1.0f);
}

TEST_F(CommonTest, NewAnimationCountsUpFromOne) {
    engine::Animation* a = Common::newAnimation("bush%02d.png", 24, 0.05f, false);
    ASSERT_EQ(a->getFrames().size(), 24u);
    EXPECT_EQ(bushNumbers(a).front(), 1);
    EXPECT_EQ(bushNumbers(a).back(), 24);
    // Index 9 is the first two-digit number, so this also shows that the padded format gives
    // bush10 after bush09.
    EXPECT_EQ(bushNumbers(a)[9], 10);
    // 24 frames of 0.05 s each make 1.2 s.
    EXPECT_NEAR(a->getDuration(), 1.2f, 1e-5);
    EXPECT_EQ(a->getLoops(), 1u);
    EXPECT_FALSE(a->getRestoreOriginalFrame());
}

TEST_F(CommonTest, NewAnimation1CountsDownToOne) {
    engine::Animation* a = Common::newAnimation1("bush%02d.png", 24, 0.05f, true);
    ASSERT_EQ(a->getFrames().size(), 24u);
    EXPECT_EQ(bushNumbers(a).front(), 24);
    EXPECT_EQ(bushNumbers(a).back(), 1);
    EXPECT_EQ(bushNumbers(a)[1], 23);
    EXPECT_TRUE(a->getRestoreOriginalFrame());
}

TEST_F(CommonTest, NewAnimation2TakesBothEnds) {
    engine::Animation* a = Common::newAnimation2("bush%02d.png", 5, 9, 0.1f, false);
    // Both bounds are included, so 5 to 9 gives five frames, not four.
    EXPECT_EQ(bushNumbers(a), (std::vector<int>{5, 6, 7, 8, 9}));
}

TEST_F(CommonTest, EmptyRangesGiveAnimationsWithoutFrames) {
    EXPECT_TRUE(Common::newAnimation("bush%02d.png", 0, 0.1f, false)->getFrames().empty());
    EXPECT_TRUE(Common::newAnimation1("bush%02d.png", 0, 0.1f, false)->getFrames().empty());
    // A first number above the last counts as an empty range; it does not count downwards.
    EXPECT_TRUE(Common::newAnimation2("bush%02d.png", 9, 5, 0.1f, false)->getFrames().empty());
}

TEST_F(CommonTest, NormalAndAdjustScaleIncludeTheRetinaFactor) {
    setWindow(1280, 720, 2);
    engine::RefPtr<engine::Node> n = engine::Node::create();
    Common::setNormalScale(n.get());
    EXPECT_FLOAT_EQ(n->getScaleX(), kX * 2);
    EXPECT_FLOAT_EQ(n->getScaleY(), kY * 2);
    // Called on the node that already carries the normal scale: the result is kN * 2, or 1.875, on
    // both axes, so the call replaces the old scale and does not multiply it.
    Common::setAdjustScale(n.get());
    EXPECT_FLOAT_EQ(n->getScaleX(), kN * 2);
    EXPECT_FLOAT_EQ(n->getScaleY(), kN * 2);
}

TEST_F(CommonTest, ANameOfFortySevenCharactersIsTaken) {
    collectContentErrors();
    // 47 characters is the longest name accepted, counted without the extension.
    const std::string name(47, 'a');
    Common::newSprite(name.c_str(), 0, 0, parent_.get(), 0, false, 1);
    ASSERT_EQ(reported_.size(), 1u);  // the file is not there, but the name was accepted
    // The extension in the reported name shows that the lookup was reached; a name refused for its
    // length is reported without it, as the next test checks.
    EXPECT_EQ(reported_[0].name, name + ".png");
}

TEST_F(CommonTest, ALongerNameIsAContentErrorAndShowsTheMissingBox) {
    collectContentErrors();
    const std::string name(48, 'b');
    const std::string huge(5000, 'c');
    for (auto make : {&Common::newSprite, &Common::newSprite_Y, &Common::newSpriteFromPlist,
                      &Common::newSpriteFromPlist_Y}) {
        // Cleared for each factory, so the counts below start from zero every round.
        reported_.clear();
        engine::Sprite* s = make(name.c_str(), 0.5f, 0.5f, parent_.get(), 0, false, 1);
        ASSERT_NE(s, nullptr);
        // A refused name still yields a sprite that is added to the parent, so callers get a
        // usable pointer and not null.
        EXPECT_TRUE(s->isShowingMissingBox());
        EXPECT_EQ(s->getParent(), parent_.get());
        ASSERT_EQ(reported_.size(), 1u);
        EXPECT_EQ(reported_[0].name, name);
        make(huge.c_str(), 0, 0, parent_.get(), 0, false, 1);
        // The name of 5000 characters adds exactly one more report, bringing the count from 1 to
        // 2.
        EXPECT_EQ(reported_.size(), 2u);
    }
}

TEST_F(CommonTest, ALongerFrameNameIsAContentErrorAndLeftOut) {
    collectContentErrors();
    // Each formatted name is 66 characters long: 60 letters, two digits and the extension.
    const std::string format = std::string(60, 'd') + "%02d.png";
    engine::Animation* a = Common::newAnimation(format.c_str(), 3, 0.1f, false);
    EXPECT_TRUE(a->getFrames().empty());
    // One report per frame: the loop goes on after a refused name, and the animation itself is
    // still returned.
    EXPECT_EQ(reported_.size(), 3u);
}

TEST_F(CommonTest, AMissingFrameOrPictureIsAContentError) {
    collectContentErrors();
    engine::Sprite* s =
        Common::newSpriteFromPlist("no_such_frame", 0, 0, parent_.get(), 0, false, 1);
    EXPECT_TRUE(s->isShowingMissingBox());
    Common::newSprite("no_such_picture", 0, 0, parent_.get(), 0, false, 1);
    // 26 frames are asked for but only 24 exist, so 25 and 26 are reported and skipped while the
    // others stay.
    engine::Animation* a = Common::newAnimation("bush%02d.png", 26, 0.1f, false);
    EXPECT_EQ(a->getFrames().size(), 24u);
    // One report from each sprite and two from the animation, in call order. The assertion stops
    // the test here if there are fewer, since the lines below index the list.
    ASSERT_EQ(reported_.size(), 4u);
    EXPECT_EQ(reported_[0].kind, "frame");
    EXPECT_EQ(reported_[0].name, "no_such_frame.png");
    EXPECT_EQ(reported_[1].kind, "picture");
    EXPECT_EQ(reported_[2].name, "bush25.png");
    EXPECT_EQ(reported_[3].name, "bush26.png");
}

}  // namespace

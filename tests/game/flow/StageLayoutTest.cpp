// What the player must see or touch on every stage, in every window shape from 4:3 to 21:9 and
// on small windows: each control and the hero, wherever he can go, whole inside the window and
// under no control; the runner hero shown at the top edge while a jump takes him above it; and
// Grum's smash picture out of sight until it is called. The same with the left-handed layout,
// where the thumb controls are on the other side.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "game/actors/Counter.h"
#include "game/actors/Grum.h"
#include "game/actors/Tovan.h"
#include "game/app/OnScreen.h"
#include "game/bosses/LevelFiveMonsterScene.h"
#include "game/bosses/LevelFourMonsterScene.h"
#include "game/bosses/LevelOneMonsterScene.h"
#include "game/bosses/LevelThreeMonsterScene.h"
#include "game/bosses/LevelTwoMonsterScene.h"
#include "game/guide/PlayerOptions.h"
#include "tests/game/bosses/BossFixture.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace {

using boss_test::kFrame;

// A piece as the player sees it: its name and its box in window points.
struct Piece {
    std::string name;
    engine::Rect box;
};

// The box of a node and everything drawn under it, in window points.
engine::Rect shownBox(const engine::Node* node) {
    bool any = false;
    engine::Rect all;
    auto add = [&](const engine::Rect& r) {
        if (!any) {
            all = r;
            any = true;
            return;
        }
        const float x0 = std::min(all.minX(), r.minX()), y0 = std::min(all.minY(), r.minY());
        const float x1 = std::max(all.maxX(), r.maxX()), y1 = std::max(all.maxY(), r.maxY());
        all = {x0, y0, x1 - x0, y1 - y0};
    };
    std::vector<const engine::Node*> todo = {node};
    while (!todo.empty()) {
        const engine::Node* n = todo.back();
        todo.pop_back();
        if (!n->isVisible()) continue;
        const engine::Size size = n->getContentSize();
        // A layer fills the window whatever it shows: only its children count.
        const bool bLayer = dynamic_cast<const engine::Layer*>(n) != nullptr;
        if (!bLayer && size.width > 0 && size.height > 0 && n->getParent()) {
            const engine::Rect box = n->getBoundingBox();
            const engine::Node* parent = n->getParent();
            const engine::Vec2 a = parent->convertToWorldSpace(box.origin);
            const engine::Vec2 b = parent->convertToWorldSpace({box.maxX(), box.maxY()});
            add({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
        }
        for (const engine::Node* child : n->getChildren())
            todo.push_back(child);
    }
    return all;
}

std::string describe(const engine::Rect& r) {
    return std::to_string(static_cast<int>(r.minX())) + ".." +
           std::to_string(static_cast<int>(r.maxX())) + " x " +
           std::to_string(static_cast<int>(r.minY())) + ".." +
           std::to_string(static_cast<int>(r.maxY()));
}

// Boxes that share more than an edge.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// A window shape, and whether the layout is the left-handed one.
using Layout = std::tuple<engine::Size, bool>;

class StageLayoutTest : public boss_test::BossFixture,
                        public ::testing::WithParamInterface<Layout> {
  protected:
    void SetUp() override {
        BossFixture::SetUp();
        restartDriver(std::get<0>(GetParam()));
        PlayerOptions o;
        o.bLeftHanded = leftHanded();
        PlayerOptions::apply(o);
    }
    static bool leftHanded() { return std::get<1>(GetParam()); }

    // A control laid out for the right hand on that side of the window (`bRight`), and on the
    // other with the left-handed layout.
    static void expectSide(const char* what, const engine::Node* control, bool bRight,
                           bool bSwaps = leftHanded()) {
        const float x = shownBox(control).midX();
        EXPECT_EQ(x > 0.5f * winSize.width, bRight != bSwaps) << what << " at " << x;
    }

    // Each piece whole in the window, and none over another.
    static void expectInViewApart(const std::vector<Piece>& pieces) {
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Within half a point: the rounding of a turned picture's box.
            const engine::Rect& r = pieces[i].box;
            EXPECT_TRUE(OnScreen::inView(
                {r.minX() + 0.5f, r.minY() + 0.5f, r.size.width - 1, r.size.height - 1}))
                << pieces[i].name << " at " << describe(r);
            for (size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_FALSE(overlap(pieces[i].box, pieces[j].box))
                    << pieces[i].name << " at " << describe(pieces[i].box) << " and "
                    << pieces[j].name << " at " << describe(pieces[j].box);
        }
    }
    static std::vector<Piece> frameOf(const StageScene* stage) {
        // The ice stage's hero holds the top-left corner: its frame stays as it is.
        const bool bIce = dynamic_cast<const LevelTwoMonsterScene*>(stage) != nullptr;
        EXPECT_EQ(stage->otherSide(), leftHanded() && !bIce);
        expectSide("the pause button", stage->pPauseItem, false, stage->otherSide());
        expectSide("the counter", stage->pCounter, true, stage->otherSide());
        return {{"pause button", shownBox(stage->pPauseItem)},
                {"counter", shownBox(stage->pCounter)}};
    }

    RunnerScene* openRunner(int nWorld) {
        setLaunchScales();
        nStageNum = nNextStage = nWorld;
        bDragonStage = false;
        loadGroup(0);
        loadGroup(nWorld);
        engine::Scene* scene = runner_test::createStageScene(nWorld);
        RunnerScene* stage = runner_test::stageOf(scene);
        held_ = stage;
        runScene(scene);
        if (nWorld == 1) endVideo();
        return stage;
    }

    // A piece of the hero at each of two places the fight lets him reach, with the stage's.
    template <typename Place>
    void expectHeroReach(const StageScene* stage, engine::Node* hero, const char* what,
                         Place place) {
        for (int end = 0; end < 2; ++end) {
            place(end);
            std::vector<Piece> pieces = frameOf(stage);
            pieces.push_back(
                {std::string(what) + (end ? " at its top" : " at its bottom"), shownBox(hero)});
            expectInViewApart(pieces);
        }
    }

  private:
    engine::RefPtr<StageScene> held_;
};

TEST_P(StageLayoutTest, RunnerControlsAndHeroInViewAndTheSmashOutOfSight) {
    for (int nWorld = 1; nWorld <= 5; ++nWorld) {
        SCOPED_TRACE("runner " + std::to_string(nWorld));
        RunnerScene* stage = openRunner(nWorld);
        ASSERT_NE(stage, nullptr);
        driver().step();  // the hero's run has shown its first frame
        std::vector<Piece> controls = frameOf(stage);
        controls.push_back({"Grum's button", shownBox(stage->pGrum->pButton)});
        expectInViewApart(controls);
        expectSide("Grum's button", stage->pGrum->pButton, false);
        // Grum's button and the hero's picture share a corner on a 4:3 window, where he runs at
        // a quarter of a narrower width.
        std::vector<Piece> hero = frameOf(stage);
        hero.push_back({"the running hero", shownBox(stage->pTovan->pSprite)});
        expectInViewApart(hero);
        EXPECT_GE(shownBox(stage->pGrum->pSmash).minY(), winSize.height)
            << "Grum's smash peeks in at " << describe(shownBox(stage->pGrum->pSmash));
        EXPECT_FALSE(stage->pHeroMarker->isVisible());

        // A double jump's height: he is above the window, and his marker is at its top edge.
        stage->pTovan->setPositionY(winSize.height + 200 * fScaleY);
        stage->gameTimer(kFrame);
        ASSERT_TRUE(stage->pHeroMarker->isVisible());
        const engine::Rect marker = shownBox(stage->pHeroMarker);
        const engine::Rect jumper = shownBox(stage->pTovan->pSprite);
        ASSERT_GT(jumper.midY(), winSize.height);
        EXPECT_TRUE(OnScreen::inView(marker)) << describe(marker);
        EXPECT_NEAR(marker.maxY(), winSize.height, 1);
        EXPECT_NEAR(marker.midX(), jumper.midX(), 0.05f * jumper.size.width);
        EXPECT_LT(marker.size.height, 0.5f * jumper.size.height) << "a small copy of him";
        // Back down, the marker goes.
        stage->pTovan->setPositionY(Tovan::initY());
        stage->gameTimer(kFrame);
        EXPECT_FALSE(stage->pHeroMarker->isVisible());
    }
}

TEST_P(StageLayoutTest, BossControlsAndHeroInViewWhereverTheyGo) {
    {
        SCOPED_TRACE("forest boss");
        expectInViewApart(frameOf(openBoss<LevelOneMonsterScene>(1)));
    }
    {
        SCOPED_TRACE("ice boss");
        auto* ice = openBoss<LevelTwoMonsterScene>(2);
        expectHeroReach(ice, ice->pShield, "the hero", [&](int end) {
            ice->pShield->setPositionY(end ? ice->bandTop() : ice->bandBottom());
        });
    }
    {
        SCOPED_TRACE("cloud boss");
        auto* cloud = openBoss<LevelThreeMonsterScene>(3);
        std::vector<Piece> pieces = frameOf(cloud);
        pieces.push_back({"fire button", shownBox(cloud->pFireItem)});
        expectInViewApart(pieces);
        expectSide("the fire button", cloud->pFireItem, true);
        // The bow keeps its corner, the fire button clear of it at every aim.
        for (const float fAim :
             {LevelThreeMonsterScene::kBowLowest, 0.0f, LevelThreeMonsterScene::kBowHighest}) {
            cloud->pBow->setRotation(fAim);
            SCOPED_TRACE("the bow at " + std::to_string(fAim));
            pieces.back() = {"the bow", shownBox(cloud->pBow)};
            pieces.push_back({"fire button", shownBox(cloud->pFireItem)});
            expectInViewApart(pieces);
            pieces.pop_back();
        }
        EXPECT_LT(shownBox(cloud->pBow).midX(), 0.5f * winSize.width);
    }
    {
        SCOPED_TRACE("dark-sun boss");
        auto* darkSun = openBoss<LevelFourMonsterScene>(4);
        std::vector<Piece> pieces = frameOf(darkSun);
        pieces.push_back({"left button", shownBox(darkSun->pThrowItemLeft)});
        pieces.push_back({"middle button", shownBox(darkSun->pThrowItemMiddle)});
        pieces.push_back({"right button", shownBox(darkSun->pThrowItemRight)});
        expectInViewApart(pieces);
    }
    {
        SCOPED_TRACE("sea boss");
        // The boat sits in the sea, its keel under the waves: across, all of it is in view.
        auto* sea = openBoss<LevelFiveMonsterScene>(5);
        engine::Sprite* boat = sea->pBoat;
        expectInViewApart(frameOf(sea));
        for (const float x : {sea->boatLeftmost(), sea->boatRightmost()}) {
            boat->setPositionX(x);
            const engine::Rect box = shownBox(boat);
            EXPECT_GE(box.minX(), -0.5f) << describe(box);
            EXPECT_LE(box.maxX(), winSize.width + 0.5f) << describe(box);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StageLayoutTest,
    ::testing::Combine(::testing::Values(engine::Size{800, 600}, engine::Size{1024, 768},
                                         engine::Size{1280, 800}, engine::Size{1280, 720},
                                         engine::Size{1363, 768}, engine::Size{1366, 768},
                                         engine::Size{1920, 1080}, engine::Size{2340, 1080},
                                         engine::Size{2560, 1080}, engine::Size{640, 360},
                                         engine::Size{320, 180}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<Layout>& param) {
        const engine::Size size = std::get<0>(param.param);
        return std::to_string(static_cast<int>(size.width)) + "x" +
               std::to_string(static_cast<int>(size.height)) +
               (std::get<1>(param.param) ? "LeftHanded" : "");
    });

}  // namespace

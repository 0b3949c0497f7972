// The world map's progress display: how much of the path each "curLevel" shows, the unlock
// animation's order, timing and sounds, where the pawn stands, and the icons' idle motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentPath.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "game/app/Globals.h"
#include "tests/game/menu/MenuFixture.h"
#include "tests/support/TempDir.h"

namespace menu_test {
namespace {

using engine::Sprite;
using engine::Vec2;

// Opens the world map at chosen progress levels, steps its clock frame by frame and compares the
// live sprites, the recorded audio calls and the pawn with tables of expected values. A test calls
// openMap first, which restarts since(), then moves time with advanceTo() or single driver steps
// and reads the scene afterwards. Tests that need a frame's exact look record a sample after every
// step and pick one by time through sampleAt(). The globals bShowLevelAnim and bSoundStatus, the
// audio log and the driver's clock are shared with the map, so a test sets or clears them at a
// fixed point around openMap.
constexpr float kFrame = testing_support::TestDriver::kFrame;
constexpr const char* kLine = "snd/stage_line_appear.mp3";
constexpr const char* kPopup = "snd/new_stage_popup.mp3";

// Returns the cache's own frame object. The tests compare frame pointers, so a sprite passes by
// using that very object, not one that merely looks the same.
engine::SpriteFrame* frameNamed(const std::string& name) {
    return engine::SpriteFrameCache::instance().findSpriteFrame(name);
}

class MenuProgressTest : public MenuFixture {};

// Per "curLevel": the first piece its unlock animation reveals and the last piece shown.
struct ChainCase {
    // Both are indices into the path chain, counted from 0. Pieces below firstNew were there
    // before the unlock, firstNew to lastShown are the new stretch, and those past lastShown stay
    // hidden.
    int level, firstNew, lastShown;
};
// For levels 1 to 5 lastShown is the icon of that world, the same number as kIconIndex[level - 1],
// and firstNew is one past the previous row's lastShown. Level 3, for example, adds dashes 5 to 7
// and the cloud icon at 8. Level 6 has no new icon, just the dash at 13.
constexpr ChainCase kChain[] = {{1, 0, 1},  {2, 2, 4},   {3, 5, 8},
                                {4, 9, 10}, {5, 11, 12}, {6, 13, 13}};

TEST_F(MenuProgressTest, ChainPiecesStandOnTheMapInPathOrder) {
    struct Piece {
        const char* frame;
        float fx, fy, rotation;
    };
    // Positions are fractions of the map picture from its lower left; piece 1 is expected at 0.39
    // * 2048 = 798.72 and 0.24 * 768 = 184.32. The order matters, because kChain and kIconIndex
    // refer to pieces by their place in this list.
    const Piece pieces[MenuScene::kPathLength] = {
        {"red_dash.png", 0.32f, 0.16f, -50}, {"forest01.png", 0.39f, 0.24f, 0},
        {"red_dash.png", 0.47f, 0.20f, 0},   {"red_dash.png", 0.52f, 0.15f, -10},
        {"ice01.png", 0.60f, 0.19f, 0},      {"red_dash.png", 0.53f, 0.31f, 30},
        {"red_dash.png", 0.48f, 0.40f, 5},   {"red_dash.png", 0.42f, 0.46f, -10},
        {"cloud01.png", 0.33f, 0.57f, 0},    {"red_dash.png", 0.42f, 0.57f, -35},
        {"darksun01.png", 0.50f, 0.64f, 0},  {"red_dash.png", 0.55f, 0.51f, 0},
        {"sea01.png", 0.62f, 0.51f, 0},      {"red_dash.png", 0.67f, 0.42f, 0},
    };
    useWindow({1280, 720});  // the chain is in the map's own units, whatever the window
    MenuScene* m = openMap(6, false, 5);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < MenuScene::kPathLength; ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        Sprite* piece = m->getPathSprite(i);
        EXPECT_EQ(piece->getParent(), m->getMapSprite());
        EXPECT_EQ(piece->getLocalZOrder(), 0);
        EXPECT_EQ(piece->getSpriteFrame(), frameNamed(pieces[i].frame));
        EXPECT_NEAR(piece->getPositionX(), pieces[i].fx * kMapSize.width, 1e-3);
        EXPECT_NEAR(piece->getPositionY(), pieces[i].fy * kMapSize.height, 1e-3);
        EXPECT_FLOAT_EQ(piece->getRotation(), pieces[i].rotation);
    }
    // A wrong count has to end the test here, since the loop below indexes the five icons without
    // a check.
    ASSERT_EQ(m->getWorldIcons().size(), 5u);
    // The icons must be the same sprite objects as the chain's pieces, not copies on top of them,
    // so that showing or fading a piece also changes the icon.
    for (int w = 0; w < 5; ++w)
        EXPECT_EQ(m->getWorldIcons()[w].get(), m->getPathSprite(kIconIndex[w]))
            << "world " << w + 1;
    EXPECT_EQ(m->getPawn()->getParent(), m->getMapSprite());
    // The pieces have order 0, so 10 keeps the pawn drawn in front of the icons and dashes it
    // walks over.
    EXPECT_EQ(m->getPawn()->getLocalZOrder(), 10);
    EXPECT_EQ(m->getPawn()->getSpriteFrame(), frameNamed("pawn.png"));
}

TEST_F(MenuProgressTest, AMapPictureThatCannotBeShownKeepsTheWorldsInTheirPlaces) {
    testing_support::TempDir damaged;
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the map reads it. Binary mode keeps the line-end bytes of the signature unchanged.
    std::ofstream(damaged.file("house_tower_written.png"), std::ios::binary)
        << "\x89PNG\r\n\x1a\n damaged past its signature";
    // The damaged folder comes first so that its file hides the good picture of the same name,
    // while everything else is still found in the normal content.
    engine::ContentPath::setSearchPaths({damaged.path().string(), contentDirectory()});
    // A texture already in the cache would be used without reading the file, and the damaged
    // picture would never be met.
    engine::TextureCache::instance().removeTextureForKey("house_tower_written.png");
    useWindow({1280, 720});
    std::vector<std::string> reported;
    // The handler must be in place before openMap, where the picture is loaded. It collects kind
    // and name and ignores the third argument, so the wording of the message is free to change.
    engine::ContentError::setStrictHandler(
        [&](const std::string& kind, const std::string& name, const std::string&) {
            reported.push_back(kind + ":" + name);
        });
    MenuScene* m = openMap(3, false, 2);
    ASSERT_NE(m, nullptr);
    // Comparing the whole list also proves that the failure is reported once and that no other
    // content fails along with it.
    EXPECT_EQ(reported, std::vector<std::string>{"picture:house_tower_written.png"});
    EXPECT_TRUE(m->getMapSprite()->isShowingMissingBox());
    EXPECT_EQ(m->getMapSprite()->getContentSize(), kMapSize) << "the stand-in has the map's size";
    // All five places are checked although worlds 4 and 5 are still locked at level 3: hidden
    // icons get their positions too.
    for (int w = 1; w <= 5; ++w) {
        const Vec2 at = m->getWorldIcons()[static_cast<size_t>(w - 1)]->getPosition();
        EXPECT_NEAR(at.x, iconPlace(w).x, 1e-3) << "world " << w;
        EXPECT_NEAR(at.y, iconPlace(w).y, 1e-3) << "world " << w;
    }
    EXPECT_NEAR(m->getPawn()->getPositionX(), belowIcon(2).x, 1e-3);
    EXPECT_NEAR(m->getPawn()->getPositionY(), belowIcon(2).y, 1e-3);
    // The newest world answers a tap where it stands on a good map.
    tapMap(iconPlace(3));
    EXPECT_EQ(effects("snd/click.mp3"), 1);
}

TEST_F(MenuProgressTest, WithoutTheAnimationTheChainEndsAtTheNewestWorld) {
    for (const ChainCase& c : kChain) {
        SCOPED_TRACE("curLevel " + std::to_string(c.level));
        // Level 6 means every world is beaten, but there is no sixth icon, so the pawn is placed
        // at world 5.
        MenuScene* m = openMap(c.level, false, std::min(c.level, 5));
        ASSERT_NE(m, nullptr);
        // The longest unlock, that of level 3, pops its last piece at 1.9 s and settles by 2.35 s.
        // At 3 s an animation started by mistake would have left its sounds in the log.
        advanceTo(3);
        for (int i = 0; i < MenuScene::kPathLength; ++i) {
            const bool shown = i <= c.lastShown;
            EXPECT_EQ(m->getPathSprite(i)->isVisible(), shown) << "piece " << i;
            EXPECT_EQ(m->getPathSprite(i)->getOpacity(), shown ? 255 : 0) << "piece " << i;
        }
        EXPECT_FALSE(bShowLevelAnim);
        EXPECT_EQ(effects(kLine) + effects(kPopup), 0);
    }
}

TEST_F(MenuProgressTest, UnlockAnimationRevealsTheNewestStretchOnce) {
    for (const ChainCase& c : kChain) {
        SCOPED_TRACE("curLevel " + std::to_string(c.level));
        MenuScene* m = openMap(c.level, true);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(bShowLevelAnim) << "the request is taken";
        // No time has been stepped here yet. New pieces are already visible but have opacity 0: at
        // level 3 pieces 0 to 4 are opaque, 5 to 8 are visible and transparent, and 9 to 13 are
        // hidden.
        for (int i = 0; i < MenuScene::kPathLength; ++i) {
            EXPECT_EQ(m->getPathSprite(i)->isVisible(), i <= c.lastShown) << "piece " << i;
            EXPECT_EQ(m->getPathSprite(i)->getOpacity(), i < c.firstNew ? 255 : 0) << "piece " << i;
        }
        advanceTo(3);
        for (int i = 0; i < MenuScene::kPathLength; ++i) {
            const bool shown = i <= c.lastShown;
            EXPECT_EQ(m->getPathSprite(i)->isVisible(), shown) << "piece " << i;
            EXPECT_EQ(m->getPathSprite(i)->getOpacity(), shown ? 255 : 0) << "piece " << i;
        }
        // The pop-in changes an icon's scale, so this catches one left at an in-between size.
        // Locked icons are included and must be at 1 as well.
        for (const auto& icon : m->getWorldIcons())
            EXPECT_FLOAT_EQ(icon->getScale(), 1.0f);
    }
}

// One frame's look of a piece.
struct Sample {
    double t;
    int opacity;
    float scale;
};

// The sample of the frame nearest to time t; any record with a member t.
template <typename Record>
const Record& sampleAt(const std::vector<Record>& samples, double t) {
    // The vector must not be empty, as element 0 is taken without a check. On a tie the earlier
    // sample wins because the comparison is strict.
    size_t best = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (std::abs(samples[i].t - t) < std::abs(samples[best].t - t)) best = i;
    return samples[best];
}

TEST_F(MenuProgressTest, UnlockAnimationPopsPiecesInTurnWithTheirSounds) {
    struct Pop {
        int index;
        double at;
        const char* sound;
    };
    struct Case {
        int level;
        std::vector<Pop> pops;
    };
    // The first piece pops at 1.0 s and the next ones follow 0.3 s apart, so piece k of a row is
    // due at 1.0 + 0.3 * k; the cloud, k = 3, comes at 1.9. Level 6 is absent because its dash
    // makes no sound, which the next test covers.
    const Case cases[] = {
        {1, {{0, 1.0, kLine}, {1, 1.3, kPopup}}},
        {2, {{2, 1.0, kLine}, {3, 1.3, kLine}, {4, 1.6, kPopup}}},
        {3, {{5, 1.0, kLine}, {6, 1.3, kLine}, {7, 1.6, kLine}, {8, 1.9, kPopup}}},
        {4, {{9, 1.0, kLine}, {10, 1.3, kPopup}}},
        {5, {{11, 1.0, kLine}, {12, 1.3, kPopup}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("curLevel " + std::to_string(c.level));
        MenuScene* m = openMap(c.level, true);
        ASSERT_NE(m, nullptr);
        audio().clearCalls();
        std::vector<std::pair<double, std::string>> heard;
        std::vector<std::vector<Sample>> looks(c.pops.size());
        // Reading after each step ties a sound or a look to the frame that produced it.
        while (since() < 3) {
            driver().step();
            for (const auto& call : audio().calls())
                if (call.name == "playEffect") heard.emplace_back(since(), call.path);
            // Without this the same call would be read again on every later frame and heard would
            // grow past one entry per piece.
            audio().clearCalls();
            for (size_t k = 0; k < c.pops.size(); ++k) {
                Sprite* piece = m->getPathSprite(c.pops[k].index);
                looks[k].push_back({since(), piece->getOpacity(), piece->getScale()});
            }
        }
        // The loop below indexes heard by piece, so a missing sound must stop the test here.
        ASSERT_EQ(heard.size(), c.pops.size());
        for (size_t k = 0; k < c.pops.size(); ++k) {
            const Pop& pop = c.pops[k];
            SCOPED_TRACE("piece " + std::to_string(pop.index));
            EXPECT_NEAR(heard[k].first, pop.at, 1e-3);
            EXPECT_EQ(heard[k].second, pop.sound);
            // One frame early the piece must still be transparent, and 0.1 s after its moment the
            // fade must be complete.
            EXPECT_EQ(sampleAt(looks[k], pop.at - kFrame).opacity, 0);
            EXPECT_EQ(sampleAt(looks[k], pop.at + 0.1).opacity, 255);
            // This compares pointers, not text. It works because the table is filled from kPopup
            // itself; a path written out again in the table might not compare equal.
            const bool icon = pop.sound == kPopup;
            if (!icon) {
                EXPECT_FLOAT_EQ(sampleAt(looks[k], pop.at + 0.5).scale, 1.0f);
                continue;
            }
            // The icon grows from half size past its size and settles: 1.2, 0.8, 1.1, 1.0.
            EXPECT_NEAR(sampleAt(looks[k], pop.at + 0.1).scale, 0.5f, 1e-3);
            EXPECT_NEAR(sampleAt(looks[k], pop.at + 0.2).scale, 1.2f, 1e-3);
            EXPECT_NEAR(sampleAt(looks[k], pop.at + 0.3).scale, 0.8f, 1e-3);
            // The 1.1 turn is sought as a maximum with a wider tolerance, since no frame has to
            // fall exactly on it. The window opens after +0.3 s because the earlier 1.2 peak would
            // otherwise be found instead.
            float peak = 0;
            for (const Sample& s : looks[k])
                if (s.t > pop.at + 0.3 + 1e-6 && s.t < pop.at + 0.44)
                    peak = std::max(peak, s.scale);
            EXPECT_NEAR(peak, 1.1f, 0.02f);
            EXPECT_FLOAT_EQ(sampleAt(looks[k], pop.at + 0.45).scale, 1.0f);
        }
    }
}

TEST_F(MenuProgressTest, LastUnlockShowsTheFinalDashAndWalksThePawnInSilence) {
    MenuScene* m = openMap(6, true);
    ASSERT_NE(m, nullptr);
    // Drops what was recorded while the map opened, such as its music, so that the final check
    // sees sounds from the animation alone.
    audio().clearCalls();
    Sprite* dash = m->getPathSprite(13);
    Sprite* pawn = m->getPawn();
    // The map was opened with the default icon number 1, yet the pawn must start below world 5:
    // with the unlock animation the progress decides, not the icon number.
    const Vec2 start = belowIcon(5);
    const Vec2 castle{0.75f * kMapSize.width, 0.37f * kMapSize.height};
    EXPECT_NEAR(pawn->getPositionX(), start.x, 1e-3);
    EXPECT_NEAR(pawn->getPositionY(), start.y, 1e-3);

    advanceTo(1.0 - kFrame);
    EXPECT_TRUE(dash->isVisible());
    EXPECT_EQ(dash->getOpacity(), 0);
    advanceTo(1.1);
    EXPECT_EQ(dash->getOpacity(), 255);
    advanceTo(1.2);
    EXPECT_NEAR(pawn->getPositionX(), start.x, 1e-3) << "still waiting";
    // The pawn has not moved at 1.2 s, but its waiting time already counts as a running action.
    EXPECT_GT(pawn->getNumberOfRunningActions(), 0);
    advanceTo(1.7);
    // The walk lasts from 1.2 to 2.2 s, so 1.7 is its middle. The end point depends on the boss
    // button and is not known yet, which is why the value is kept and compared later.
    const float fHalfWay = pawn->getPositionX();
    advanceTo(2.2);
    // At the castle, or just left of it where the boss button at the right edge stands over it
    // (as on this 1363x768 window).
    const Vec2 end = pawn->getPosition();
    EXPECT_NEAR(end.y, castle.y, 1e-3);
    EXPECT_LE(end.x, castle.x);
    EXPECT_GT(end.x, castle.x - pawn->getContentSize().width);
    EXPECT_NEAR(fHalfWay, (start.x + end.x) / 2, 1.0f) << "half way at half time";
    const engine::Rect box = pawn->getBoundingBox();
    // The pawn's box is in map units, while the button's box is in window points. The origin is
    // converted through the map and the size is multiplied by the map's scale before the two are
    // compared.
    const engine::Rect shown(m->getMapSprite()->convertToWorldSpace(box.origin),
                             engine::Size{box.size.width * m->getMapSprite()->getScale(),
                                          box.size.height * m->getMapSprite()->getScale()});
    EXPECT_FALSE(shown.intersectsRect(m->getDragonButton()->getBoundingBox()));
    // Gives the finished walk one more frame to leave the pawn's list of actions.
    driver().step();
    EXPECT_EQ(pawn->getNumberOfRunningActions(), 0);
    // The streamed text is evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(audio().calls().empty()) << audio().calls().front().path;
}

TEST_F(MenuProgressTest, SoundOffMapPlaysNoMusicAndSilentPopIns) {
    for (const ChainCase& c : kChain) {
        SCOPED_TRACE("curLevel " + std::to_string(c.level));
        // Must be set before openMap, because the music starts while the map opens. The log is not
        // cleared afterwards, so the check below covers the opening as well as the pop-ins.
        bSoundStatus = false;
        MenuScene* m = openMap(c.level, true);
        ASSERT_NE(m, nullptr);
        advanceTo(3);
        EXPECT_TRUE(audio().calls().empty()) << audio().calls().front().path;
        EXPECT_EQ(m->getPathSprite(c.lastShown)->getOpacity(), 255) << "the pieces still appear";
    }
}

TEST_F(MenuProgressTest, SoundOnMapStartsItsLoopedMusic) {
    openMap(2, false);
    EXPECT_EQ(audio().countCalls("playMusic", "snd/Rvx_menu_looped.mp3"), 1);
    EXPECT_EQ(audio().currentMusic(), "snd/Rvx_menu_looped.mp3");
    EXPECT_TRUE(audio().isMusicLooping());
}

TEST_F(MenuProgressTest, PawnStandsWhereTheProgressSays) {
    struct Case {
        const char* name;
        int level;
        bool animation;
        int iconNum;
        Vec2 expected;
    };
    // With the animation the pawn waits below the world before the newest one, or at the start of
    // the path at level 1. Without it, icon numbers 1 to 5 name the world. Numbers outside that
    // range fall back to world level - 1, so level 3 with 0 or 9 gives world 2.
    const Case cases[] = {
        {"fresh install: at the start of the path",
         1,
         true,
         0,
         {0.2f * kMapSize.width, 0.17f * kMapSize.height}},
        {"ice just opened: below the forest", 2, true, 0, belowIcon(1)},
        {"dark sun just opened: below the cloud", 4, true, 0, belowIcon(3)},
        {"back from the ice stage: below the ice", 5, false, 2, belowIcon(2)},
        {"back from the sea stage: below the sea", 6, false, 5, belowIcon(5)},
        {"back from the forest with every world open", 6, false, 1, belowIcon(1)},
        {"no world to stand at: stays below the last beaten one", 3, false, 0, belowIcon(2)},
        {"a world past the sea: stays below the last beaten one", 3, false, 9, belowIcon(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuScene* m = openMap(c.level, c.animation, c.iconNum);
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(m->getPawn()->getPositionX(), c.expected.x, 1e-3);
        EXPECT_NEAR(m->getPawn()->getPositionY(), c.expected.y, 1e-3);
    }
    EXPECT_TRUE(engine::Log::contains("nIconNum 9"));
}

TEST_F(MenuProgressTest, IconsIdleAndBobAfterWaitsDrawnFromTheClockSeed) {
    struct Waits {
        long idle[5], bob[5];
    };
    // Repeats the map's draws: seed, then an idle wait and a bob wait for each icon in world
    // order, each 4, 5 or 6 s. The order is part of the expectation, since one extra or swapped
    // draw in the map would shift the later waits.
    auto predict = [](int64_t seconds) {
        Waits w{};
        srand48(static_cast<long>(seconds));
        for (int i = 0; i < 5; ++i) {
            w.idle[i] = 4 + lrand48() % 3;
            w.bob[i] = 4 + lrand48() % 3;
        }
        return w;
    };
    const char* firstFrames[5] = {"forest01.png", "ice01.png", "cloud01.png", "darksun01.png",
                                  "sea01.png"};
    const char* secondFrames[5] = {"forest02.png", "ice02.png", "cloud02.png", "darksun02.png",
                                   "sea02.png"};
    const int64_t seeds[] = {1700000000, 1700000001};
    const Waits first = predict(seeds[0]), second = predict(seeds[1]);
    ASSERT_NE(std::vector<long>(first.idle, first.idle + 5),
              std::vector<long>(second.idle, second.idle + 5))
        << "the two clock values must give different waits to tell the seed apart";

    for (int64_t seed : seeds) {
        SCOPED_TRACE("clock " + std::to_string(seed));
        const Waits waits = predict(seed);
        // The clock must be set before the map is built, as the seed is taken from it then. The
        // predict call above has used up numbers of the same global generator, so the waits match
        // only if the map seeds it again.
        driver().clock().set(seed, 0);
        MenuScene* m = openMap(6, false, 5);
        ASSERT_NE(m, nullptr);
        struct Look {
            double t;
            engine::SpriteFrame* frame;
            float y;
        };
        std::vector<std::vector<Look>> looks(5);
        // The latest bob begins at 6 s and ends at 7.5, so 8 s of samples cover every check below.
        while (since() < 8) {
            driver().step();
            for (int i = 0; i < 5; ++i) {
                Sprite* icon = m->getWorldIcons()[i].get();
                looks[i].push_back({since(), icon->getSpriteFrame(), icon->getPositionY()});
            }
        }
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE("world " + std::to_string(i + 1));
            const double idle = static_cast<double>(waits.idle[i]);
            const double bob = static_cast<double>(waits.bob[i]);
            const float base = iconPlace(i + 1).y;
            EXPECT_EQ(sampleAt(looks[i], idle - kFrame).frame, frameNamed(firstFrames[i]));
            // The second picture may appear up to four frames after the wait ends.
            EXPECT_EQ(sampleAt(looks[i], idle + 4 * kFrame).frame, frameNamed(secondFrames[i]));
            EXPECT_NEAR(sampleAt(looks[i], bob - kFrame).y, base, 1e-3);
            // One bob takes 1.5 s: 15 map units up at 0.5 s, 15 below the base at 1.0 and back at
            // 1.5. The base comes from the map's fractions, so drift in the resting place would
            // show too.
            EXPECT_NEAR(sampleAt(looks[i], bob + 0.5).y, base + 15, 1e-3);
            EXPECT_NEAR(sampleAt(looks[i], bob + 1.0).y, base - 15, 1e-3);
            EXPECT_NEAR(sampleAt(looks[i], bob + 1.5).y, base, 1e-3);
        }
    }
}

}  // namespace
}  // namespace menu_test

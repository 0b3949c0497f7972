// Every screen played with keys and a gamepad as the desktop host plays them: the key map names
// the action, the screen says where it acts, and the touches and tilts made of it reach the
// screen's own controls: the map's worlds, sound switch and boss window, the pause overlay, the
// runner's moves and each boss's weapon.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <vector>

#include "desktop/GestureKeys.h"
#include "game/actors/Counter.h"
#include "game/actors/Grum.h"
#include "game/actors/Tovan.h"
#include "game/bosses/LevelFiveMonsterScene.h"
#include "game/bosses/LevelFourMonsterScene.h"
#include "game/bosses/LevelOneMonsterScene.h"
#include "game/bosses/LevelThreeMonsterScene.h"
#include "game/bosses/LevelTwoMonsterScene.h"
#include "game/flow/KeyHighlight.h"
#include "game/flow/LoadScene.h"
#include "game/flow/RoutingCode.h"
#include "game/menu/MenuScene.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace {

using desktop::GestureKeys;
using stage_test::kFollowUpFrames;
using stage_test::kPopInFrames;

SDL_Event keyEvent(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event buttonEvent(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

// A key or a gamepad button, by name for the messages.
struct Press {
    const char* pName;
    std::function<SDL_Event(bool down)> event;
};
Press key(SDL_Keycode k) {
    return {SDL_GetKeyName(k), [k](bool down) { return keyEvent(k, down); }};
}
Press pad(SDL_GameControllerButton b) {
    return {SDL_GameControllerGetStringForButton(b),
            [b](bool down) { return buttonEvent(b, down); }};
}

class KeyControlsTest : public runner_test::RunnerFixture {
  protected:
    // One frame as the desktop host runs it: the input due, the held fingers' moves and the
    // tilt readings, then the game's frame.
    void frame() {
        engine::EventDispatcher& input = driver().director().getEventDispatcher();
        const double now = driver().director().getGameTime();
        for (const host::InputEvent& e : queue_.takeDue(frame_))
            host::InputQueue::dispatch(e, input, now);
        keys_.moveHeldFingers(frame_, testing_support::TestDriver::kFrame, queue_);
        keys_.tick(input, now, testing_support::TestDriver::kFrame);
        driver().step();
        ++frame_;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Pressed, held for that many frames, let go, and the frames of what it started.
    void hold(const Press& p, int nFrames, int after = 6) {
        ASSERT_TRUE(keys_.handle(p.event(true), frame_, queue_)) << p.pName;
        frames(nFrames);
        ASSERT_TRUE(keys_.handle(p.event(false), frame_, queue_)) << p.pName;
        frames(after);
    }
    void tap(const Press& p) { hold(p, 1); }
    // Frames until the condition holds, at most n; whether it did.
    bool until(const std::function<bool()>& done, int n = 600) {
        for (int i = 0; i < n && !done(); ++i)
            frame();
        return done();
    }

    template <typename Stage>
    Stage* openBoss(int nWorld) {
        setLaunchScales();
        nStageNum = nWorld;
        nNextStage = nWorld + 5;
        bDragonStage = true;
        loadGroup(0);
        loadGroup(nWorld + 5);
        engine::Scene* scene = Stage::createScene();
        auto* stage = dynamic_cast<Stage*>(scene->getChildren().front());
        held_ = stage;
        runScene(scene);
        return stage;
    }
    MenuScene* openMap(int level) {
        setLaunchScales();
        store().setInteger("curLevel", level);
        bShowLevelAnim = false;
        nIconNum = std::min(level, MenuScene::kWorldCount);
        loadGroup(0);
        engine::Scene* scene = MenuScene::createScene();
        auto* map = dynamic_cast<MenuScene*>(scene->getChildren().front());
        held_ = map;
        runScene(scene);
        return map;
    }
    bool leftTheMap(const MenuScene* map) {
        engine::Scene* scene = runningScene();
        return scene && !scene->getChildren().empty() && scene->getChildren().front() != map;
    }
    template <typename Layer>
    bool runs() {
        engine::Scene* scene = runningScene();
        return scene && !scene->getChildren().empty() &&
               dynamic_cast<Layer*>(scene->getChildren().front());
    }
    bool loadingSceneRuns() { return runs<LoadScene>(); }

    GestureKeys keys_;
    host::InputQueue queue_;
    int64_t frame_ = 0;

  private:
    engine::RefPtr<engine::Node> held_;
};

TEST_F(KeyControlsTest, OnTheMapTheArrowsChooseAnOpenWorldAndConfirmGoesThere) {
    MenuScene* map = openMap(3);
    EXPECT_FALSE(map->keyHighlight()->isShown()) << "no highlight before a key";
    EXPECT_EQ(map->keyWorld(), 3) << "the newest world first";
    const struct {
        Press press;
        int world;
    } moves[] = {
        {key(SDLK_LEFT), 2},  {key(SDLK_a), 1},  {pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT), 1},
        {key(SDLK_RIGHT), 2}, {key(SDLK_d), 3},  {pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 3},
        {key(SDLK_DOWN), 2},  {key(SDLK_UP), 3}, {key(SDLK_LEFT), 2},
    };
    for (const auto& m : moves) {
        tap(m.press);
        EXPECT_EQ(map->keyWorld(), m.world) << m.press.pName;
    }
    EXPECT_TRUE(map->keyHighlight()->isShown());
    EXPECT_EQ(map->keyHighlight()->chosen(), map->getWorldIcons()[1].get());
    tap(key(SDLK_RETURN));
    // Off to the loading scene, which may be done already.
    EXPECT_TRUE(until([&] { return leftTheMap(map); }));
    EXPECT_EQ(nNextStage, 2);
}

TEST_F(KeyControlsTest, OnTheMapAKeyAndAButtonToggleTheSound) {
    openMap(1);
    ASSERT_TRUE(bSoundStatus);
    tap(key(SDLK_v));
    EXPECT_FALSE(bSoundStatus);
    tap(pad(SDL_CONTROLLER_BUTTON_BACK));
    EXPECT_TRUE(bSoundStatus);
    // Before every boss is beaten the boss window stays shut.
    tap(key(SDLK_b));
    EXPECT_FALSE(
        dynamic_cast<MenuScene*>(runningScene()->getChildren().front())->isBossWindowOpen());
}

TEST_F(KeyControlsTest, TheBossWindowOpensWithAKeyAndTheArrowsChooseInIt) {
    MenuScene* map = openMap(MenuScene::kAllWorldsBeaten);
    tap(key(SDLK_b));
    ASSERT_TRUE(map->isBossWindowOpen());
    EXPECT_EQ(map->keyHighlight()->chosen(), map->getBossButton(0));
    const struct {
        Press press;
        int boss;
    } moves[] = {
        {key(SDLK_RIGHT), 2}, {key(SDLK_DOWN), 5}, {key(SDLK_LEFT), 4},
        {key(SDLK_UP), 1},    {key(SDLK_DOWN), 4}, {pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT), 3},
    };
    for (const auto& m : moves) {
        tap(m.press);
        EXPECT_EQ(map->keyBoss(), m.boss) << m.press.pName;
    }
    tap(key(SDLK_ESCAPE));
    EXPECT_FALSE(map->isBossWindowOpen());
    tap(pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    ASSERT_TRUE(map->isBossWindowOpen());
    frames(60);  // the buttons pop in
    tap(pad(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(until([&] { return leftTheMap(map); }));
    EXPECT_EQ(nNextStage, routing::bossCode(3));
}

TEST_F(KeyControlsTest, ThePauseOverlayResumesWithThePauseKeyAndTakesItsButtonsByKey) {
    RunnerScene* stage = openStage(2, true);
    for (const Press& pause : {key(SDLK_ESCAPE), key(SDLK_p), pad(SDL_CONTROLLER_BUTTON_START)}) {
        tap(pause);
        ASSERT_TRUE(stage->pauseOverlay.isPaused()) << pause.pName;
        frames(kPopInFrames);
        EXPECT_EQ(stage->overlayChoice(), 1) << "Resume first";
        EXPECT_EQ(stage->keyHighlight()->chosen(), stage->pPlayItem);
        tap(pause);
        frames(kFollowUpFrames);
        EXPECT_FALSE(stage->pauseOverlay.isPaused()) << pause.pName;
    }
    // Right, then Enter on the highlighted button: Restart.
    tap(key(SDLK_ESCAPE));
    frames(kPopInFrames);
    tap(key(SDLK_RIGHT));
    tap(key(SDLK_RIGHT));
    EXPECT_EQ(stage->overlayChoice(), 2);
    EXPECT_EQ(stage->keyHighlight()->chosen(), stage->pRestartItem);
    tap(key(SDLK_RETURN));
    EXPECT_TRUE(until([&] { return runningScene()->getChildren().front() != stage; }));
}

TEST_F(KeyControlsTest, OnTheOverlayMLeavesForTheMapAndRPlaysAgain) {
    for (const SDL_Keycode k : {SDLK_m, SDLK_r}) {
        RunnerScene* stage = openStage(2, true);
        tap(key(SDLK_ESCAPE));
        frames(kPopInFrames);
        tap(key(k));
        ASSERT_TRUE(until([&] { return runningScene()->getChildren().front() != stage; }))
            << SDL_GetKeyName(k);
        if (k == SDLK_m) {
            // Through the loading scene, which may be done already.
            EXPECT_TRUE(loadingSceneRuns() || runs<MenuScene>());
            EXPECT_EQ(nNextStage, 0);
        } else {
            EXPECT_TRUE(runs<RunnerScene>());
        }
    }
}

TEST_F(KeyControlsTest, OnARunnerTheKeysJumpPunchThrowTheComboAndCallGrum) {
    RunnerScene* stage = openStage(3, true);
    Tovan* hero = stage->pTovan;
    holdHazards(stage);
    holdBlocks(stage);
    clearBlocks(stage);
    const struct {
        Press press;
        int state;
    } moves[] = {
        {key(SDLK_UP), Tovan::kJumping},
        {key(SDLK_SPACE), Tovan::kJumping},
        {pad(SDL_CONTROLLER_BUTTON_A), Tovan::kJumping},
        {key(SDLK_x), Tovan::kPunching},
        {pad(SDL_CONTROLLER_BUTTON_B), Tovan::kPunching},
        {key(SDLK_c), Tovan::kCombo},
    };
    for (const auto& m : moves) {
        ASSERT_TRUE(until([&] { return hero->nState == Tovan::kRunning; })) << m.press.pName;
        // Two taps end in one whole second of the clock: clear of its turn.
        int64_t seconds = 0, micros = 0;
        driver().clock().timeOfDay(&seconds, &micros);
        driver().clock().set(seconds + 1, 100000);
        tap(m.press);
        EXPECT_TRUE(until([&] { return hero->nState == m.state; }, 20)) << m.press.pName;
    }
    ASSERT_EQ(stage->pGrum->nLevel, Grum::kSmash);
    tap(key(SDLK_g));
    EXPECT_EQ(stage->pGrum->nLevel, Grum::kNone);
}

TEST_F(KeyControlsTest, TheForestKeysHitTheDragonWhereNoLogIsAndPickAndFlingLogs) {
    auto* stage = openBoss<LevelOneMonsterScene>(1);
    engine::Vec2 opening;
    ASSERT_TRUE(until([&] { return stage->dragonOpening(opening) && !stage->isReacting(); }, 1200));
    const int before = Counter::nScore;
    tap(key(SDLK_x));
    EXPECT_EQ(Counter::nScore, before + 1);

    ASSERT_TRUE(until([&] { return stage->logsOnScreen().size() >= 3; }));
    frames(60);  // the logs settle on the floor
    const std::vector<engine::Sprite*> logs = stage->logsOnScreen();
    tap(key(SDLK_LEFT));
    engine::Node* first = stage->keyHighlight()->chosen();
    ASSERT_NE(first, nullptr);
    tap(key(SDLK_RIGHT));
    engine::Node* second = stage->keyHighlight()->chosen();
    EXPECT_NE(second, first);
    EXPECT_GT(second->getPositionX(), first->getPositionX());
    const float x = second->getPositionX();
    tap(key(SDLK_UP));
    frames(30);
    // Off to the nearer side, well away.
    const float away =
        x < 0.5f * winSize.width ? x - second->getPositionX() : second->getPositionX() - x;
    EXPECT_GT(away, 0.1f * winSize.width);
}

TEST_F(KeyControlsTest, OnTheIceUpAndDownHeldMoveTheShield) {
    auto* stage = openBoss<LevelTwoMonsterScene>(2);
    const struct {
        Press press;
        float way;
    } moves[] = {
        {key(SDLK_UP), 1},
        {key(SDLK_DOWN), -1},
        {pad(SDL_CONTROLLER_BUTTON_DPAD_UP), 1},
        {key(SDLK_s), -1},
    };
    for (const auto& m : moves) {
        const float y = stage->pShield->getPositionY();
        hold(m.press, 10);
        const float moved = (stage->pShield->getPositionY() - y) * m.way;
        // Ten frames at the held speed.
        EXPECT_NEAR(moved, 10 * LevelTwoMonsterScene::kKeyShieldSpeed * winSize.height / 60, 2)
            << m.press.pName;
    }
}

TEST_F(KeyControlsTest, OnTheCloudsUpAndDownAimTheBowAndAKeyFires) {
    auto* stage = openBoss<LevelThreeMonsterScene>(3);
    const struct {
        Press press;
        float turn;  // degrees, clockwise
    } moves[] = {
        {key(SDLK_UP), -10},
        {key(SDLK_DOWN), 10},
        {pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN), 10},
    };
    for (const auto& m : moves) {
        const float r = stage->pBow->getRotation();
        hold(m.press, 10);
        EXPECT_NEAR(stage->pBow->getRotation() - r, m.turn, 0.5f) << m.press.pName;
    }
    for (const Press& fire : {key(SDLK_x), pad(SDL_CONTROLLER_BUTTON_B)}) {
        ASSERT_TRUE(until([&] { return !stage->bShooting; }));
        const size_t webs = stage->vecWebs.size();
        tap(fire);
        EXPECT_TRUE(stage->bShooting) << fire.pName;
        EXPECT_TRUE(until([&] { return stage->vecWebs.size() > webs; })) << fire.pName;
    }
}

TEST_F(KeyControlsTest, OnTheDarkSunEachLaneHasItsKeys) {
    auto* stage = openBoss<LevelFourMonsterScene>(4);
    const struct {
        Press press;
        int lane;
    } throws[] = {
        {key(SDLK_LEFT), 0},
        {key(SDLK_DOWN), 1},
        {key(SDLK_RIGHT), 2},
        {key(SDLK_1), 0},
        {key(SDLK_2), 1},
        {key(SDLK_3), 2},
        {pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN), 1},
    };
    for (const auto& t : throws) {
        const size_t stones = stage->vecRocks.size();
        tap(t.press);
        ASSERT_EQ(stage->vecRocks.size(), stones + 1) << t.press.pName;
        EXPECT_NEAR(stage->vecRocks.back()->getPositionX(),
                    LevelFourMonsterScene::kLanes[t.lane] * winSize.width, 0.05f * winSize.width)
            << t.press.pName;
    }
}

TEST_F(KeyControlsTest, AtSeaHeldKeysSteerAtTheFullTiltAndAKeyThrows) {
    auto* stage = openBoss<LevelFiveMonsterScene>(5);
    const float step = static_cast<float>(LevelFiveMonsterScene::kSteerPerReading) * fScaleY;
    const struct {
        Press press;
        float way;
    } moves[] = {
        {key(SDLK_RIGHT), 1},
        {pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 1},
        {key(SDLK_LEFT), -1},
    };
    for (const auto& m : moves) {
        const float x = stage->boat()->getPositionX();
        hold(m.press, 10);
        // A full reading each frame the key was down.
        EXPECT_NEAR((stage->boat()->getPositionX() - x) * m.way, 10 * step, step + 0.5f)
            << m.press.pName;
    }
    for (const Press& throwing : {key(SDLK_x), pad(SDL_CONTROLLER_BUTTON_B)}) {
        ASSERT_TRUE(until([&] { return !stage->isAnchorFlying() && !stage->isHeroStunned(); }));
        tap(throwing);
        EXPECT_TRUE(stage->isAnchorFlying()) << throwing.pName;
    }
}

}  // namespace

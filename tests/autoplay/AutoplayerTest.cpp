// The bot on a stage that gives it nothing to do: it says the stage is stuck once the counter
// has not risen for its stuck time, or out of time at its limit, and then leaves the game alone.
#include <gtest/gtest.h>

#include <string>

#include "autoplay/Autoplayer.h"
#include "game/actors/EnemyManage.h"
#include "tests/autoplay/DriverInput.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace {

using autoplay::Autoplayer;
using autoplay::Settings;
using autoplay::StageRecord;

class AutoplayerTest : public runner_test::RunnerFixture {
  protected:
    // The forest stage running with its hero and no enemy to come: no kill can be made.
    RunnerScene* openIdleStage() {
        RunnerScene* stage = openStage(1, true, true);
        if (stage) {
            stage->pEnemyManage->bGapChosen = true;
            stage->pEnemyManage->nGap = 1 << 30;
        }
        return stage;
    }

    // Frames until the bot is done (at most `seconds`); its inputs are delivered as touches.
    void playUntilDone(Autoplayer& bot, double seconds) {
        for (int i = 0; i < seconds * 60 && !bot.finished(); ++i) {
            autoplay_test::deliver(driver(), bot.frame(driver().director().getGameTime()));
            driver().step();
        }
    }
};

TEST_F(AutoplayerTest, AStageWithoutProgressIsGivenUpAsStuckOrOutOfTime) {
    struct Case {
        const char* name;
        double stuck, limit;
        bool bStuck, bTimedOut;
        std::string reason;
    };
    const Case cases[] = {
        {"no kill for the stuck time", 2, 600, true, false, "forest runner is stuck"},
        {"the stage's time is up first", 100, 2, false, true, "forest runner not won in 2 s"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(openIdleStage(), nullptr) << c.name;
        Settings settings;
        settings.fStuckSeconds = c.stuck;
        settings.fStageLimitSeconds = c.limit;
        settings.nOnlyStage = 1;
        Autoplayer bot(settings);
        playUntilDone(bot, 10);
        ASSERT_TRUE(bot.finished()) << c.name;
        EXPECT_FALSE(bot.succeeded()) << c.name;
        EXPECT_EQ(bot.report().sStopReason, c.reason) << c.name;
        ASSERT_EQ(bot.report().vecStages.size(), 1u) << c.name;
        const StageRecord& stage = bot.report().vecStages.front();
        EXPECT_EQ(stage.nCode, 1) << c.name;
        EXPECT_EQ(stage.bStuck, c.bStuck) << c.name;
        EXPECT_EQ(stage.bTimedOut, c.bTimedOut) << c.name;
        EXPECT_FALSE(stage.bWon) << c.name;
        EXPECT_NEAR(stage.fSeconds, std::min(c.stuck, c.limit), 0.1) << c.name;
        // Done means hands off: no more input, whatever the stage does.
        EXPECT_TRUE(bot.frame(driver().director().getGameTime() + 1).empty()) << c.name;
    }
}

}  // namespace

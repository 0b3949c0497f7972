// The bot that plays the game as a person could: each frame it finds the running scene, hands
// it to that scene's player and returns the inputs its hands make, which the host delivers
// through the engine's input like any other. It plays the world map (the newest world, then
// every boss again from the boss window), keeps the report, and gives up on a stage that makes
// no progress or takes too long. It changes nothing in the game but through that input.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "autoplay/AutoplayReport.h"
#include "autoplay/Hands.h"
#include "autoplay/StagePlayer.h"

namespace engine {
class Node;
}

namespace autoplay {

// The routing code of the world map, and that of no stage (a loading scene, no scene yet).
constexpr int kMapCode = 0;
constexpr int kNothing = -1;
// The running scene's stage or map layer, with its routing code (n: the runner stage of world
// n, n + 5 its boss); nullptr between scenes.
engine::Node* runningStage(int& nCode);

struct Settings {
    double fReactionSeconds = 0.2;
    // Play with keys only (key actions, which the host presses through its key map) instead of
    // touches and tilts.
    bool bKeys = false;
    // 1..10: play that stage only (the host opens it), done once it is won and left; otherwise
    // the whole game from the map.
    int nOnlyStage = -1;
    // A stage not won in this much game time is given up.
    double fStageLimitSeconds = 600;
    // Nor one where the counter has not risen for this long (the map: not left).
    double fStuckSeconds = 60;
};

class Autoplayer {
  public:
    explicit Autoplayer(const Settings& settings);
    ~Autoplayer();

    // One frame, before the game's: looks at the running scene at game time `now`, plans, and
    // returns the inputs due now.
    std::vector<PlayerInput> frame(double now);

    bool finished() const { return bDone_; }
    // Finished with the whole plan played (every stage won).
    bool succeeded() const { return bDone_ && report_.bFinished; }
    const AutoplayReport& report() const { return report_; }
    const Settings& settings() const { return settings_; }

    // The stage being played is won and about to leave (its walk-off or its boss's departure
    // nearly over): its last frames are worth drawing.
    bool wantsDrawing() const;
    // The stage the bot tracks is still the running scene's (after a frame, whether what was
    // drawn shows it).
    bool stageOnScreen() const;
    // The record of a stage that has just been left (once per stage).
    std::optional<StageRecord> takeLeftStage();
    // The run ends before the bot is done (the window closed, the run's time is up): the stage
    // being played goes into the report as not won, with its time so far, and `reason`.
    void runEnded(const std::string& reason);

  private:
    struct Tracked;
    void track(engine::Node* stage, int nCode, double now);
    void leave(double now);
    void observe(double now);
    void stop(const std::string& reason, double now);
    std::unique_ptr<StagePlayer> playerFor(engine::Node* stage, int nCode);

    Settings settings_;
    Hands hands_;
    AutoplayReport report_;
    std::unique_ptr<Tracked> tracked_;
    std::optional<StageRecord> left_;
    std::vector<PlayerInput> lifts_;  // fingers let go of when a scene goes
    int nBossesReplayed_ = 0;         // bosses fought again from the boss window
    bool bReplaying_ = false;         // the boss now being fought was opened from the window
    bool bDone_ = false;
    double fNow_ = 0;  // the time of the last frame
};

}  // namespace autoplay

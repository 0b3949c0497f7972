// The bot: which scene is running, whose player plays it, and the report of how it went.
#include "autoplay/Autoplayer.h"

#include <algorithm>

#include "autoplay/CloudBossPlayer.h"
#include "autoplay/DarkSunBossPlayer.h"
#include "autoplay/ForestBossPlayer.h"
#include "autoplay/IceBossPlayer.h"
#include "autoplay/MapPlayer.h"
#include "autoplay/RunnerPlayer.h"
#include "autoplay/SeaBossPlayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/actors/Counter.h"
#include "game/actors/Grum.h"
#include "game/actors/Tovan.h"
#include "game/bosses/BossScene.h"
#include "game/bosses/LevelFiveMonsterScene.h"
#include "game/bosses/LevelFourMonsterScene.h"
#include "game/bosses/LevelOneMonsterScene.h"
#include "game/bosses/LevelThreeMonsterScene.h"
#include "game/bosses/LevelTwoMonsterScene.h"
#include "game/flow/SceneRouter.h"
#include "game/menu/MenuScene.h"
#include "game/runner/RunnerScene.h"

namespace autoplay {

namespace {
// Serves both as the last world with a boss and as the number of replayed bosses that ends a full
// run.
constexpr int kBossCount = 5;
// A won stage's frames are worth drawing from this long before it is due to leave.
constexpr double kLastFramesSeconds = 0.3;

bool isStage(int nCode) {
    return nCode >= 1 && nCode <= 10;
}

}  // namespace

// Looks only at the scene's direct children and returns the first stage or menu among them. The
// code is reset first, so a null result comes with kNothing.
engine::Node* runningStage(int& nCode) {
    nCode = kNothing;
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* stage = dynamic_cast<StageScene*>(child)) {
            nCode = stage->stageCode();
            return stage;
        }
        if (dynamic_cast<MenuScene*>(child)) {
            nCode = kMapCode;
            return child;
        }
    }
    return nullptr;
}

// What the bot remembers about one scene node. The nLast fields hold the previous frame's values,
// so observe() can count changes instead of states. A negative fWonAt means not won yet.
struct Autoplayer::Tracked {
    engine::Node* pNode = nullptr;  // compared and, while it runs, read; never kept alive
    int nCode = kNothing;
    std::unique_ptr<StagePlayer> player;
    StageRecord record;
    double fStart = 0;
    double fLastProgress = 0;
    double fWonAt = -1;
    double fLeavesAt = -1;  // when a won stage is due to leave
    int nLastScore = 0;
    int nLastHeroState = Tovan::kRunning;
    int nLastGrumLevel = Grum::kNone;
};

Autoplayer::Autoplayer(const Settings& settings)
    : settings_(settings), hands_(settings.fReactionSeconds) {}

// Defined here because Tracked is complete only in this file, and the unique_ptr needs the full
// type to delete it.
Autoplayer::~Autoplayer() = default;

// Each frame goes through the same order: notice a scene change, observe, let the player plan,
// then hand out what is due. Once done, it only returns lifts still waiting, such as those left by
// runEnded().
std::vector<PlayerInput> Autoplayer::frame(double now) {
    fNow_ = now;
    std::vector<PlayerInput> out;
    if (bDone_) {
        out.swap(lifts_);
        return out;
    }
    int nCode = kNothing;
    engine::Node* stage = runningStage(nCode);
    if (!tracked_ || tracked_->pNode != stage) {
        // leave() has to come first: track() replaces tracked_, and with it the old stage's
        // record.
        leave(now);
        track(stage, nCode, now);
    }
    observe(now);
    // Observing first means that a stage given up this frame gets no further plans.
    if (!bDone_ && tracked_->player) tracked_->player->play(now, hands_);
    // Lifts go ahead of new inputs, so an old finger is up before another goes down. out is empty
    // here, so the swap also empties lifts_.
    out.swap(lifts_);
    for (const PlayerInput& input : hands_.takeDue(now))
        out.push_back(input);
    return out;
}

// Starts a fresh record for the node, which may be null between scenes. On the map of a full run
// it also decides whether the plan is complete or cannot go on; both cases return before a player
// is made.
void Autoplayer::track(engine::Node* stage, int nCode, double now) {
    tracked_ = std::make_unique<Tracked>();
    tracked_->pNode = stage;
    tracked_->nCode = nCode;
    tracked_->record.nCode = nCode;
    tracked_->fStart = tracked_->fLastProgress = now;
    // The counter's current value is the baseline, so points already there are not taken for kills
    // or hits.
    tracked_->nLastScore = Counter::nScore;
    // Decided on entry and kept until leave() uses it. Boss code 8 is a replay if the stored level
    // is 6, but a first fight if it is 3.
    if (isStage(nCode)) bReplaying_ = nCode >= 6 && MenuScene::storedLevel() == 6;
    if (nCode == kMapCode && settings_.nOnlyStage < 0) {
        if (nBossesReplayed_ >= kBossCount) {
            report_.bFinished = true;
            bDone_ = true;
            return;
        }
        const int level = MenuScene::storedLevel();
        // A world needs both its runner and its boss. At level 4, scenes 4 and 9 must exist; if
        // only 9 is missing, the reason names stage 9. Level 6 skips the check.
        if (level <= kBossCount &&
            (!SceneRouter::hasScene(level) || !SceneRouter::hasScene(level + kBossCount))) {
            stop("world " + std::to_string(level) + " has no " +
                     AutoplayReport::stageName(SceneRouter::hasScene(level) ? level + kBossCount
                                                                            : level) +
                     " to play",
                 now);
            return;
        }
    }
    tracked_->player = playerFor(stage, nCode);
}

// Picks the player by the stage's actual class. The players shown keep a reference to their stage,
// so a player must not be used after its scene has gone. Null means that the bot watches but does
// not play.
std::unique_ptr<StagePlayer> Autoplayer::playerFor(engine::Node* stage, int nCode) {
    if (!stage) return nullptr;
    if (nCode == kMapCode) {
        if (settings_.nOnlyStage >= 0) return nullptr;
        // Zero asks for no particular boss. At level 6 with two bosses replayed, it is 3; a boss
        // that was lost is not counted, so it comes up again.
        const int boss = MenuScene::storedLevel() == 6 ? nBossesReplayed_ + 1 : 0;
        return std::make_unique<MapPlayer>(*static_cast<MenuScene*>(stage), boss, settings_.bKeys);
    }
    if (auto* runner = dynamic_cast<RunnerScene*>(stage))
        return std::make_unique<RunnerPlayer>(*runner, settings_.bKeys);
    if (auto* forest = dynamic_cast<LevelOneMonsterScene*>(stage))
        return std::make_unique<ForestBossPlayer>(*forest, settings_.bKeys);
    if (auto* ice = dynamic_cast<LevelTwoMonsterScene*>(stage))
        return std::make_unique<IceBossPlayer>(*ice, settings_.bKeys);
    if (auto* cloud = dynamic_cast<LevelThreeMonsterScene*>(stage))
        return std::make_unique<CloudBossPlayer>(*cloud, settings_.bKeys);
    if (auto* darkSun = dynamic_cast<LevelFourMonsterScene*>(stage))
        return std::make_unique<DarkSunBossPlayer>(*darkSun, settings_.bKeys);
    if (auto* sea = dynamic_cast<LevelFiveMonsterScene*>(stage))
        return std::make_unique<SeaBossPlayer>(*sea, settings_.bKeys);
    return nullptr;
}

// Compares the game's state with the last frame's to fill in the record, then checks for a win,
// the time limit and lack of progress, in that order. The casts are unchecked: codes 6 to 10 must
// belong to a BossScene and 1 to 5 to a RunnerScene.
void Autoplayer::observe(double now) {
    Tracked& t = *tracked_;
    const int code = t.nCode;
    if (isStage(code)) {
        const int score = Counter::nScore;
        const bool boss = code >= 6;
        // Only a rise counts as progress. From 3 to 5 adds two hits or kills; a boss counter
        // falling from 5 to 4 adds one penalty and leaves the stuck clock running.
        if (score > t.nLastScore) {
            (boss ? t.record.nHits : t.record.nKills) += score - t.nLastScore;
            t.fLastProgress = now;
        } else if (score < t.nLastScore && boss) {
            t.record.nPenalties += t.nLastScore - score;
        }
        t.nLastScore = score;
        bool won = false;
        if (boss) {
            won = static_cast<BossScene*>(t.pNode)->isDying();
        } else {
            auto* runner = static_cast<RunnerScene*>(t.pNode);
            won = runner->bStageCleared;
            if (const Tovan* hero = runner->pTovan) {
                // Counts the change into the hurt state, so a hurt lasting many frames adds one.
                if (hero->nState == Tovan::kHurt && t.nLastHeroState != Tovan::kHurt)
                    ++t.record.nHurts;
                t.nLastHeroState = hero->nState;
            }
            if (const Grum* grum = runner->pGrum) {
                // A drop to kNone from another level counts as one call, except once the stage is
                // cleared.
                if (grum->nLevel == Grum::kNone && t.nLastGrumLevel != Grum::kNone && !won)
                    ++t.record.nGrumCalls;
                t.nLastGrumLevel = grum->nLevel;
            }
        }
        // Runs once per stage, which fixes the recorded time at the win and leaves out the wait
        // before the scene changes.
        if (won && t.fWonAt < 0) {
            t.fWonAt = now;
            // The hero's walk off screen, or the boss's departure, then the stage leaves.
            t.fLeavesAt = now + (boss ? static_cast<BossScene*>(t.pNode)->world().fDepartureSeconds
                                      : RunnerScene::kWalkOffSeconds);
            t.record.bWon = true;
            t.record.fSeconds = now - t.fStart;
        }
        // A won stage may stand still until it leaves, so it skips the time limit and the stuck
        // check.
        if (t.fWonAt >= 0) return;
        if (now - t.fStart > settings_.fStageLimitSeconds) {
            t.record.bTimedOut = true;
            stop(AutoplayReport::stageName(code) + " not won in " +
                     std::to_string(static_cast<int>(settings_.fStageLimitSeconds)) + " s",
                 now);
            return;
        }
    }
    // Only the map the bot plays and the stages can be stuck; a map it leaves alone (a single
    // stage's run, before the host opens it) and the loading scenes cannot.
    const bool watched = isStage(code) || (code == kMapCode && t.player) || code == kNothing;
    // Outside the stages fLastProgress is never renewed, so for the map or an empty screen this
    // measures the time since tracking began.
    if (watched && now - t.fLastProgress > settings_.fStuckSeconds) {
        t.record.bStuck = true;
        stop(code == kNothing ? "no scene came" : AutoplayReport::stageName(code) + " is stuck",
             now);
    }
}

// Closes the tracked scene: held inputs are lifted whatever it was, but only a stage goes into the
// report. A win keeps the time already recorded.
void Autoplayer::leave(double now) {
    if (!tracked_) return;
    for (const PlayerInput& lift : hands_.letGo())
        lifts_.push_back(lift);
    Tracked& t = *tracked_;
    if (!isStage(t.nCode)) return;
    if (!t.record.bWon) t.record.fSeconds = now - t.fStart;
    report_.vecStages.push_back(t.record);
    left_ = t.record;
    // Five of these wins make track() finish the run at the next map.
    if (t.record.bWon && bReplaying_) ++nBossesReplayed_;
    if (t.record.bWon && t.nCode == settings_.nOnlyStage) {
        report_.bFinished = true;
        bDone_ = true;
    }
}

// The first reason stands, as later calls return at once. The stage is reported here because
// frame() no longer reaches leave() once bDone_ is set.
void Autoplayer::stop(const std::string& reason, double now) {
    if (bDone_) return;
    bDone_ = true;
    report_.sStopReason = reason;
    if (tracked_ && isStage(tracked_->nCode)) {
        Tracked& t = *tracked_;
        if (!t.record.bWon) t.record.fSeconds = now - t.fStart;
        report_.vecStages.push_back(t.record);
        left_ = t.record;
    }
    for (const PlayerInput& lift : hands_.letGo())
        lifts_.push_back(lift);
}

void Autoplayer::runEnded(const std::string& reason) {
    stop(reason, fNow_);
}

// With the departure due at 12.0 s, this turns true at 11.7 s and stays so until another scene is
// tracked or the run is done.
bool Autoplayer::wantsDrawing() const {
    return !bDone_ && tracked_ && isStage(tracked_->nCode) && tracked_->fWonAt >= 0 &&
           fNow_ >= tracked_->fLeavesAt - kLastFramesSeconds;
}

// Searches the running scene afresh and compares addresses only, so the tracked node is not read
// even if it has gone.
bool Autoplayer::stageOnScreen() const {
    int nCode = kNothing;
    return tracked_ && tracked_->pNode && runningStage(nCode) == tracked_->pNode;
}

// The swap empties left_, so a second call returns nothing. There is one slot: take the record
// before another stage is left.
std::optional<StageRecord> Autoplayer::takeLeftStage() {
    std::optional<StageRecord> out;
    out.swap(left_);
    return out;
}

}  // namespace autoplay

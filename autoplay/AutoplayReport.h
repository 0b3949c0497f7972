// What the bot did on each stage it played: the time it took, the kills and hurts of a runner
// stage, the hits and penalties of a boss, the helper's calls, and how the stage ended.
#pragma once

#include <string>
#include <vector>

namespace autoplay {

struct StageRecord {
    int nCode = 0;        // routing code 1..10 (0 the world map)
    double fSeconds = 0;  // game time from the stage's start to the win, or to the end
    int nKills = 0;       // rises of the kill counter (runner stages)
    int nHurts = 0;       // times the hero was hurt (runner stages)
    int nHits = 0;        // rises of the hit counter (boss stages)
    int nPenalties = 0;   // falls of the hit counter (boss stages)
    int nGrumCalls = 0;   // charges of the helper used (runner stages)
    bool bWon = false;
    bool bStuck = false;     // no progress for the stuck time
    bool bTimedOut = false;  // not won within the stage's time limit
    bool bBoss() const { return nCode >= 6; }
};

class AutoplayReport {
  public:
    // "forest runner", "ice boss", ... by routing code; "map" for 0.
    static std::string stageName(int nCode);

    std::vector<StageRecord> vecStages;
    bool bFinished = false;   // the whole plan was played
    std::string sStopReason;  // why it stopped early ("" when finished)

    // The table, one stage a line, with a header and a closing line of totals.
    std::string text(double fReactionSeconds) const;
    // Writes text() to path; false with the reason in error.
    bool write(const std::string& path, double fReactionSeconds, std::string& error) const;
};

}  // namespace autoplay

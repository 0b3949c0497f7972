// The bot's report as a text table.
#include "autoplay/AutoplayReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace autoplay {

namespace {
// Turns the stage records gathered during a run into a fixed-width text table and saves it to a
// file. The table is built whole in memory from the records on each call, with its totals summed
// along the way, and then goes out in a single write.
constexpr const char* kWorlds[] = {"forest", "ice", "cloud", "dark sun", "sea"};
}  // namespace

// Runner and boss codes walk the same five worlds: 2 and 7 both reach index 1, giving "ice runner"
// and "ice boss". Other values, negative ones included, come out as "code N".
std::string AutoplayReport::stageName(int nCode) {
    if (nCode == 0) return "map";
    if (nCode >= 1 && nCode <= 5) return std::string(kWorlds[nCode - 1]) + " runner";
    if (nCode >= 6 && nCode <= 10) return std::string(kWorlds[nCode - 6]) + " boss";
    return "code " + std::to_string(nCode);
}

std::string AutoplayReport::text(double fReactionSeconds) const {
    std::string out;
    char line[200];
    std::snprintf(line, sizeof line, "# autoplay, reaction %.0f ms\n", fReactionSeconds * 1000);
    out += line;
    // The column widths repeat those of the row format in the loop, so change both together.
    std::snprintf(line, sizeof line, "%-15s %4s %8s %5s %5s %4s %9s %4s %-4s %-5s\n", "stage",
                  "code", "seconds", "kills", "hurts", "hits", "penalties", "grum", "won", "stuck");
    out += line;
    double total = 0;
    int won = 0;
    for (const StageRecord& r : vecStages) {
        total += r.fSeconds;
        won += r.bWon ? 1 : 0;
        // A win outranks a time-out. A stage given up as stuck reads "no" here and "yes" in the
        // last column.
        const char* ending = r.bWon ? "yes" : (r.bTimedOut ? "time" : "no");
        std::snprintf(line, sizeof line, "%-15s %4d %8.1f %5d %5d %4d %9d %4d %-4s %-5s\n",
                      stageName(r.nCode).c_str(), r.nCode, r.fSeconds, r.nKills, r.nHurts, r.nHits,
                      r.nPenalties, r.nGrumCalls, ending, r.bStuck ? "yes" : "no");
        out += line;
    }
    std::snprintf(line, sizeof line, "# %zu stages, %d won, %.1f s of game time; %s\n",
                  vecStages.size(), won, total,
                  bFinished ? "finished" : ("stopped: " + sStopReason).c_str());
    out += line;
    return out;
}

bool AutoplayReport::write(const std::string& path, double fReactionSeconds,
                           std::string& error) const {
    // Mode "w" empties an existing file at once, before the table is built.
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string body = text(fReactionSeconds);
    const bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // A full disk shows only when the file is closed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace autoplay

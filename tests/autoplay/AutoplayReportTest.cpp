// The bot's report: the stages by name, one line each with its figures, and write errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "autoplay/AutoplayReport.h"
#include "tests/support/TempDir.h"

namespace {

using autoplay::AutoplayReport;
using autoplay::StageRecord;

TEST(AutoplayReport, StagesAreNamedByTheirRoutingCodes) {
    // Codes 11 and -1 have no stage and fall back to "code N", so an unknown code still gives a
    // readable name.
    const std::pair<int, const char*> names[] = {
        {0, "map"},           {1, "forest runner"}, {5, "sea runner"}, {6, "forest boss"},
        {9, "dark sun boss"}, {10, "sea boss"},     {11, "code 11"},   {-1, "code -1"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(AutoplayReport::stageName(code), name) << code;
}

TEST(AutoplayReport, EachStageIsALineWithItsFiguresAndTheTotalsClose) {
    AutoplayReport report;
    StageRecord runner;
    runner.nCode = 2;
    runner.fSeconds = 88.25;
    runner.nKills = 17;
    runner.nHurts = 2;
    runner.nGrumCalls = 3;
    runner.bWon = true;
    StageRecord boss;
    boss.nCode = 7;
    // One second past the 600 s in the stop reason, as for a stage that ran out of time. Figures
    // not set on either record keep their defaults.
    boss.fSeconds = 601;
    boss.nHits = 4;
    boss.nPenalties = 1;
    boss.bTimedOut = true;
    boss.bStuck = true;
    report.vecStages = {runner, boss};
    report.sStopReason = "ice boss not won in 600 s";
    const std::string text = report.text(0.2);

    std::istringstream lines(text);
    std::string header, columns, first, second, totals;
    // The order is fixed: header, column names, one line per stage in vecStages order, then
    // totals.
    std::getline(lines, header);
    std::getline(lines, columns);
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, totals);
    EXPECT_EQ(header, "# autoplay, reaction 200 ms");
    EXPECT_EQ(columns.find("stage"), 0u);
    // The name itself holds a space, so >> would split "ice runner" in two; reading starts behind
    // the name column instead.
    std::istringstream a(first.substr(15));
    int code = 0, kills = 0, hurts = 0, hits = 0, penalties = 0, grum = 0;
    double seconds = 0;
    std::string won, stuck;
    // Follows the column order; a column added or moved in the report has to be changed here too.
    a >> code >> seconds >> kills >> hurts >> hits >> penalties >> grum >> won >> stuck;
    EXPECT_EQ(first.substr(0, 13), "ice runner   ");
    EXPECT_EQ(code, 2);
    EXPECT_DOUBLE_EQ(seconds, 88.2);  // one decimal, rounded half to even
    EXPECT_EQ(kills, 17);
    EXPECT_EQ(hurts, 2);
    EXPECT_EQ(grum, 3);
    EXPECT_EQ(won, "yes");
    EXPECT_EQ(stuck, "no");
    EXPECT_EQ(second.substr(0, 8), "ice boss");
    // The boss timed out, which the line shows as the word "time".
    EXPECT_NE(second.find(" time "), std::string::npos) << second;
    // The last column is the stuck flag, padded to five characters: "yes" and two spaces.
    EXPECT_EQ(second.substr(second.size() - 5), "yes  ");
    // 88.25 + 601 is 689.25, exact in binary, so one decimal rounds half to even to 689.2, not
    // 689.3. Only the runner has bWon set, hence 1 won.
    EXPECT_EQ(totals,
              "# 2 stages, 1 won, 689.2 s of game time; stopped: ice boss not won in 600 s");

    // sStopReason is still set from above, yet the totals must now say finished.
    report.bFinished = true;
    EXPECT_NE(report.text(0).find("; finished"), std::string::npos);
}

TEST(AutoplayReport, WritesTheFileOrSaysWhyItCannot) {
    testing_support::TempDir dir;
    AutoplayReport report;
    report.bFinished = true;
    std::string error;
    // An ASSERT, because reading the file back makes no sense if it was not written.
    ASSERT_TRUE(report.write(dir.file("report.txt"), 0.2, error)) << error;
    std::ifstream in(dir.file("report.txt"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), report.text(0.2));

    // The folders do not exist and write is expected to fail, not to create them; the error must
    // name the path.
    EXPECT_FALSE(report.write(dir.file("no/such/folder/report.txt"), 0.2, error));
    EXPECT_NE(error.find("no/such/folder/report.txt"), std::string::npos) << error;
    // On Linux this device opens normally but refuses data with "no space left". It covers a
    // failure after opening, which buffered output may show only when flushed or closed.
    EXPECT_FALSE(report.write("/dev/full", 0.2, error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

}  // namespace

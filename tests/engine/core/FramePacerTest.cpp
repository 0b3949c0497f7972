// Frame pacing on absolute deadlines and the cores the process may run on.
#include "engine/core/FramePacer.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/Cores.h"

namespace {

using engine::FramePacer;

TEST(FramePacer, WaitsUntilEachFrameIsDueCountedFromTheFirst) {
    struct Case {
        const char* name;
        std::vector<double> frameEnds;  // when each frame's work ended
        std::vector<double> waits;      // the wait expected after it
    };
    const double f = 0.01;  // the interval
    const Case cases[] = {
        {"on time", {0, 0.002, 0.012, 0.021}, {f, 0.018, 0.018, 0.019}},
        // A late wake-up shortens the next wait instead of shifting every later frame.
        {"a late frame is made up", {0, 0.013, 0.02}, {f, 0.007, 0.01}},
        // More than an interval behind: no burst of frames to catch up, a new schedule.
        {"far behind starts afresh", {0, 0.05, 0.052}, {f, 0, 0.008}},
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        for (size_t i = 0; i < c.frameEnds.size(); ++i)
            EXPECT_NEAR(pacer.waitBefore(c.frameEnds[i], f), c.waits[i], 1e-9)
                << c.name << ", frame " << i;
    }
}

TEST(FramePacer, SixtyFramesTakeOneSecondOfDeadlines) {
    FramePacer pacer;
    double now = 0;
    for (int frame = 0; frame < 60; ++frame) {
        now += 0.003;                                     // the frame's work
        now += pacer.waitBefore(now, 1.0 / 60) + 0.0004;  // every wake-up a little late
    }
    EXPECT_NEAR(now, 1.0 + 0.003 + 0.0004, 1e-6);
}

// An hour at 60 frames a second on a simulated clock: frames of varying work, wake-ups late by
// up to a third of a frame, now and then a frame longer than the interval. Every frame still
// starts within its lateness of its own deadline, so the rate is 60.0 with no drift.
TEST(FramePacer, AnHourOfJitteryFramesKeepsSixtyWithNoDrift) {
    const double interval = 1.0 / 60;
    const int frames = 60 * 3600;
    FramePacer pacer;
    std::mt19937 random(60);
    std::uniform_real_distribution<double> work(0.001, 0.012), late(0, interval / 3);
    double now = 0, worst = 0, origin = -1;
    for (int frame = 1; frame <= frames; ++frame) {
        now += frame % 997 == 0 ? interval * 1.5 : work(random);
        if (origin < 0) origin = now;  // the schedule counts from the first frame's end
        const double wait = pacer.waitBefore(now, interval);
        ASSERT_GE(wait, 0);
        now += wait > 0 ? wait + late(random) : 0;
        // Frame `frame` is due `frame` intervals after that; it may start late, never early.
        const double due = origin + frame * interval;
        ASSERT_GE(now, due - 1e-9) << "frame " << frame;
        worst = std::max(worst, now - due);
    }
    EXPECT_LT(worst, interval);
    EXPECT_NEAR(frames / (now - origin), 60.0, 0.0001);
}

TEST(FramePacer, RestartCountsFromNow) {
    FramePacer pacer;
    pacer.waitBefore(0, 0.01);
    pacer.restart();
    EXPECT_NEAR(pacer.waitBefore(5, 0.01), 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(pacer.waitBefore(5, 0), 0);
}

TEST(FramePacer, WaitsForTheRefreshOnlyWhereItKeepsThePace) {
    struct Case {
        double refreshHz, interval;
        bool keeps;
    };
    const Case cases[] = {
        {60, 1.0 / 60, true},   {59.94, 1.0 / 60, true}, {120, 1.0 / 60, true},
        {144, 1.0 / 60, false}, {75, 1.0 / 60, false},   {50, 1.0 / 60, false},
        {60, 1.0 / 30, true},   {30, 1.0 / 60, false},   {0, 1.0 / 60, false},
        {60, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramePacer::refreshKeepsPace(c.refreshHz, c.interval), c.keeps)
            << c.refreshHz << " Hz, " << 1 / c.interval << " frames a second";
}

TEST(Cores, TheAffinityMaskCountsNotTheMachine) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(engine::availableCores(), static_cast<unsigned>(CPU_COUNT(&saved)));
    int first = 0;
    while (!CPU_ISSET(first, &saved)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(engine::availableCores(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace

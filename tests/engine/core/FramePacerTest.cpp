// Frame pacing on absolute deadlines and the cores the process may run on.
#include "engine/core/FramePacer.h"

#include <gtest/gtest.h>
#include <sched.h>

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

TEST(FramePacer, RestartCountsFromNow) {
    FramePacer pacer;
    pacer.waitBefore(0, 0.01);
    pacer.restart();
    EXPECT_NEAR(pacer.waitBefore(5, 0.01), 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(pacer.waitBefore(5, 0), 0);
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

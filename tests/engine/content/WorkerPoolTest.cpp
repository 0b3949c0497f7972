// The worker pool of a build that cannot start threads.
#include "engine/content/WorkerPool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(WorkerPoolWithoutThreads, RunsEachJobAsItIsSubmittedOnTheCallersThread) {
    bool exited = false;
    // The callback writes to exited by reference, so the flag is declared before the pool and
    // outlives it.
    engine::WorkerPool pool(0, [&] { exited = true; });
    EXPECT_EQ(pool.threadCount(), 0u);
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    for (int job : {1, 2, 3}) {
        pool.submit([&, job] {
            ran.push_back(job);
            threads.push_back(std::this_thread::get_id());
        });
        // After job 2 the list must hold two entries; a job left queued would make it shorter.
        EXPECT_EQ(ran.size(), static_cast<size_t>(job)) << "done before submit returns";
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
    // Checked while the pool still exists, so this doesn't cover its destruction.
    EXPECT_FALSE(exited) << "no worker thread ended";
}

}  // namespace

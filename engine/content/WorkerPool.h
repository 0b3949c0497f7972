// A fixed set of worker threads running queued jobs in arrival order (picture decoding). A pool
// of no threads (for a build that cannot start any) runs each job as it is submitted, on the
// caller's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
  public:
    // threadExit runs on each worker as it ends (to free per-thread library state); never in a
    // pool of no threads.
    explicit WorkerPool(unsigned threads, std::function<void()> threadExit = nullptr);
    // Waits for the job in progress on each thread; queued jobs that have not started are dropped.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::function<void()> job);
    unsigned threadCount() const { return static_cast<unsigned>(threads_.size()); }

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::function<void()> threadExit_;
    bool stopping_ = false;
};

}  // namespace engine

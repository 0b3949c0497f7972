// Worker threads for background jobs.
#include "engine/content/WorkerPool.h"

#include <utility>

namespace engine {

// Workers share one queue under mutex_: submit adds at the back, run takes from the front, and the
// destructor sets stopping_ to end every loop before joining.
WorkerPool::WorkerPool(unsigned threads, std::function<void()> threadExit)
    : threadExit_(std::move(threadExit)) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    // All workers must wake here, because one left waiting would never see stopping_ and its join
    // would hang.
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void WorkerPool::submit(std::function<void()> job) {
    if (threads_.empty()) {
        job();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // The lock is released by now, so other workers can take jobs meanwhile and a job may
        // itself call submit.
        job();
    }
    if (threadExit_) threadExit_();
}

}  // namespace engine

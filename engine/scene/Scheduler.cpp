// Scheduler: timers in scheduling order; removal marks a timer dead and it is dropped later, so
// callbacks may schedule and unschedule freely while the frame runs.
#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/core/Ref.h"

namespace engine {
namespace {
// Adds frame time to each timer whose node is running and not frozen, and calls it once its wait
// is reached. Removal unlinks a timer from its node and marks it dead, while compact frees it
// outside the walk, so the pointer update holds outlives whatever the callback does.
constexpr double kEpsilon = 1e-7;
}

Timer* Scheduler::add(Node* target, Node::Callback callback, const std::string& key, float interval,
                      int repeat, float delay) {
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->callback = std::move(callback);
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->delayed = delay > 0;
    Timer* raw = t.get();
    timers_.push_back(std::move(t));
    return raw;
}

void Scheduler::remove(Timer* timer) {
    if (!timer || timer->dead) return;
    timer->dead = true;
    if (Node* target = timer->target) {
        auto& list = target->timers();
        auto it = std::find(list.begin(), list.end(), timer);
        if (it != list.end()) list.erase(it);
    }
    timer->target = nullptr;
    hasDead_ = true;
}

void Scheduler::update(float dt) {
    if (hasDead_) compact();
    updating_ = true;
    // Timers added by a callback land past n and first gain time in the next update.
    const size_t n = timers_.size();
    for (size_t i = 0; i < n; ++i) {
        Timer* t = timers_[i].get();
        if (t->dead) continue;
        Node* target = t->target;
        if (target->isFrozen() || !target->isRunning()) continue;
        t->elapsed += dt;
        // A delay replaces the first interval: delay 2 with interval 0.5 is due at 2, then 2.5.
        float wait = t->delayed ? t->delay : t->interval;
        // The margin keeps a sum that rounding left just short of the wait from slipping a frame.
        if (t->elapsed + kEpsilon < wait) continue;
        float elapsed = static_cast<float>(t->elapsed);
        // Overshoot is not carried over: interval 0.1 with dt 0.06 calls every 0.12.
        t->elapsed = 0;
        t->delayed = false;
        ++t->calls;
        // With repeat 2, calls reaches 3 on the third and final run.
        bool last = t->repeat >= 0 && t->calls > t->repeat;
        // The callback may drop the node's last other reference.
        RefPtr<Node> keep(target);
        if (last) {
            // Removed before the call so that the callback may schedule the same key again.
            Node::Callback fn = std::move(t->callback);
            remove(t);
            fn(elapsed);
        } else {
            t->callback(elapsed);
        }
    }
    updating_ = false;
    if (hasDead_) compact();
}

void Scheduler::compact() {
    // hasDead_ stays set here, so update compacts once its walk ends.
    if (updating_) return;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const std::unique_ptr<Timer>& t) { return t->dead; }),
                  timers_.end());
    hasDead_ = false;
}

void Scheduler::clear() {
    for (auto& t : timers_)
        remove(t.get());
    compact();
}

}  // namespace engine

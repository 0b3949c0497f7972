// Per-node callbacks every frame or every interval, called in the order they were scheduled.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

struct Timer {
    Node* target = nullptr;
    std::string key;
    Node::Callback callback;
    float interval = 0;
    float delay = 0;
    int repeat = -1;  // < 0: forever
    int calls = 0;
    double elapsed = 0;  // since the last call (or since scheduling)
    bool delayed = false;
    bool dead = false;

    // Timers come and go with the callbacks play schedules: their memory is reused.
    static void* operator new(size_t size) { return BlockPool::allocate(size); }
    static void operator delete(void* block, size_t size) noexcept {
        BlockPool::deallocate(block, size);
    }
};

class Scheduler {
  public:
    Timer* add(Node* target, Node::Callback callback, const std::string& key, float interval,
               int repeat, float delay);
    void remove(Timer* timer);
    // Runs the callbacks due this frame; callbacks of nodes that are frozen or off stage wait.
    void update(float dt);
    size_t size() const { return timers_.size(); }
    void clear();

  private:
    void compact();
    std::vector<std::unique_ptr<Timer>> timers_;
    bool updating_ = false;
    bool hasDead_ = false;
};

}  // namespace engine

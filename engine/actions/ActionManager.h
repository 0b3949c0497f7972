// Steps the actions of every node that has some, once per frame.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Node;

class ActionManager {
  public:
    void registerNode(Node* node);
    void unregisterNode(Node* node);
    void update(float dt);
    // True while the actions of this node are being stepped (removals are then deferred).
    bool isStepping(const Node* node) const { return stepping_ == node; }
    // Keeps an action stopped while its node is being stepped alive until the step is over.
    void deferRelease(RefPtr<Action> action) { graveyard_.push_back(std::move(action)); }
    size_t nodeCount() const;
    void clear();

  private:
    void compactNode(Node* node);
    std::vector<Node*> nodes_;
    std::vector<RefPtr<Action>> graveyard_;
    bool hasGaps_ = false;
    bool updating_ = false;
    const Node* stepping_ = nullptr;
};

}  // namespace engine

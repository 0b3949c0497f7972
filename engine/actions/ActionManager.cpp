// Action manager: the registry of nodes with actions. Entries and action slots removed while
// stepping are only emptied and compacted afterwards, so callbacks may stop anything.
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

// Steps the actions of the registered nodes once per update. The list holds plain pointers, and
// each node stores its own index in it, -1 when absent, so registering twice does nothing and
// removal needs no search. During update the indices must stay put, so a removed node leaves a
// null slot; the gaps are closed and the indices renumbered once the loop is over.
void ActionManager::registerNode(Node* node) {
    if (node->actionRegistryIndex_ >= 0) return;
    node->actionRegistryIndex_ = static_cast<int>(nodes_.size());
    nodes_.push_back(node);
}

void ActionManager::unregisterNode(Node* node) {
    int index = node->actionRegistryIndex_;
    if (index < 0) return;
    node->actionRegistryIndex_ = -1;
    if (updating_) {
        nodes_[static_cast<size_t>(index)] = nullptr;
        hasGaps_ = true;
        return;
    }
    // Outside update the last node fills the hole: taking out index 1 of 4 moves the node at 3 to
    // 1, so the order is not kept.
    Node* last = nodes_.back();
    nodes_.pop_back();
    if (last != node) {
        nodes_[static_cast<size_t>(index)] = last;
        last->actionRegistryIndex_ = index;
    }
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Nodes registered by a callback land past n and get their first step in the next update;
    // count does the same for actions added to a node.
    const size_t n = nodes_.size();
    for (size_t i = 0; i < n; ++i) {
        Node* node = nodes_[i];
        if (!node || node->isFrozen() || !node->isRunning()) continue;
        // A callback may drop the last other reference to the node, which is still used after its
        // actions have run.
        RefPtr<Node> keep(node);
        stepping_ = node;
        auto& actions = node->actions();
        const size_t count = actions.size();
        for (size_t j = 0; j < count; ++j) {
            Action* a = actions[j].get();
            if (!a) continue;
            a->step(dt);
            // The step may have stopped it (slot emptied) or frozen the node; done ones leave.
            if (a->isDone() && j < actions.size() && actions[j].get() == a) {
                a->stop();
                actions[j] = nullptr;
                node->actionsHaveGaps_ = true;
            }
            if (node->isFrozen() || !node->isRunning()) break;
        }
        stepping_ = nullptr;
        // Actions stopped in mid-step are let go only here, when no step of this node is running
        // any more.
        if (!graveyard_.empty()) graveyard_.clear();
        if (node->actionsHaveGaps_) compactNode(node);
    }
    updating_ = false;
    if (hasGaps_) {
        nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), nullptr), nodes_.end());
        for (size_t i = 0; i < nodes_.size(); ++i)
            nodes_[i]->actionRegistryIndex_ = static_cast<int>(i);
        hasGaps_ = false;
    }
}

void ActionManager::compactNode(Node* node) {
    auto& actions = node->actions();
    actions.erase(
        std::remove_if(actions.begin(), actions.end(), [](const RefPtr<Action>& a) { return !a; }),
        actions.end());
    node->actionsHaveGaps_ = false;
    // A node without actions leaves the registry, and is registered again when it needs stepping.
    if (actions.empty()) unregisterNode(node);
}

size_t ActionManager::nodeCount() const {
    return static_cast<size_t>(
        std::count_if(nodes_.begin(), nodes_.end(), [](Node* n) { return n; }));
}

void ActionManager::clear() {
    while (!nodes_.empty()) {
        Node* n = nodes_.back();
        if (n) n->stopAllActions();
        // Stopping the actions may already have unregistered the node, so the entry is popped only
        // if it is still at the back.
        if (!nodes_.empty() && nodes_.back() == n) {
            if (n) n->actionRegistryIndex_ = -1;
            nodes_.pop_back();
        }
    }
}

}  // namespace engine

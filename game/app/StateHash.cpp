// Hashing the game's state: 64-bit FNV-1a over the values, in a fixed order.
#include "game/app/StateHash.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/sprites/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "game/actors/Counter.h"
#include "game/app/Globals.h"
#include "game/guide/Decoration.h"
#include "game/guide/PlayerOptions.h"

namespace {

// A running hash: each value is mixed into the result of all before it, so the order of the add
// calls is part of the outcome and changing it changes every hash.
class Fnv {
  public:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    // Hashes the value's raw bytes, so T must be a plain type without padding or pointers. Type
    // width and byte order count, and 0.0f and -0.0f differ although they compare equal.
    template <typename T>
    void add(T value) {
        bytes(&value, sizeof value);
    }
    // The length goes in first so that neighbouring strings can't run together: "ab", "c" and "a",
    // "bc" have the same characters but hash differently.
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
    uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 1469598103934665603ull;
};

// Walks the tree depth first, a node before its children and the children in list order, so a
// reordering of siblings shows in the hash too.
void addNode(Fnv& h, const engine::Node* node) {
    const engine::Vec2 p = node->getPosition();
    h.add(p.x);
    h.add(p.y);
    h.add(node->getRotation());
    h.add(node->getScaleX());
    h.add(node->getScaleY());
    h.add(node->getTag());
    h.add(node->getOpacity());
    h.add(node->isVisible());
    h.add(node->getLocalZOrder());
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        // A frame is told by where its pixels are: the same atlas region in every run.
        if (const engine::SpriteFrame* frame = sprite->getSpriteFrame()) {
            const engine::Rect& r = frame->getRect();
            h.add(r.origin.x);
            h.add(r.origin.y);
            h.add(r.size.width);
            h.add(r.size.height);
            h.add(frame->isRotated());
            // The texture counts by its size in pixels; its address would differ from run to run.
            if (const engine::Texture* t = frame->getTexture()) {
                h.add(t->pixelsWide());
                h.add(t->pixelsHigh());
            }
        }
    }
    if (const auto* label = dynamic_cast<const engine::Label*>(node)) h.add(label->getString());
    // What only a player sees is no part of the game: the hash is as if it were not there.
    const auto isDecoration = [](const engine::Node* child) {
        return dynamic_cast<const Decoration*>(child) != nullptr;
    };
    const auto& children = node->getChildren();
    // The count marks where a node's children end, so a child and a following sibling can't be
    // confused. Decorations are left out of it as well, or showing a hint would change the hash.
    h.add(children.size() -
          static_cast<size_t>(std::count_if(children.begin(), children.end(), isDecoration)));
    // Skipping a decoration skips everything under it.
    for (const engine::Node* child : children)
        if (!isDecoration(child)) addNode(h, child);
}

}  // namespace

// A null node gives the hash's bare start value, which lets compute() run with no running scene.
uint64_t StateHash::ofTree(const engine::Node* node) {
    Fnv h;
    if (node) addNode(h, node);
    return h.value();
}

uint64_t StateHash::compute() {
    Fnv h;
    h.add(winSize.width);
    h.add(winSize.height);
    for (float f : {fScaleX, fScaleY, fScaleN, fScaleRetina})
        h.add(f);
    for (int32_t n : {nStageNum, nPrevStage, nNextStage, nIconNum, int32_t{Counter::nScore}})
        h.add(n);
    for (bool b : {bSoundStatus, bDragonStage, bShowLevelAnim})
        h.add(b);

    std::vector<engine::KeyValueStore::Entry> store = engine::KeyValueStore::instance().entries();
    // Sorting the copied entries by key makes the hash independent of the order in which the store
    // returns them.
    std::sort(store.begin(), store.end(),
              [](const auto& a, const auto& b) { return a.key < b.key; });
    for (const auto& e : store) {
        // The player's options and the hints seen are how a player likes the game, not the game.
        if (PlayerOptions::isPlayerKey(e.key)) continue;
        h.add(e.key);
        h.add(e.kind);
        h.add(e.value);
    }

    const engine::Scene* scene = engine::Director::instance().getRunningScene();
    h.add(ofTree(scene));
    const engine::PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    // A scene without a physics world adds a 0 in its place, so the sequence of values keeps its
    // shape.
    h.add(world ? world->stateHash() : 0);
    return h.value();
}

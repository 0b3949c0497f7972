// The game's state hash sees what the game's course is made of: each value a node carries, the
// globals and the saved progress change it; the same state always hashes the same. What only a
// player sees (decorations) and how a player likes the game (options, hints seen) are left out.
#include <gtest/gtest.h>

#include <functional>

#include "engine/content/SpriteFrame.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/sprites/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/actors/Counter.h"
#include "game/app/Globals.h"
#include "game/app/StateHash.h"
#include "game/guide/Answers.h"
#include "game/guide/Decoration.h"
#include "game/guide/PlayerOptions.h"
#include "tests/game/support/GameFixture.h"

namespace {

// Compares state hashes taken before and after one small change, expecting a difference for game
// state and equality for decorations, options and hints. Tree checks go through StateHash::ofTree
// on a small hand-built node tree, while globals and the key-value store go through
// StateHash::compute. The tests that expect a difference run tables of labelled lambdas, so a new
// kind of state is covered by adding a row. Globals and the store outlive a single case, so a
// baseline has to be taken before the change it is compared with.
class StateHashTest : public game_testing::GameFixture {};

// A layer with a sprite and a node under it.
struct Tree {
    // Builds the chain root, sprite, child, so a change to the child shows up only if the hash
    // descends two levels.
    Tree() {
        root = engine::Node::create();
        sprite = engine::Sprite::createWithSpriteFrame(
            engine::SpriteFrame::create(nullptr, engine::Rect(0, 0, 32, 32)));
        child = engine::Node::create();
        root->addChild(sprite, 1);
        sprite->addChild(child);
    }
    // Only the root is held by a counted reference; the two raw pointers below rely on the tree,
    // so don't use the child once a case has removed it.
    engine::RefPtr<engine::Node> root;
    engine::Sprite* sprite;
    engine::Node* child;
};

TEST_F(StateHashTest, EveryValueOfANodeChangesTheHash) {
    const struct {
        const char* what;
        std::function<void(Tree&)> change;
    } cases[] = {
        {"a position", [](Tree& t) { t.child->setPosition(0, 0.5f); }},
        {"a turn", [](Tree& t) { t.sprite->setRotation(1); }},
        {"a scale", [](Tree& t) { t.child->setScaleY(2); }},
        {"a tag", [](Tree& t) { t.child->setTag(7); }},
        {"an opacity one below full", [](Tree& t) { t.sprite->setOpacity(254); }},
        {"a hidden node", [](Tree& t) { t.child->setVisible(false); }},
        {"a z-order", [](Tree& t) { t.sprite->setLocalZOrder(2); }},
        {"another frame",
         [](Tree& t) {
             // The new rectangle has the same 32 by 32 size and differs only in its x origin, 32
             // instead of 0, so the size alone can't reveal the change.
             t.sprite->setSpriteFrame(
                 engine::SpriteFrame::create(nullptr, engine::Rect(32, 0, 32, 32)));
         }},
        {"a node more", [](Tree& t) { t.child->addChild(engine::Node::create()); }},
        {"a node less", [](Tree& t) { t.child->removeFromParent(); }},
    };
    // The temporary Tree lives until the end of the full expression, so the raw root pointer stays
    // valid throughout the call.
    const uint64_t same = StateHash::ofTree(Tree().root.get());
    EXPECT_EQ(StateHash::ofTree(Tree().root.get()), same) << "two like trees";
    for (const auto& c : cases) {
        // A fresh tree for each case keeps one change from hiding or causing the next.
        Tree t;
        c.change(t);
        EXPECT_NE(StateHash::ofTree(t.root.get()), same) << c.what;
    }
}

TEST_F(StateHashTest, TheGlobalsAndTheProgressChangeTheHash) {
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a kill", [] { Counter::nScore = 1; }},
        {"another world", [] { nStageNum = 2; }},
        {"a routing code", [] { nNextStage = 6; }},
        {"the sound off", [] { bSoundStatus = false; }},
        {"a stored level", [] { engine::KeyValueStore::instance().setInteger("curLevel", 3); }},
        {"a stored flag", [] { engine::KeyValueStore::instance().setBool("seen", true); }},
    };
    store().setInteger("curLevel", 2);
    const uint64_t same = StateHash::compute();
    EXPECT_EQ(StateHash::compute(), same);
    for (const auto& c : cases) {
        resetGlobals();
        // Put back to 2 each time, so the stored level case really moves it, from 2 to 3.
        store().setInteger("curLevel", 2);
        // Writing false first makes the stored flag case flip an existing value instead of adding
        // a key.
        store().setBool("seen", false);
        const uint64_t before = StateHash::compute();
        c.change();
        EXPECT_NE(StateHash::compute(), before) << c.what;
    }
}

TEST_F(StateHashTest, DecorationsAndEverythingUnderThemLeaveTheHashAsItWas) {
    const uint64_t without = StateHash::ofTree(Tree().root.get());
    const struct {
        const char* what;
        std::function<void(Tree&)> add;
    } cases[] = {
        {"an empty decoration", [](Tree& t) { Decoration::addTo(t.child, 5); }},
        {"one first among the children",
         [](Tree& t) { Decoration::addTo(t.root.get(), -1)->setPosition(3, 4); }},
        {"a banner with its labels",
         [](Tree& t) { Answers::showBanner(t.sprite, Answers::kStageClear); }},
    };
    for (const auto& c : cases) {
        Tree t;
        c.add(t);
        EXPECT_EQ(StateHash::ofTree(t.root.get()), without) << c.what;
        // The same node not wrapped in a decoration is part of the state.
        t.child->addChild(engine::Node::create());
        // Guards against a hash that passes by ignoring this subtree: a plain node under the same
        // child has to count.
        EXPECT_NE(StateHash::ofTree(t.root.get()), without) << c.what;
    }
}

TEST_F(StateHashTest, ThePlayersOptionsAndHintsInTheStoreLeaveTheHashAsItWas) {
    store().setInteger("curLevel", 2);
    const uint64_t before = StateHash::compute();
    PlayerOptions options;
    options.bNoHurt = true;
    options.nGameSpeed = 70;
    PlayerOptions::apply(options);
    store().setBool(std::string(PlayerOptions::kHintPrefix) + "jump", true);
    EXPECT_EQ(StateHash::compute(), before);
    // This key shares its opening letters with the word option, so leaving keys out by too loose a
    // prefix would fail here.
    store().setBool("optionally", true);
    EXPECT_NE(StateHash::compute(), before) << "a key of the game's own, however named";
}

}  // namespace

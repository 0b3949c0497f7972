// Reference counts and the autorelease pool across frames and scene replacement.
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "tests/engine/TestNodes.h"
#include "tests/support/TestDriver.h"

using namespace engine;
using testing_support::CountedNode;
using testing_support::TestDriver;

TEST(Ownership, UnretainedObjectsDieAtTheEndOfTheFrame) {
    TestDriver driver;
    // The counter is static and shared by the tests, so each one starts it from zero.
    CountedNode::alive = 0;
    CountedNode::create();
    RefPtr<CountedNode> kept = CountedNode::create();
    EXPECT_EQ(CountedNode::alive, 2);
    // The end of the frame drains the autorelease pool. The first node had no other owner and
    // dies; the second loses the pool's reference and is left with the one held by kept.
    driver.step();
    EXPECT_EQ(CountedNode::alive, 1);
    EXPECT_EQ(kept->referenceCount(), 1u);
}

TEST(Ownership, ListOfRefPtrHoldsOneReferencePerEntry) {
    TestDriver driver;
    CountedNode::alive = 0;
    Scene* scene = Scene::create();
    driver.director().runWithScene(scene);
    std::vector<RefPtr<Node>> list;
    for (int i = 0; i < 3; ++i) {
        Node* n = CountedNode::create();
        scene->addChild(n);
        list.emplace_back(n);
    }
    // Draining the pool first matters for the count below: until then each node also carries the
    // pool's reference.
    driver.step();
    EXPECT_EQ(list[0]->referenceCount(), 2u);  // parent + list
    list[1]->removeFromParent();
    EXPECT_EQ(CountedNode::alive, 3);  // the list still holds it
    // The list held the last reference, so erasing the entry destroys the node at once, without
    // waiting for another frame.
    list.erase(list.begin() + 1);
    EXPECT_EQ(CountedNode::alive, 2);
}

TEST(Ownership, ReplacedSceneReleasesNodesActionsAndSchedules) {
    TestDriver driver;
    CountedNode::alive = 0;
    Scene* first = Scene::create();
    for (int i = 0; i < 4; ++i) {
        Node* parent = CountedNode::create();
        first->addChild(parent);
        for (int j = 0; j < 3; ++j) {
            Node* child = CountedNode::create();
            parent->addChild(child);
            // An action that never finishes and a repeating timer are both still live when the
            // scene is replaced, so neither may keep its node alive.
            child->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(0.5, {10, 0}), CallFunc::create([] {}))));
            child->schedule([](float) {}, "tick", 0.1f);
        }
    }
    driver.director().runWithScene(first);
    driver.steps(30);
    // Four parents with three children each: 4 + 4 x 3 = 16.
    EXPECT_EQ(CountedNode::alive, 16);
    driver.director().replaceScene(Scene::create());
    driver.step();
    EXPECT_EQ(CountedNode::alive, 0);
    EXPECT_EQ(driver.director().getActionManager().nodeCount(), 0u);
    driver.step();  // the scheduler drops the dead timers on its next pass
    EXPECT_EQ(driver.director().getScheduler().size(), 0u);
}

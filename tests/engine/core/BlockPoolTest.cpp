// The block pool: a released block serves the next request of its size class, whole (each block
// is written end to end), and objects made on recycled memory start as new ones: a released
// action's callback and what it captured are gone with it. A build with the address sanitizer
// takes every block from the heap, so these run in the other builds.
#include "engine/core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/actions/Actions.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestDriver.h"

namespace {

using namespace engine;
using testing_support::TestDriver;

void* filledBlock(size_t size) {
    void* block = BlockPool::allocate(size);
    std::memset(block, 0xA5, size);
    return block;
}

TEST(BlockPool, AReleasedBlockServesTheNextRequestOfItsClass) {
    if (!BlockPool::kPooled) GTEST_SKIP() << "blocks come from the heap in this build";
    struct Case {
        size_t size, sameClass, otherClass;
    };
    const Case cases[] = {
        {1, 16, 17}, {16, 1, 32}, {17, 32, 33}, {1000, 1008, 1009}, {1024, 1009, 1008}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* block = filledBlock(c.size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % BlockPool::kGrain, 0u);
        const size_t waiting = BlockPool::freeBlocks(c.size);
        BlockPool::deallocate(block, c.size);
        EXPECT_EQ(BlockPool::freeBlocks(c.sameClass), waiting + 1);

        void* other = filledBlock(c.otherClass);
        EXPECT_NE(other, block);
        void* same = filledBlock(c.sameClass);
        EXPECT_EQ(same, block);
        EXPECT_EQ(BlockPool::freeBlocks(c.size), waiting);
        BlockPool::deallocate(same, c.sameClass);
        BlockPool::deallocate(other, c.otherClass);
    }
    // Above the largest class blocks are the heap's, and no list keeps them.
    void* large = filledBlock(BlockPool::kLargest + 1);
    BlockPool::deallocate(large, BlockPool::kLargest + 1);
    EXPECT_EQ(BlockPool::freeBlocks(BlockPool::kLargest + 1), 0u);
}

TEST(BlockPool, ObjectsOnRecycledMemoryStartAfresh) {
    if (!BlockPool::kPooled) GTEST_SKIP() << "blocks come from the heap in this build";
    TestDriver driver;
    Scene* scene = Scene::create();
    driver.director().runWithScene(scene);
    Node* node = Node::create();
    scene->addChild(node);

    auto token = std::make_shared<int>(0);
    int oldCalls = 0, newCalls = 0;
    CallFunc* first = CallFunc::create([token, &oldCalls] { ++oldCalls; });
    const void* memory = first;
    node->runAction(first);
    driver.steps(2);
    ASSERT_EQ(oldCalls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    EXPECT_EQ(token.use_count(), 1) << "the capture goes with the released action";

    CallFunc* second = CallFunc::create([&newCalls](Node*) { ++newCalls; });
    ASSERT_EQ(static_cast<const void*>(second), memory) << "the released action's memory";
    node->runAction(second);
    driver.steps(2);
    EXPECT_EQ(newCalls, 1);
    EXPECT_EQ(oldCalls, 1);

    // A node on a released node's memory has none of its children, actions or marks.
    Node* parent = Node::create();
    const void* parentMemory = parent;
    parent->setTag(7);
    parent->addChild(Node::create());
    parent->runAction(DelayTime::create(10));
    scene->addChild(parent);
    driver.step();
    parent->removeFromParent();
    driver.step();
    Node* next = Node::create();
    ASSERT_EQ(static_cast<const void*>(next), parentMemory);
    EXPECT_EQ(next->getTag(), -1);
    EXPECT_EQ(next->getChildrenCount(), 0u);
    EXPECT_EQ(next->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(next->isRunning());
}

}  // namespace

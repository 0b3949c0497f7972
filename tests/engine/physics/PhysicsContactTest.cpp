// Contact-begin listeners (masks, rejection, frozen owners), changes asked for during a step,
// and point queries.
#include <gtest/gtest.h>

#include "tests/engine/TestNodes.h"
#include "tests/engine/physics/PhysicsStage.h"

using namespace engine;
using testing_support::CountedNode;
using testing_support::dynamicDef;
using testing_support::PhysicsStage;

namespace {
// Two circles of radius 10 that meet head on after about a quarter of a second.
struct Collision {
    // Without gravity both circles stay on the line y = 300. Their centres start 60 apart and the
    // radii take up 20, so a gap of 40 closes at 200 points/s in about 0.2 s, well within the half
    // second the tests advance.
    PhysicsStage s{{0, 0}};
    Node* left;
    Node* right;
    Collision(uint32_t catA, uint32_t testA, uint32_t catB, uint32_t testB) {
        left = s.add(def(catA, testA, {100, 0}), {200, 300});
        right = s.add(def(catB, testB, {-100, 0}), {260, 300});
    }
    static PhysicsBodyDef def(uint32_t category, uint32_t test, Vec2 v) {
        // The two bodies differ only in masks and velocity, so a test's outcome depends on the
        // masks it passes in.
        PhysicsBodyDef d = dynamicDef(PhysicsShapeDef::circle(10, {1, 1, 0}));
        d.categoryMask = category;
        d.contactTestMask = test;
        d.velocity = v;
        return d;
    }
};
}  // namespace

// Each case gets a fresh world, so no contact or listener carries over. A pair is reported only
// when each body's test mask contains the other's category. In the case with masks 4 and 1, B
// accepts A (1 & 1) but A does not accept B (4 & 2 is 0), so nothing is heard.
TEST(PhysicsContact, FiresOnlyForPairsWhoseMasksMatchBothWays) {
    struct Case {
        const char* name;
        uint32_t catA, testA, catB, testB;
        bool heard;
    };
    const Case cases[] = {
        {"both test every category", 1, kPhysicsAllBits, 2, kPhysicsAllBits, true},
        {"each tests the other's category", 1, 2, 2, 1, true},
        {"one does not report", 1, kPhysicsAllBits, 2, 0, false},
        {"one tests another category", 1, 4, 2, 1, false},
        {"neither reports", 1, 0, 2, 0, false},
    };
    for (const Case& c : cases) {
        Collision k(c.catA, c.testA, c.catB, c.testB);
        int heard = 0;
        // The contact is copied out of the callback so that its bodies and point can be checked
        // once the step is over.
        PhysicsContact seen;
        k.s.world->addContactListener(k.s.scene, [&](const PhysicsContact& contact) {
            ++heard;
            seen = contact;
            return true;
        });
        k.s.driver.advance(0.5);
        EXPECT_EQ(heard, c.heard ? 1 : 0) << c.name;
        if (c.heard) {
            // Either body may come first in a contact, so both orders pass.
            EXPECT_TRUE(
                (seen.bodyA == k.left->getPhysicsBody() &&
                 seen.bodyB == k.right->getPhysicsBody()) ||
                (seen.bodyB == k.left->getPhysicsBody() && seen.bodyA == k.right->getPhysicsBody()))
                << c.name;
            EXPECT_NEAR(seen.point.y, 300, 1) << c.name;
        }
        // Reported or not, the two collide and bounce apart.
        EXPECT_LT(k.left->getPhysicsBody()->getVelocity().x, 0) << c.name;
    }
}

// One refusal is enough to cancel the collision, whichever listener gives it. The two listeners
// have different owners, the scene and the left node, so the answers must be combined across
// owners.
TEST(PhysicsContact, ARejectedContactLetsTheBodiesPassThrough) {
    struct Case {
        const char* name;
        bool firstAccepts, secondAccepts;
        bool bounce;
    };
    const Case cases[] = {{"both accept", true, true, true},
                          {"one rejects", true, false, false},
                          {"both reject", false, false, false}};
    for (const Case& c : cases) {
        Collision k(1, kPhysicsAllBits, 1, kPhysicsAllBits);
        k.s.world->addContactListener(k.s.scene,
                                      [&](const PhysicsContact&) { return c.firstAccepts; });
        k.s.world->addContactListener(k.left,
                                      [&](const PhysicsContact&) { return c.secondAccepts; });
        // After one second without a bounce, left would have gone from 200 to 300 and right from
        // 260 to 160, so their order along x is swapped. After a bounce left is still on the left.
        k.s.driver.advance(1);
        EXPECT_EQ(k.left->getPositionX() < k.right->getPositionX(), c.bounce) << c.name;
    }
}

TEST(PhysicsContact, ListenersOfFrozenOrRemovedOwnersAreNotHeard) {
    Collision k(1, kPhysicsAllBits, 1, kPhysicsAllBits);
    Node* owner = Node::create();
    k.s.scene->addChild(owner);
    int heardFrozen = 0, heardRemoved = 0, heardLive = 0;
    // The comma expression counts the call and still accepts the contact, so a listener heard by
    // mistake shows up in its counter and not as a changed collision.
    k.s.world->addContactListener(owner,
                                  [&](const PhysicsContact&) { return ++heardFrozen, true; });
    Node* gone = Node::create();
    k.s.scene->addChild(gone);
    k.s.world->addContactListener(gone,
                                  [&](const PhysicsContact&) { return ++heardRemoved, true; });
    PhysicsContactListener* live = k.s.world->addContactListener(
        k.s.scene, [&](const PhysicsContact&) { return ++heardLive, true; });
    // Both owners change state after registering but before the circles meet, so it is the owner's
    // state at contact time that counts. Nothing here retains the removed node, so its pointer
    // must not be used afterwards.
    owner->freeze();
    gone->removeFromParent();
    k.s.driver.advance(0.5);
    EXPECT_EQ(heardFrozen, 0);
    EXPECT_EQ(heardRemoved, 0);
    // The live listener proves that a contact really began. Without it the two zeros above would
    // also hold if the circles had missed each other.
    EXPECT_EQ(heardLive, 1);
    k.s.world->removeContactListener(live);
    EXPECT_TRUE(k.s.scene->getEventListeners().empty());
}

TEST(PhysicsContact, RemovalFromAContactListenerWaitsForTheEndOfTheStep) {
    PhysicsStage s;
    // The box is 400 high around y = 300, so its floor lies at y = 100. The default gravity of
    // -400 pulls the rocks down onto it.
    s.addEdgeBox({400, 300}, {800, 400}, {}, 2, kPhysicsAllBits);
    // The counter is static and shared between tests, so it has to be reset before the first rock
    // is created.
    CountedNode::alive = 0;
    for (int i = 0; i < 5; ++i) {
        CountedNode* rock = CountedNode::create();
        // Each rock starts 10 higher than the one before. The first falls about 90 points and
        // lands after roughly 0.67 s, the last about 130 points in 0.81 s, so the removals are
        // spread over several steps and all end within the 2 s.
        rock->setPosition(100 + 120.0f * i, 200 + 10.0f * i);
        PhysicsBodyDef def = dynamicDef(PhysicsShapeDef::circle(10));
        def.contactTestMask = kPhysicsAllBits;
        def.tag = 7;
        rock->setPhysicsBody(PhysicsBody::create(def));
        s.scene->addChild(rock);
    }
    int removed = 0;
    size_t bodiesDuringStep = 0;
    s.world->addContactListener(s.scene, [&](const PhysicsContact& c) {
        for (PhysicsBody* b : {c.bodyA, c.bodyB}) {
            // The tag keeps the edge box from being removed. The node check skips a rock that an
            // earlier contact has already taken off its node, so each rock is counted once.
            if (b->getTag() != 7 || !b->getNode()) continue;
            bodiesDuringStep = s.world->getBodyCount();
            EXPECT_TRUE(s.world->isStepping());
            b->getNode()->removeFromParent();  // the node goes now, its body after the step
            ++removed;
        }
        return true;
    });
    s.driver.advance(2);
    EXPECT_EQ(removed, 5);
    EXPECT_GE(bodiesDuringStep, 2u);  // the edge box and at least the rock being removed
    // Only the edge box is left: the removals put off during the steps have all been carried out.
    EXPECT_EQ(s.world->getBodyCount(), 1u);
    EXPECT_EQ(CountedNode::alive, 0);
}

TEST(PhysicsContact, AdditionsAndJointsFromAListenerEnterAfterTheStepInOrder) {
    Collision k(1, kPhysicsAllBits, 1, kPhysicsAllBits);
    Node* added = nullptr;
    size_t bodiesInside = 0;
    bool jointAccepted = false;
    k.s.world->addContactListener(k.s.scene, [&](const PhysicsContact&) {
        // The listener acts on the first contact only, as a later one would add a second node and
        // joint.
        if (added) return true;
        // The new body has no shapes, so it cannot collide and disturb the count of contacts.
        PhysicsBodyDef def;
        def.type = PhysicsBodyType::Kinematic;
        added = k.s.add(def, {230, 350});
        // The joint is accepted although its first body is itself still waiting to enter. The body
        // must go in before the joint after the step, because a joint needs both its bodies in the
        // world.
        jointAccepted = k.s.world->addJoint(
            PhysicsJoint::createPin(added->getPhysicsBody(), k.left->getPhysicsBody(), {230, 350}));
        // Still 2 here: the body just asked for is not counted until the step ends.
        bodiesInside = k.s.world->getBodyCount();
        return true;
    });
    k.s.driver.advance(0.5);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(bodiesInside, 2u);
    EXPECT_TRUE(jointAccepted);
    EXPECT_EQ(k.s.world->getBodyCount(), 3u);
    EXPECT_EQ(k.s.world->getJointCount(), 1u);
}

TEST(PhysicsQuery, FindsShapesAtAPointInTheWorldsOrder) {
    PhysicsStage s({0, 0});
    // The box covers x from 80 to 120 and y from 190 to 210. The circle below, centred at (110,
    // 200) with radius 15, overlaps its right part. The corner (120, 210) is about 14.1 from the
    // circle's centre, so it lies in both shapes.
    PhysicsBodyDef boxDef = dynamicDef(PhysicsShapeDef::box({40, 20}));
    Node* first = s.add(boxDef, {100, 200});
    Node* second = s.add(dynamicDef(PhysicsShapeDef::circle(15)), {110, 200});
    s.addEdgeBox({400, 300}, {800, 400});
    struct Case {
        const char* name;
        Vec2 point;
        std::vector<Node*> nodes;
    };
    const std::vector<Case> cases = {
        {"inside the box only", {82, 195}, {first}},
        {"inside both: the box entered first", {110, 200}, {first, second}},
        {"on the box's corner", {120, 210}, {first, second}},
        {"on the box's left edge", {80, 200}, {first}},
        {"just outside the box's bottom edge", {85, 189.9f}, {}},
        {"inside the edge box, away from its edges", {400, 300}, {}},
    };
    for (const Case& c : cases) {
        std::vector<PhysicsShape*> shapes = s.world->getShapesAtPoint(c.point);
        std::vector<Node*> nodes;
        for (PhysicsShape* shape : shapes)
            nodes.push_back(shape->getBody()->getNode());
        // Comparing the vectors checks the order as well as the set: the body added first is found
        // first.
        EXPECT_EQ(nodes, c.nodes) << c.name;
    }
    // On an edge of the edge box.
    auto onEdge = s.world->getShapesAtPoint({400, 100});
    // The edge box reaches from y = 100 to y = 500, so the point is on its bottom edge. The
    // assertion stops the test before an empty result is indexed.
    ASSERT_EQ(onEdge.size(), 1u);
    EXPECT_EQ(onEdge[0]->getKind(), PhysicsShapeKind::EdgeBox);
    // A node on its way out during a step is no longer found.
    RefPtr<Node> keep(first);
    // The extra reference keeps the node alive, so the empty result comes from its leaving the
    // scene and not from its destruction. The point was inside this box alone.
    first->removeFromParent();
    EXPECT_EQ(s.world->getShapesAtPoint({82, 195}).size(), 0u);
}

// Pin joints: the force limit, and joints outliving neither of their bodies' nodes.
#include <gtest/gtest.h>

#include "tests/engine/TestNodes.h"
#include "tests/engine/physics/PhysicsStage.h"

using namespace engine;
using testing_support::CountedNode;
using testing_support::dynamicDef;
using testing_support::LogLines;
using testing_support::PhysicsStage;

namespace {
// A drag anchor: a node with a kinematic body (infinite mass and moment).
Node* addAnchor(PhysicsStage& s, Vec2 p) {
    // The body gets no shapes, so an anchor pulls through its joint only and never pushes other
    // bodies by contact.
    PhysicsBodyDef def;
    def.type = PhysicsBodyType::Kinematic;
    return s.add(def, p);
}
}  // namespace

// The anchor moves 5 points a step for 60 steps, from x = 100 to 400. At 10 points/s² the box
// covers only about 5 points in that second and lags by about 295. At 5000 it reaches 300 points/s
// in 0.06 s and falls behind by only about 9.
TEST(PhysicsJoint, ForceLimitDecidesWhetherTheBodyKeepsUpWithTheAnchor) {
    struct Case {
        const char* name;
        float forcePerMass;  // the joint's limit over the body's mass: the most acceleration
        float minLag, maxLag;
    };
    const Case cases[] = {
        // 10 points/s² cannot follow an anchor running at 300 points/s for a second.
        {"small limit", 10, 250, 300},
        {"large limit", 5000, 0, 15},
        {"no limit", kPhysicsInfinity, 0, 15},
    };
    for (const Case& c : cases) {
        PhysicsStage s({0, 0});
        Node* box = s.add(dynamicDef(PhysicsShapeDef::box({40, 20})), {100, 300});
        Node* anchor = addAnchor(s, {100, 300});
        PhysicsBody* body = box->getPhysicsBody();
        // Multiplying by the mass makes the limit an acceleration, so the expected lag does not
        // depend on how heavy the box is.
        PhysicsJoint* joint = PhysicsJoint::createPin(anchor->getPhysicsBody(), body, {100, 300},
                                                      c.forcePerMass * body->getMass());
        ASSERT_TRUE(s.world->addJoint(joint)) << c.name;
        for (int i = 1; i <= 60; ++i) {
            anchor->setPosition(100 + 5.0f * i, 300);
            s.driver.step();
        }
        s.driver.step();
        const float lag = (anchor->getPosition() - box->getPosition()).length();
        EXPECT_GE(lag, c.minLag) << c.name;
        EXPECT_LE(lag, c.maxLag) << c.name;
        // Even the small limit must move the box: a limited joint pulls weakly but does not let
        // go.
        EXPECT_GT(box->getPositionX(), 100) << c.name;
    }
}

TEST(PhysicsJoint, RemovingTheDraggedNodeRemovesTheJointTheAnchorStillHolds) {
    PhysicsStage s;
    CountedNode::alive = 0;
    // Declared outside the block so that the joint object outlives its place in the world and can
    // still be questioned after the log has gone.
    RefPtr<PhysicsJoint> joint;
    Node* anchor = nullptr;
    {
        // The log's pointer is confined to this block because nothing retains the node once it is
        // removed from its parent.
        CountedNode* log = CountedNode::create();
        log->setPosition(200, 300);
        log->setPhysicsBody(PhysicsBody::create(dynamicDef(PhysicsShapeDef::box({150, 25}))));
        s.scene->addChild(log);
        anchor = addAnchor(s, {210, 300});
        joint = PhysicsJoint::createPin(anchor->getPhysicsBody(), log->getPhysicsBody(), {210, 300},
                                        1e9f);
        ASSERT_TRUE(s.world->addJoint(joint.get()));
        s.driver.steps(5);
        EXPECT_EQ(s.world->getJointCount(), 1u);
        log->removeFromParent();
    }
    // The joint goes at once, without waiting for another step, since the log is removed between
    // steps.
    EXPECT_EQ(s.world->getJointCount(), 0u);
    EXPECT_FALSE(joint->isInWorld());
    EXPECT_EQ(s.world->getBodyCount(), 1u);  // the anchor
    // The joint still holds the log's body, not its node: the node is gone.
    s.driver.steps(5);
    EXPECT_EQ(CountedNode::alive, 0);
    // Body B is the log's, the second body given to createPin. It has to drop its pointer to the
    // node, which would otherwise dangle.
    EXPECT_EQ(joint->getBodyB()->getNode(), nullptr);
    // Releasing the finger later removes the anchor; removing the joint again does nothing.
    anchor->removeFromParent();
    s.world->removeJoint(joint.get());
    s.driver.steps(5);
    EXPECT_EQ(s.world->getBodyCount(), 0u);
}

TEST(PhysicsJoint, RemovingTheAnchorReleasesTheDraggedBody) {
    // With no gravity, nothing but the joint changes the log's velocity, so it must stay constant
    // after the release.
    PhysicsStage s({0, 0});
    Node* log = s.add(dynamicDef(PhysicsShapeDef::box({150, 25})), {200, 300});
    Node* anchor = addAnchor(s, {200, 300});
    ASSERT_TRUE(s.world->addJoint(PhysicsJoint::createPin(
        anchor->getPhysicsBody(), log->getPhysicsBody(), {200, 300}, kPhysicsInfinity)));
    for (int i = 1; i <= 30; ++i) {
        // Four points a step for 30 steps is about 240 points/s at 60 steps a second, well above
        // the 100 expected of the log below.
        anchor->setPosition(200 + 4.0f * i, 300);
        s.driver.step();
    }
    anchor->removeFromParent();
    EXPECT_EQ(s.world->getJointCount(), 0u);
    // A released log keeps the speed the drag gave it.
    const float vx = log->getPhysicsBody()->getVelocity().x;
    EXPECT_GT(vx, 100);
    s.driver.steps(30);
    EXPECT_NEAR(log->getPhysicsBody()->getVelocity().x, vx, 1e-3);
}

TEST(PhysicsJoint, JointsNeedBothBodiesInTheWorld) {
    // Capture has to start before the first refused call, as the test counts the lines at its end.
    LogLines lines;
    PhysicsStage s;
    Node* a = s.add(dynamicDef(PhysicsShapeDef::circle(5)), {100, 300});
    // This body is never put on a node, so it is not in the world and the joint to it is refused.
    PhysicsBody* loose = PhysicsBody::createCircle(5);
    PhysicsJoint* joint = PhysicsJoint::createPin(a->getPhysicsBody(), loose, {100, 300});
    EXPECT_FALSE(s.world->addJoint(joint));
    EXPECT_EQ(s.world->getJointCount(), 0u);
    // A joint from a body to itself, or to no body, is refused at creation, so callers get null
    // and not a joint that fails later.
    EXPECT_EQ(PhysicsJoint::createPin(a->getPhysicsBody(), a->getPhysicsBody(), {0, 0}), nullptr);
    EXPECT_EQ(PhysicsJoint::createPin(a->getPhysicsBody(), nullptr, {0, 0}), nullptr);
    Node* b = s.add(dynamicDef(PhysicsShapeDef::circle(5)), {120, 300});
    PhysicsJoint* good =
        PhysicsJoint::createPin(a->getPhysicsBody(), b->getPhysicsBody(), {110, 300});
    // Neither a negative limit nor NaN is taken. The joint keeps the infinite limit it was created
    // with.
    good->setMaxForce(-1);
    good->setMaxForce(NAN);
    EXPECT_TRUE(std::isinf(good->getMaxForce()));
    EXPECT_TRUE(s.world->addJoint(good));
    // One line for each refusal: the joint to the loose body, the two failed creations and the two
    // bad limits. The valid joint adds none.
    EXPECT_EQ(lines.physics().size(), 5u);
}

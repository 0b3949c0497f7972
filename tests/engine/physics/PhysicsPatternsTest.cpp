// The boss worlds' patterns end to end (also run under the sanitizers): logs falling on an edge
// box while drag anchors come and go and contacts fire, and rocks bouncing that contact
// listeners remove. Nothing may pass through the floor, reach a solver check or dangle.
#include <gtest/gtest.h>

#include <map>

#include "tests/engine/TestNodes.h"
#include "tests/engine/physics/PhysicsStage.h"

using namespace engine;
using testing_support::CountedNode;
using testing_support::LogLines;
using testing_support::PhysicsStage;

namespace {
constexpr float W = 1363, H = 768;
constexpr int kLogTag = 0x80;

struct ForestStage : PhysicsStage {
    Node* layer = Node::create();
    std::vector<RefPtr<Node>> logs;
    ForestStage() {
        scene->addChild(layer);
        PhysicsBodyDef edge;
        edge.type = PhysicsBodyType::Static;
        edge.shapes.push_back(PhysicsShapeDef::edgeBox({5 * W, 2 * H}, {}, 3));
        edge.contactTestMask = kPhysicsAllBits;
        add(edge, {0.5f * W, 1.14f * H});
    }
    void dropLogs() {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 7; ++j) {
                PhysicsBodyDef def;
                def.shapes.push_back(PhysicsShapeDef::box({150, 0.8f * 32}, {100.5f, 0, 0.7f}));
                def.addedMass = 50000;
                def.tag = kLogTag;
                def.velocity = {0, -900};
                def.contactTestMask = kPhysicsAllBits;
                CountedNode* log = CountedNode::create();
                log->setPosition(i * 150 * 1.2f + 75, j * 32 * 1.3f + H);
                log->setRotation(static_cast<float>((i * 7 + j) % 39 - 19));
                log->setPhysicsBody(PhysicsBody::create(def));
                layer->addChild(log, 15);
                logs.emplace_back(log);
            }
    }
    // A drag anchor where the query finds a log, as a touch's beginning does.
    Node* grab(Vec2 p) {
        for (PhysicsShape* shape : world->getShapesAtPoint(p)) {
            PhysicsBody* log = shape->getBody();
            if (!(log->getTag() & kLogTag)) continue;
            PhysicsBodyDef def;
            def.type = PhysicsBodyType::Kinematic;
            Node* anchor = add(def, p, layer);
            world->addJoint(
                PhysicsJoint::createPin(anchor->getPhysicsBody(), log, p, 5000 * log->getMass()));
            return anchor;
        }
        return nullptr;
    }
};
}  // namespace

TEST(PhysicsPatterns, FallingLogsDraggedAndRemovedWhileContactsFire) {
    LogLines lines;
    CountedNode::alive = 0;
    {
        ForestStage s;
        int contacts = 0;
        s.world->addContactListener(s.layer,
                                    [&](const PhysicsContact&) { return ++contacts, true; });
        s.dropLogs();
        s.driver.advance(3);
        const float floor = 0.14f * H;
        for (auto& log : s.logs)
            EXPECT_GT(log->getPositionY(), floor) << "a log fell through the floor";
        EXPECT_GT(contacts, 28);

        // Two fingers grab the logs at the pile's top, drag them around and let go, again and
        // again, while a second drop lands on the pile. One of the dragged logs is removed
        // while its finger still holds it.
        std::map<int, Node*> drags;
        for (int round = 0; round < 6; ++round) {
            if (round == 2) s.dropLogs();
            for (int finger = 0; finger < 2; ++finger) {
                const Node* top = nullptr;
                for (auto& log : s.logs)
                    if (log->getParent() && (!top || log->getPositionY() > top->getPositionY()) &&
                        (finger == 0 || log.get() != drags[0]))
                        top = log.get();
                ASSERT_NE(top, nullptr);
                drags[finger] = s.grab(top->getPosition());
            }
            for (int f = 0; f < 20; ++f) {
                for (auto& [finger, anchor] : drags)
                    if (anchor)
                        anchor->setPosition(anchor->getPosition() +
                                            Vec2(finger ? -12.0f : 15.0f, f < 10 ? 8.0f : -8.0f));
                s.driver.step();
            }
            if (round % 2 == 1 && drags[1]) {
                // The held log leaves the stage: its joint goes, the anchor stays.
                PhysicsBody* held = nullptr;
                for (size_t j = 0; j < s.world->getJointCount(); ++j)
                    if (s.world->getJoint(j)->getBodyA() == drags[1]->getPhysicsBody())
                        held = s.world->getJoint(j)->getBodyB();
                ASSERT_NE(held, nullptr);
                held->getNode()->removeFromParent();
                s.driver.step();
            }
            for (auto& [finger, anchor] : drags)
                if (anchor) anchor->removeFromParent();
            drags.clear();
            EXPECT_EQ(s.world->getJointCount(), 0u);
            s.driver.steps(10);
        }
        s.driver.advance(3);
        // Logs flung off the sides are taken out as the stage's timer does.
        for (auto& log : s.logs)
            if (log->getParent() && (log->getPositionX() < -150 || log->getPositionX() > W + 150))
                log->removeFromParent();
        for (auto& log : s.logs)
            if (log->getParent()) {
                EXPECT_GT(log->getPositionY(), floor) << "a log fell through";
            }
        EXPECT_TRUE(lines.physics().empty()) << lines.physics().front();
    }
    EXPECT_EQ(CountedNode::alive, 0);
}

TEST(PhysicsPatterns, BouncingRocksRemovedFromContactListeners) {
    LogLines lines;
    CountedNode::alive = 0;
    {
        PhysicsStage s({0, -400});
        PhysicsBodyDef edge;
        edge.type = PhysicsBodyType::Static;
        edge.shapes.push_back(PhysicsShapeDef::edgeBox({2 * W, 0.86f * H}, {}, 3));
        edge.contactTestMask = kPhysicsAllBits;
        s.add(edge, {0.5f * W, 0.57f * H});
        PhysicsBodyDef shield;
        shield.type = PhysicsBodyType::Static;
        shield.shapes.push_back(PhysicsShapeDef::box({80, 170}, {100.5f, 1, 0.7f}));
        shield.gravityEnabled = false;
        Node* hero = s.add(shield, {0.1f * W, 0.5f * H});

        std::vector<RefPtr<Node>> rocks;
        int bounces = 0, shieldContacts = 0;
        // Every rock is removed at its fifth bounce, from inside the contact listener.
        std::map<PhysicsBody*, int> hits;
        s.world->addContactListener(s.scene, [&](const PhysicsContact& c) {
            ++bounces;
            for (PhysicsBody* b : {c.bodyA, c.bodyB}) {
                if (b == hero->getPhysicsBody()) ++shieldContacts;
                if (b->getTag() == 1 && ++hits[b] == 5 && b->getNode())
                    b->getNode()->removeFromParent();
            }
            return true;
        });
        for (int n = 0; n < 40; ++n) {
            PhysicsBodyDef rock;
            rock.shapes.push_back(PhysicsShapeDef::circle(30, {10, 1, 0}));
            rock.gravityEnabled = false;
            rock.contactTestMask = kPhysicsAllBits;
            rock.tag = 1;
            const float vy = n % 2 ? -70.0f * (n % 13) : 70.0f * (n % 9);
            rock.velocity = {-800, vy};
            CountedNode* node = CountedNode::create();
            node->setPosition(0.8f * W, 0.6f * H);
            node->setPhysicsBody(PhysicsBody::create(rock));
            s.scene->addChild(node, 1);
            rocks.emplace_back(node);
            // A rock every quarter second, as a fast dragon would spit them.
            s.driver.advance(0.25);
        }
        s.driver.advance(10);
        EXPECT_GT(bounces, 100);
        EXPECT_EQ(shieldContacts, 0);  // the shield takes part in collisions but does not report
        for (auto& rock : rocks) {
            if (!rock->getParent()) continue;
            EXPECT_GT(rock->getPositionY(), 0.14f * H) << "a rock left through the floor";
            EXPECT_LT(rock->getPositionY(), H) << "a rock left through the roof";
        }
        rocks.clear();
        EXPECT_TRUE(lines.physics().empty()) << lines.physics().front();
    }
    EXPECT_EQ(CountedNode::alive, 0);
}

// Bodies on nodes: resting on an edge box, bouncing, mass from density, gravity per body, and the
// node and its body following each other.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/Actions.h"
#include "tests/engine/physics/PhysicsStage.h"

using namespace engine;
using testing_support::dynamicDef;
using testing_support::LogLines;
using testing_support::PhysicsStage;

namespace {
// An edge box centred at (400, 300), 800x400, thickness 2: the floor's top is at y = 101.
constexpr Vec2 kBoxCentre{400, 300};
constexpr Size kBoxSize{800, 400};
constexpr float kFloorTop = 101;
}  // namespace

struct RestCase {
    const char* name;
    PhysicsShapeDef shape;
    float restY;  // body position at rest
};

class RestOnFloor : public ::testing::TestWithParam<RestCase> {};

TEST_P(RestOnFloor, ComesToRestOnTheFloorAtItsHeight) {
    const RestCase& c = GetParam();
    PhysicsStage s;
    s.addEdgeBox(kBoxCentre, kBoxSize);
    Node* node = s.add(dynamicDef(c.shape), {300, 250});
    s.driver.advance(4);
    EXPECT_NEAR(node->getPositionY(), c.restY, 0.5f);
    EXPECT_NEAR(node->getPositionX(), 300, 0.5f);
    EXPECT_NEAR(node->getPhysicsBody()->getVelocity().length(), 0, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RestOnFloor,
    ::testing::Values(RestCase{"Box", PhysicsShapeDef::box({60, 20}), kFloorTop + 10},
                      RestCase{"Circle", PhysicsShapeDef::circle(15), kFloorTop + 15},
                      // The shape sits 10 above the body's position, so the body rests lower.
                      RestCase{"OffsetBox", PhysicsShapeDef::box({60, 20}, {}, {0, 10}),
                               kFloorTop + 10 - 10}),
    [](const auto& param) { return std::string(param.param.name); });

struct BounceCase {
    const char* name;
    float restitution;       // of both the ball and the floor
    float minRise, maxRise;  // fraction of the drop height reached again after the first bounce
};

class Bounce : public ::testing::TestWithParam<BounceCase> {};

TEST_P(Bounce, RisesAgainAsItsRestitutionSays) {
    const BounceCase& c = GetParam();
    PhysicsStage s;
    const PhysicsMaterial m{1, c.restitution, 0};
    ASSERT_GT(c.maxRise, c.minRise);
    s.addEdgeBox(kBoxCentre, kBoxSize, m);
    const float startY = 400;
    Node* ball = s.add(dynamicDef(PhysicsShapeDef::circle(10, m)), {300, startY});
    const float drop = startY - (kFloorTop + 10);
    // Down to the floor, then the highest point of the next second and a half.
    int frames = 0;
    do
        s.driver.step();
    while (ball->getPhysicsBody()->getVelocity().y < -1 && ++frames < 240);
    ASSERT_LT(frames, 240);
    float peak = 0;
    for (int i = 0; i < 90; ++i) {
        s.driver.step();
        peak = std::max(peak, ball->getPositionY());
    }
    const float rise = (peak - (kFloorTop + 10)) / drop;
    EXPECT_GE(rise, c.minRise);
    EXPECT_LE(rise, c.maxRise);
}

INSTANTIATE_TEST_SUITE_P(Restitution, Bounce,
                         ::testing::Values(BounceCase{"Full", 1, 0.97f, 1.03f},
                                           // 0.5 on both: 0.25 of the speed, 1/16 of the height.
                                           BounceCase{"Half", 0.5f, 0.04f, 0.09f},
                                           BounceCase{"None", 0, 0, 0.01f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PhysicsBodyMass, IsTheDensityMassPlusTheAddedMass) {
    struct Case {
        const char* name;
        PhysicsShapeDef shape;
        float addedMass;
        float mass;
    };
    const Case cases[] = {
        {"box", PhysicsShapeDef::box({10, 20}, {2, 0.5f, 0.5f}), 0, 400},
        {"box plus added", PhysicsShapeDef::box({10, 20}, {2, 0.5f, 0.5f}), 50, 450},
        {"circle", PhysicsShapeDef::circle(10, {1, 0.5f, 0.5f}), 0,
         100 * std::numbers::pi_v<float>},
        {"default material", PhysicsShapeDef::box({10, 10}), 0, 10},
        {"forest log", PhysicsShapeDef::box({150, 25.6f}, {100.5f, 0, 0.7f}), 50000,
         150 * 25.6f * 100.5f + 50000},
        {"no density, added only", PhysicsShapeDef::box({10, 10}, {0, 0.5f, 0.5f}), 5, 5},
    };
    for (const Case& c : cases) {
        PhysicsBodyDef def = dynamicDef(c.shape);
        def.addedMass = c.addedMass;
        PhysicsBody* body = PhysicsBody::create(def);
        EXPECT_NEAR(body->getMass(), c.mass, c.mass * 1e-5) << c.name;
        EXPECT_GT(body->getMoment(), 0) << c.name;
    }
    // The added mass turns the body as if it were spread like the shape's own.
    PhysicsBodyDef light = dynamicDef(PhysicsShapeDef::box({10, 20}, {2, 0.5f, 0.5f}));
    PhysicsBodyDef heavy = light;
    heavy.addedMass = 400;
    EXPECT_NEAR(PhysicsBody::create(heavy)->getMoment(),
                2 * PhysicsBody::create(light)->getMoment(), 1e-2);
}

TEST(PhysicsBodyMass, BadDefinitionsAreLoggedAndMadeSound) {
    LogLines lines;
    PhysicsBodyDef def;
    def.shapes.push_back(PhysicsShapeDef::box({-5, 10}));
    def.shapes.push_back(PhysicsShapeDef::circle(NAN));
    def.shapes.push_back(PhysicsShapeDef::box({10, 10}, {-1, -2, NAN}));
    PhysicsBody* body = PhysicsBody::create(def);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getShapeCount(), 1u);
    // The negative density became 0, so the body had no mass at all: 1 is used.
    EXPECT_EQ(body->getMass(), 1);
    EXPECT_EQ(body->getShape(0)->getDef().material.restitution, 0);
    EXPECT_EQ(lines.physics().size(), 6u);

    PhysicsStage s;
    Node* node = s.add(def, {100, 100});
    s.driver.steps(10);  // steps with a massless definition reach no solver check
    EXPECT_LT(node->getPositionY(), 100);
}

TEST(PhysicsBody, StaticAndKinematicBodiesHaveInfiniteMass) {
    PhysicsBodyDef def = dynamicDef(PhysicsShapeDef::box({10, 10}));
    for (PhysicsBodyType t : {PhysicsBodyType::Static, PhysicsBodyType::Kinematic}) {
        def.type = t;
        PhysicsBody* body = PhysicsBody::create(def);
        EXPECT_TRUE(std::isinf(body->getMass()));
        EXPECT_TRUE(std::isinf(body->getMoment()));
    }
}

TEST(PhysicsBody, GravityCanBeSwitchedOffPerBody) {
    PhysicsStage s;
    PhysicsBodyDef floating = dynamicDef(PhysicsShapeDef::circle(5));
    floating.gravityEnabled = false;
    floating.velocity = {60, 0};
    Node* a = s.add(floating, {100, 300});
    Node* b = s.add(dynamicDef(PhysicsShapeDef::circle(5)), {200, 300});
    s.driver.advance(1);
    EXPECT_NEAR(a->getPositionY(), 300, 1e-3);
    EXPECT_NEAR(a->getPositionX(), 160, 0.1f);
    EXPECT_EQ(a->getPhysicsBody()->getVelocity(), Vec2(60, 0));
    // Under 400 points/s² for one second: about 200 points down.
    EXPECT_NEAR(b->getPositionY(), 100, 5);
    a->getPhysicsBody()->setGravityEnabled(true);
    s.driver.advance(0.5);
    EXPECT_LT(a->getPhysicsBody()->getVelocity().y, -150);
}

TEST(PhysicsBody, NodeFollowsItsBodyInItsParentsSpace) {
    PhysicsStage s({0, 0});
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setRotation(90);  // clockwise: the parent's x axis points down the screen
    s.scene->addChild(parent);
    PhysicsBodyDef def = dynamicDef(PhysicsShapeDef::box({10, 10}));
    def.velocity = {0, -30};  // down the screen: along the parent's x axis
    Node* child = s.add(def, {10, 0}, parent);
    EXPECT_NEAR(child->getPhysicsBody()->getPosition().x, 100, 1e-3);
    EXPECT_NEAR(child->getPhysicsBody()->getPosition().y, 40, 1e-3);
    EXPECT_NEAR(child->getPhysicsBody()->getRotation(), 90, 1e-3);
    s.driver.advance(1);
    EXPECT_NEAR(child->getPositionX(), 40, 0.01f);
    EXPECT_NEAR(child->getPositionY(), 0, 0.01f);
    EXPECT_NEAR(child->getRotation(), 0, 1e-3);
    child->getPhysicsBody()->setAngularVelocity(45);
    s.driver.advance(1);
    EXPECT_NEAR(child->getRotation(), 45, 0.1f);
    EXPECT_NEAR(child->getPhysicsBody()->getRotation(), 135, 0.1f);
}

TEST(PhysicsBody, MovingTheNodeByHandOrByAnActionMovesTheBody) {
    PhysicsStage s({0, 0});
    PhysicsBodyDef def = dynamicDef(PhysicsShapeDef::circle(5));
    def.velocity = {10, 0};
    Node* ball = s.add(def, {100, 100});
    s.driver.step();
    ball->setPosition(500, 300);
    s.driver.step();
    EXPECT_NEAR(ball->getPhysicsBody()->getPosition().x, 500 + 10.0f / 60, 1e-3);
    EXPECT_NEAR(ball->getPhysicsBody()->getPosition().y, 300, 1e-3);
    EXPECT_EQ(ball->getPhysicsBody()->getVelocity(), Vec2(10, 0));  // a move keeps the speed

    PhysicsBodyDef wallDef = dynamicDef(PhysicsShapeDef::box({20, 100}));
    wallDef.type = PhysicsBodyType::Static;
    Node* wall = s.add(wallDef, {0, 0});
    wall->runAction(MoveTo::create(0.5, {300, 200}));
    s.driver.advance(0.6);
    EXPECT_EQ(wall->getPhysicsBody()->getPosition(), Vec2(300, 200));
    // The static body moved with its shapes: a point query finds it at its new place.
    auto shapes = s.world->getShapesAtPoint({300, 240});
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->getBody(), wall->getPhysicsBody());
}

TEST(PhysicsBody, OneBodyBelongsToOneNode) {
    LogLines lines;
    PhysicsBody* body = PhysicsBody::createCircle(5);
    Node* a = Node::create();
    Node* b = Node::create();
    a->setPhysicsBody(body);
    b->setPhysicsBody(body);
    EXPECT_EQ(a->getPhysicsBody(), body);
    EXPECT_EQ(b->getPhysicsBody(), nullptr);
    EXPECT_EQ(body->getNode(), a);
    EXPECT_EQ(lines.physics().size(), 1u);
}

TEST(PhysicsBody, TakingTheNodeOffStageTakesTheBodyOutAndBackIn) {
    PhysicsStage s;
    Node* ball = s.add(dynamicDef(PhysicsShapeDef::circle(5)), {100, 300});
    EXPECT_EQ(s.world->getBodyCount(), 1u);
    RefPtr<Node> keep(ball);
    ball->removeFromParent();
    EXPECT_EQ(s.world->getBodyCount(), 0u);
    EXPECT_EQ(ball->getPhysicsBody()->getWorld(), nullptr);
    s.scene->addChild(ball);
    EXPECT_EQ(s.world->getBodyCount(), 1u);
    ball->setPhysicsBody(nullptr);
    EXPECT_EQ(s.world->getBodyCount(), 0u);
}

// A shaken layer: with the world in the layer's space the resting box moves on screen with the
// layer and stays put in the world; in the scene's space it keeps its place on screen.
struct SpaceCase {
    const char* name;
    bool bLayerSpace;
    Vec2 screenShift;  // how far the box moves on screen when the layer moves by kShake
};

constexpr Vec2 kShake{30, -10};

class WorldSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(WorldSpace, MovingTheLayerMovesTheBodiesOnScreenOnlyInItsSpace) {
    const SpaceCase& c = GetParam();
    PhysicsStage s;
    Node* layer = Node::create();
    s.scene->addChild(layer);
    if (c.bLayerSpace) s.world->setSpaceNode(layer);
    PhysicsBodyDef floorDef;
    floorDef.type = PhysicsBodyType::Static;
    floorDef.shapes.push_back(PhysicsShapeDef::edgeBox(kBoxSize, {}, 2));
    s.add(floorDef, kBoxCentre, layer);
    // Inside a child of the layer that is itself offset: its body is placed through it.
    Node* holder = Node::create();
    holder->setPosition(100, 0);
    layer->addChild(holder);
    Node* box = s.add(dynamicDef(PhysicsShapeDef::box({40, 20}, {1, 0, 0.5f})), {300, 200}, holder);
    s.driver.advance(2);
    const Vec2 rest = box->getPhysicsBody()->getPosition();
    ASSERT_NEAR(rest.x, 400, 0.1f);
    ASSERT_NEAR(rest.y, kFloorTop + 10, 0.5f);
    const Vec2 onScreen = box->getParent()->convertToWorldSpace(box->getPosition());

    layer->setPosition(kShake);
    s.driver.advance(0.5);
    const Vec2 moved = box->getParent()->convertToWorldSpace(box->getPosition());
    EXPECT_NEAR(moved.x - onScreen.x, c.screenShift.x, 0.1f);
    EXPECT_NEAR(moved.y - onScreen.y, c.screenShift.y, 0.5f);
    if (c.bLayerSpace) {
        EXPECT_NEAR(box->getPhysicsBody()->getPosition().x, rest.x, 0.1f);
        EXPECT_NEAR(box->getPhysicsBody()->getPosition().y, rest.y, 0.5f);
        // Queries are in the layer's space; the debug view's transform starts with the layer's.
        ASSERT_EQ(s.world->getShapesAtPoint(rest).size(), 1u);
        EXPECT_EQ(s.world->getSpaceToScene().apply(rest), rest + kShake);
    } else {
        EXPECT_EQ(s.world->getSpaceToScene().apply(rest), rest);
    }
    layer->setPosition(0, 0);
    s.driver.advance(0.5);
    const Vec2 back = box->getParent()->convertToWorldSpace(box->getPosition());
    EXPECT_NEAR(back.x, onScreen.x, 0.1f);
    EXPECT_NEAR(back.y, onScreen.y, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Spaces, WorldSpace,
                         ::testing::Values(SpaceCase{"LayerSpace", true, kShake},
                                           SpaceCase{"SceneSpace", false, {0, 0}}),
                         [](const ::testing::TestParamInfo<SpaceCase>& row) {
                             return std::string(row.param.name);
                         });

// Fixed steps whatever the frame rate, the cap on steps per frame, reproducible runs, the
// solver's messages in the engine log, and the debug outlines.
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>

#include "engine/core/Renderer.h"
#include "tests/engine/physics/PhysicsStage.h"

using namespace engine;
using testing_support::dynamicDef;
using testing_support::LogLines;
using testing_support::PhysicsStage;

namespace {
// A small pile: an edge box, three boxes and two circles thrown into it.
void buildPile(PhysicsStage& s, float spin = 0) {
    s.addEdgeBox({400, 300}, {800, 400});
    for (int i = 0; i < 5; ++i) {
        PhysicsBodyDef def = dynamicDef(i % 2 ? PhysicsShapeDef::circle(12)
                                              : PhysicsShapeDef::box({50, 20}, {1, 0.3f, 0.6f}));
        def.velocity = {40.0f * i - 80, -100};
        Node* n = s.add(def, {300 + 25.0f * i, 250 + 40.0f * i});
        n->setRotation(10.0f * i + spin);
    }
}

uint64_t pileHash(float frame, double seconds) {
    PhysicsStage s;
    buildPile(s);
    s.driver.advance(seconds, frame);
    return s.world->stateHash();
}
}  // namespace

TEST(PhysicsSteps, FixedStepsWhateverTheFrameRate) {
    struct Case {
        const char* name;
        float frame;
        int frames;
        uint64_t steps;
    };
    const Case cases[] = {
        {"60 frames a second", 1.0f / 60, 120, 120},
        {"30 frames a second: two steps each", 1.0f / 30, 60, 120},
        {"120 frames a second: a step every other frame", 1.0f / 120, 240, 120},
        {"a 1 s stall: capped at four steps", 1.0f, 1, 4},
        {"no time", 0, 10, 0},
    };
    for (const Case& c : cases) {
        PhysicsStage s;
        buildPile(s);
        s.driver.steps(c.frames, c.frame);
        EXPECT_EQ(s.world->getStepCount(), c.steps) << c.name;
    }
    // The same steps give the same motion at 30 and 60 frames a second.
    EXPECT_EQ(pileHash(1.0f / 60, 2), pileHash(1.0f / 30, 2));
}

TEST(PhysicsSteps, TwoRunsOfTheSameTenSecondsGiveTheSameHash) {
    const uint64_t first = pileHash(1.0f / 60, 10);
    EXPECT_EQ(first, pileHash(1.0f / 60, 10));
    // The hash does change with the state: a slightly different start gives another.
    PhysicsStage s;
    buildPile(s, 0.5f);
    s.driver.advance(10);
    EXPECT_NE(s.world->stateHash(), first);
}

TEST(PhysicsSteps, APausedWorldRunsNoSteps) {
    PhysicsStage s;
    Node* ball = s.add(dynamicDef(PhysicsShapeDef::circle(5)), {100, 300});
    s.world->setPaused(true);
    s.driver.steps(30);
    EXPECT_EQ(s.world->getStepCount(), 0u);
    EXPECT_EQ(ball->getPositionY(), 300);
    s.world->setPaused(false);
    s.driver.steps(30);
    EXPECT_LT(ball->getPositionY(), 300);
}

// The solver reports through its message hook, which the engine defines: a message goes to the
// engine log with its kind, its condition and its place.
TEST(PhysicsLog, TheSolversMessagesGoToTheEngineLog) {
    LogLines lines;
    cpMessage("dist > 0.0", "cpPinJoint.c", 42, 0, 0, "a %s joint of length %d", "pin", 0);
    cpMessage("body", "cpSpace.c", 7, 1, 0, "no body");
    const std::vector<std::string> expected = {
        "Physics warning: a pin joint of length 0 (dist > 0.0 at cpPinJoint.c:42)",
        "Physics error: no body (body at cpSpace.c:7)"};
    EXPECT_EQ(lines.physics(), expected);
}

// The solver is built without its debug checks: they test every call, print a banner on the
// first space, and warn about a zero-length pin joint, which then says nothing.
TEST(PhysicsLog, TheSolverRunsWithoutItsDebugChecks) {
    LogLines lines;
    cpBody* a = cpBodyNew(1, 1);
    cpConstraint* c = cpPinJointNew(a, a, cpvzero, cpvzero);
    cpConstraintFree(c);
    cpBodyFree(a);
    EXPECT_TRUE(lines.physics().empty())
        << lines.physics().front() << " (scripts/chipmunk.sh builds the solver without them)";
}

namespace {
class LineRecorder : public Renderer {
  public:
    void beginFrame(Color4B) override {}
    void drawQuad(Texture*, const Vertex (&v)[4]) override {
        quads.push_back({v[0].position, v[1].position, v[2].position, v[3].position});
        colours.push_back(v[0].color);
    }
    void endFrame() override {}
    FrameStats lastFrameStats() const override { return {}; }
    std::vector<std::array<Vec2, 4>> quads;
    std::vector<Color4B> colours;
};
}  // namespace

TEST(PhysicsDebugDraw, OutlinesEveryShapeAndJoint) {
    PhysicsStage s({0, 0});
    Node* box = s.add(dynamicDef(PhysicsShapeDef::box({40, 20})), {100, 100});
    s.add(dynamicDef(PhysicsShapeDef::circle(10)), {300, 100});
    s.addEdgeBox({400, 300}, {800, 400});
    PhysicsBodyDef anchorDef;
    anchorDef.type = PhysicsBodyType::Kinematic;
    Node* anchor = s.add(anchorDef, {100, 100});
    s.world->addJoint(
        PhysicsJoint::createPin(anchor->getPhysicsBody(), box->getPhysicsBody(), {100, 100}));
    LineRecorder r;
    s.world->drawDebug(r, Affine::identity());
    // Box: 4 sides; circle: 24 sides and a radius; edge box: 4 edges; joint: 4 marks.
    EXPECT_EQ(r.quads.size(), 4u + 25u + 4u + 4u);
    // The box's sides run through its corners.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t i = 0; i < 4; ++i)
        for (const Vec2& p : r.quads[i]) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    EXPECT_NEAR(minX, 80, 1);
    EXPECT_NEAR(maxX, 120, 1);
    EXPECT_NEAR(minY, 90, 1);
    EXPECT_NEAR(maxY, 110, 1);
    // Drawn through the given transform.
    LineRecorder shifted;
    Affine t;
    t.tx = 1000;
    s.world->drawDebug(shifted, t);
    EXPECT_NEAR(shifted.quads[0][0].x, r.quads[0][0].x + 1000, 1e-3);
}

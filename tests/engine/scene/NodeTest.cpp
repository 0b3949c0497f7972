// Scene graph: child order, removal, transforms, bounding boxes and rectangles.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestDriver.h"

using namespace engine;
using testing_support::TestDriver;

namespace {
// Checks the scene graph through small trees built by hand: the order of children, what survives
// removal, and the geometry of nodes and rectangles. The order test reads the children back
// through this helper as a list of tags, so one comparison covers the whole order. Bounding boxes
// run as a table of cases through one parameterised test, while the removal test puts nodes in a
// running scene and steps frames. Nodes that must outlive their place in a tree are held in a
// RefPtr.
std::vector<int> tagsOf(const Node* n) {
    std::vector<int> tags;
    for (const Node* c : n->getChildren())
        tags.push_back(c->getTag());
    return tags;
}
}  // namespace

TEST(NodeChildren, SortedByZThenInsertionOrder) {
    TestDriver driver;
    RefPtr<Node> root = Node::create();
    // The second argument is the z order and the third the tag. The z values 5, 0, 5, -1, 0 for
    // tags 1 to 5 sort to 4, then 2 and 5, then 1 and 3.
    root->addChild(Node::create(), 5, 1);
    root->addChild(Node::create(), 0, 2);
    root->addChild(Node::create(), 5, 3);
    root->addChild(Node::create(), -1, 4);
    root->addChild(Node::create(), 0, 5);
    EXPECT_EQ(tagsOf(root.get()), (std::vector<int>{4, 2, 5, 1, 3}));
    // Reordering to an equal z moves the node behind the others of that z.
    root->getChildByTag(2)->setLocalZOrder(0);
    EXPECT_EQ(tagsOf(root.get()), (std::vector<int>{4, 5, 2, 1, 3}));
}

TEST(NodeChildren, RemovalWithAndWithoutCleanup) {
    TestDriver driver;
    Scene* scene = Scene::create();
    driver.director().runWithScene(scene);
    // Held here so that both nodes can still be examined once the scene has let go of them.
    RefPtr<Node> kept = Node::create();
    RefPtr<Node> cleaned = Node::create();
    for (Node* n : {kept.get(), cleaned.get()}) {
        scene->addChild(n);
        n->runAction(MoveBy::create(10, {100, 0}));
        n->schedule([](float) {}, "tick");
    }
    kept->removeFromParent(false);
    cleaned->removeFromParent(true);
    EXPECT_FALSE(kept->isRunning());
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1);
    EXPECT_TRUE(kept->isScheduled("tick"));
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(cleaned->isScheduled("tick"));
    // The kept node's action waits off stage and goes on when it comes back.
    driver.steps(30);
    EXPECT_EQ(kept->getPositionX(), 0);
    scene->addChild(kept.get());
    driver.steps(30);
    // The move runs at 10 units a second, so the 30 frames back on stage, 0.5 s, give 5; the 30
    // frames spent off stage add nothing.
    EXPECT_NEAR(kept->getPositionX(), 5, 1e-3);
}

// One row of the table: the node's settings and the box expected in its parent's space. The name
// labels failures and becomes part of the test's name.
struct BoxCase {
    const char* name;
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    Rect expected;
};

class NodeBoundingBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(NodeBoundingBox, IsTheBoxOfTheTransformedContent) {
    const BoxCase& c = GetParam();
    TestDriver driver;
    RefPtr<Node> n = Node::create();
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    // The box is upright and its size stays positive even for a flipped node: scale -1 on a width
    // of 100 gives x from -100 to 0, not a width of -100.
    Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.minX(), c.expected.minX(), 1e-3) << c.name;
    EXPECT_NEAR(r.minY(), c.expected.minY(), 1e-3) << c.name;
    EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-3) << c.name;
    EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-3) << c.name;
}

// A quarter turn about the centre swaps 100 x 50 into 50 x 100, from (-25, -50). An eighth turn of
// a 10 x 10 square about its corner takes (10, 0) to (7.0711, -7.0711), which sets the lower edge;
// the width is the diagonal, 14.1421.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeBoundingBox,
    ::testing::Values(
        BoxCase{"plain", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, {10, 20, 100, 50}},
        BoxCase{"centre anchor", {100, 100}, {0.5f, 0.5f}, {100, 50}, 1, 1, 0, {50, 75, 100, 50}},
        BoxCase{"non-uniform scale", {0, 0}, {0.5f, 0}, {100, 50}, 2, 0.5f, 0, {-100, 0, 200, 25}},
        BoxCase{"quarter turn", {0, 0}, {0.5f, 0.5f}, {100, 50}, 1, 1, 90, {-25, -50, 50, 100}},
        BoxCase{"negative scale flips", {0, 0}, {0, 0}, {100, 50}, -1, 1, 0, {-100, 0, 100, 50}},
        BoxCase{
            "eighth turn", {0, 0}, {0, 0}, {10, 10}, 1, 1, 45, {0, -7.0711f, 14.1421f, 14.1421f}}),
    [](const ::testing::TestParamInfo<BoxCase>& param) {
        std::string name = param.param.name;
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
        // "quarter turn" becomes "quarter_turn". Names must still differ after the replacement.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(NodeTransform, ClockwiseRotationAndNestedSpaces) {
    TestDriver driver;
    RefPtr<Node> outer = Node::create();
    Node* inner = Node::create();
    outer->addChild(inner);
    outer->setPosition(100, 100);
    outer->setRotation(90);  // clockwise: local +x points down the screen
    outer->setScale(2);
    inner->setPosition(10, 0);
    // Scale comes first, then rotation, then position: (10, 0) doubles to (20, 0), turns clockwise
    // to (0, -20) and lands at (100, 80).
    Vec2 w = inner->convertToWorldSpace({0, 0});
    EXPECT_NEAR(w.x, 100, 1e-3);
    EXPECT_NEAR(w.y, 80, 1e-3);
    Vec2 back = inner->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST(RectTest, EdgesCountForContainmentAndIntersection) {
    Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.containsPoint({10, 10}));
    EXPECT_TRUE(a.containsPoint({0, 5}));
    EXPECT_FALSE(a.containsPoint({10.01f, 5}));
    EXPECT_TRUE(a.intersectsRect(Rect(10, 10, 5, 5)));  // corners touch
    EXPECT_TRUE(a.intersectsRect(Rect(-5, 10, 5, 1)));  // corner on the top edge
    EXPECT_FALSE(a.intersectsRect(Rect(10.5f, 0, 5, 5)));
    EXPECT_TRUE(a.intersectsRect(Rect(2, 2, 1, 1)));  // inside
}

// Benchmark scenes for the engine core.
#include "bench/CoreScenes.h"

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

namespace bench {

using namespace engine;

// The director is reset first, so the scene starts without state from an earlier run. The renderer
// is passed on as a bare pointer and not owned here: the caller's object has to outlive the frames
// that draw through it.
Scene* startHeadless(Renderer* renderer) {
    Director& d = Director::instance();
    d.reset();
    HeadlessView* view = HeadlessView::create("bench", {1363, 768});
    view->setRenderer(renderer);
    d.setView(view);
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    return scene;
}

void addActionNodes(Scene* scene, int count, bool forever) {
    for (int i = 0; i < count; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(i % 1363), static_cast<float>(i % 768));
        scene->addChild(n);
        // Durations run from 0.5 to 1.1 s, so the nodes don't all change steps in the same frame.
        double d = 0.5 + (i % 7) * 0.1;
        if (forever) {
            n->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(d, {30, 0}), FadeTo::create(d, 100),
                                 MoveBy::create(d, {-30, 0}), FadeTo::create(d, 255))));
            continue;
        }
        std::vector<FiniteTimeAction*> steps;
        // Sixty moves and sixty fades: at 0.5 s a step the shortest sequence lasts 60 s, or 3600
        // frames of 1/60 s.
        for (int k = 0; k < 60; ++k) {
            steps.push_back(MoveBy::create(d, {k % 2 ? 30.0f : -30.0f, 0}));
            steps.push_back(FadeTo::create(d, k % 2 ? 255 : 100));
        }
        n->runAction(Sequence::create(steps));
    }
}

void addVisitTree(Scene* scene, int count, bool quads) {
    Node* group = nullptr;
    for (int i = 0; i < count; ++i) {
        // True for i = 0, so group is set before the first leaf needs it.
        if (i % 100 == 0) {
            group = Node::create();
            group->setPosition(static_cast<float>(i % 1000), 0);
            group->setRotation(static_cast<float>(i % 360));
            scene->addChild(group);
        }
        Node* quad = quads ? LayerColor::create({200, 100, 50, 255}, 8, 8) : Node::create();
        quad->setPosition(static_cast<float>(i % 100) * 10, static_cast<float>(i % 77));
        quad->setScale(1.5f, 0.75f);
        quad->setRotation(static_cast<float>(i % 90));
        group->addChild(quad, i % 5);
    }
}

// Moves the descendants, not root itself.
void dirtyAll(Node* root) {
    for (Node* c : root->getChildren()) {
        c->setPositionX(c->getPositionX() + 0.001f);
        dirtyAll(c);
    }
}

}  // namespace bench

// The scenes the core benchmarks run: many nodes with running actions, and a deep scene graph.
#pragma once

#include <memory>

#include "engine/core/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace bench {

// A renderer that only counts what it is asked to draw.
class NullRenderer : public engine::Renderer {
  public:
    void beginFrame(engine::Color4B) override { stats_ = {}; }
    void drawQuad(engine::Texture*, const engine::Vertex (&v)[4]) override {
        ++stats_.quads;
        sink_ += v[0].position.x;
    }
    void endFrame() override {}
    engine::FrameStats lastFrameStats() const override { return stats_; }

  private:
    engine::FrameStats stats_;
    float sink_ = 0;
};

// Installs a headless view (optionally drawing through `renderer`) and runs an empty scene.
engine::Scene* startHeadless(engine::Renderer* renderer);

// `count` nodes under the scene, each running one action: with `forever`, a repeat-forever of a
// sequence of two moves and two fades; without, a one-minute sequence of 120 moves and fades.
void addActionNodes(engine::Scene* scene, int count, bool forever);

// `count` nodes as a tree of groups of 100 with rotations and scales, for visits with
// transforms; with `quads` each leaf also draws a solid quad.
void addVisitTree(engine::Scene* scene, int count, bool quads);

// Moves every node of the tree a little, so every transform has to be recomputed.
void dirtyAll(engine::Node* root);

}  // namespace bench

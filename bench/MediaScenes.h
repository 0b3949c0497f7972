// The scenes the media benchmarks draw: many sprites from one atlas page (a tenth of them turned),
// the same quads as raw SDL geometry, runs of sprites from three atlases, pictures to decode,
// and a busy scene of sprites, labels, particles and running actions.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace bench {

constexpr float kWindowWidth = 1363, kWindowHeight = 768;

// Where frames are drawn: the engine's software rasteriser into an off-screen frame, a hidden
// window's OpenGL renderer (when there is a display), or a hidden window's software frame.
class MediaTarget {
  public:
    enum class Kind { Software, OpenGL, Window };
    // nullptr when the kind is not available here (no display for OpenGL).
    static std::unique_ptr<MediaTarget> open(Kind kind);
    ~MediaTarget();

    engine::Renderer& renderer() { return *renderer_; }
    // The GPU renderer of an OpenGL target; null for the software one.
    engine::SdlRenderer* gpu() { return gpu_; }
    // Makes the director draw into this target.
    void install();
    // Carries out what a director frame queued (after mainLoop).
    void finishEngineFrame();
    // Ends a frame drawn outside the director (the raw baseline) the way the director ends one.
    void finishRawFrame();
    const char* name() const {
        return kind_ == Kind::Software ? "software" : kind_ == Kind::OpenGL ? "opengl" : "window";
    }

  private:
    Kind kind_ = Kind::Software;
    std::unique_ptr<engine::Renderer> offscreen_;
    engine::View* view_ = nullptr;  // retained
    engine::Renderer* renderer_ = nullptr;
    engine::SdlRenderer* gpu_ = nullptr;
};

// A 512 x 512 atlas of 256 frames of 32 x 32 ("cell%03d" with `prefix`), registered in the
// frame cache; returns its texture.
engine::Texture* makeAtlas(const std::string& prefix, uint32_t seed);

// Runs the director on a fresh scene; returns it.
engine::Scene* startScene();

// `count` sprites spread over the window from one atlas, in ten groups; every tenth turned.
void addSprites(engine::Scene* scene, const std::string& prefix, int count, bool someTurned);

// The quads one frame of `scene` draws, as SDL vertices (y down), for the raw baseline.
struct RawQuads {
    engine::Texture* texture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};
RawQuads captureQuads(engine::Scene* scene);
void drawRaw(engine::SdlRenderer& renderer, const RawQuads& quads);

// `count` sprites in runs of `runLength` cycling through three atlases; returns the runs.
int addInterleavedSprites(engine::Scene* scene, int count, int runLength);

// Five atlas-sized pictures (2048 x 2048, with texture) written to `dir`; returns their names.
std::vector<std::string> writeDecodePictures(const std::string& dir);

// Sprites with actions and animations, labels and a snow emitter.
void addBusyScene(engine::Scene* scene, const std::string& fontFile);

}  // namespace bench

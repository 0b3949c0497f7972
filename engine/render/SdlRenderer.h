// The scene renderer on an SDL (GPU) renderer: quads are collected into one vertex list and sent
// with one SDL_RenderGeometry call per run of consecutive quads on the same texture. Pictures are
// premultiplied, so vertex colours are too and blending adds the source to what it leaves of the
// destination.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "engine/core/Renderer.h"

namespace engine {

class SdlTexture;

class SdlRenderer : public Renderer {
  public:
    // logicalSize: the space the scene draws in (points); y is flipped to SDL's top-left origin.
    // With ownsRenderer the SDL renderer is destroyed with this object.
    SdlRenderer(SDL_Renderer* renderer, Size logicalSize, bool ownsRenderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(Color4B clear) override;
    void drawQuad(Texture* texture, const Vertex (&corners)[4]) override;
    void endFrame() override;
    FrameStats lastFrameStats() const override { return last_; }

    SDL_Renderer* sdlRenderer() const { return renderer_; }
    Size logicalSize() const { return logicalSize_; }
    uint64_t serial() const { return serial_; }
    // False once the renderer with that serial is gone (its SDL textures went with it).
    static bool isAlive(uint64_t serial);
    // The SDL driver's name ("opengl", "software", ...).
    const char* driverName() const;
    // One times the source plus one minus source alpha times the destination, for colour and
    // alpha alike.
    static SDL_BlendMode premultipliedBlendMode();

  private:
    void flush();

    SDL_Renderer* renderer_;
    Size logicalSize_;
    bool owns_;
    uint64_t serial_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    // The run being collected: its engine texture and the SDL texture it resolved to.
    Texture* runTexture_ = nullptr;
    SDL_Texture* runSdlTexture_ = nullptr;
    bool runOpen_ = false;
    FrameStats current_;
    FrameStats last_;
};

}  // namespace engine

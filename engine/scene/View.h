// The window (or off-screen surface) the director draws into.
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Renderer.h"

namespace engine {

// What draws a window's frames. Auto: OpenGL on a real GPU, the engine's software rasteriser
// when there is none or the OpenGL driver is itself a software rasteriser.
enum class RendererChoice { Auto, OpenGL, Software };

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class View : public Ref {
  public:
    // Size the scene is laid out in.
    virtual Size getFrameSize() const = 0;
    // Size of the drawable in pixels (larger than the frame size on high-density screens).
    virtual Size getFrameSizeInPixels() const = 0;
    // May be null (headless without drawing).
    virtual Renderer* getRenderer() = 0;
    virtual void setAnimationInterval(double /*seconds*/) {}
    virtual void present() {}
    const std::string& getTitle() const { return title_; }

    // What the game asks of the rendering context before the first view exists.
    static void setRequestedContextAttributes(const ContextAttributes& a) { requested_ = a; }
    static const ContextAttributes& requestedContextAttributes() { return requested_; }

  protected:
    explicit View(std::string title) : title_(std::move(title)) {}
    void retitle(std::string title) { title_ = std::move(title); }

  private:
    std::string title_;
    static inline ContextAttributes requested_{};
};

// A view with no window; drawing happens only if a renderer is installed.
class HeadlessView : public View {
  public:
    static HeadlessView* create(const std::string& title, Size frameSize, float pixelScale = 1);
    bool init() { return true; }
    HeadlessView() : View("") {}
    Size getFrameSize() const override { return size_; }
    Size getFrameSizeInPixels() const override {
        return {size_.width * pixelScale_, size_.height * pixelScale_};
    }
    Renderer* getRenderer() override { return renderer_; }
    // Not owned.
    void setRenderer(Renderer* r) { renderer_ = r; }
    void setFrameSize(Size s) { size_ = s; }

  private:
    Size size_;
    float pixelScale_ = 1;
    Renderer* renderer_ = nullptr;
};

}  // namespace engine

// The desktop window: an SDL window drawn by the GPU through OpenGL or by the engine's own software
// rasteriser (when there is no GPU, the OpenGL driver is itself a software rasteriser, or it is
// asked for), the scene letterboxed into it at its launch size whatever the window becomes, the
// event pump that turns mouse, touch and key events into engine input, and the frame loop. In a
// page the window is the page's canvas: WebGL (OpenGL ES 2) or the software frame shown through
// the canvas's 2D context, both at the screen's own pixels.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FramePacer.h"
#include "engine/render/DrawDamage.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/View.h"

namespace engine {

class SoftwareRenderer;

class SdlView : public View {
  public:
    // A press a player makes to go on: a click, a tap, a key (not its repeats) or a pad button
    // going down. A touch screen's tap also arrives as a mouse click; only the finger counts.
    static bool isPress(const SDL_Event& event);

    struct Options {
        Size size{1363, 768};  // window size in points; the scene keeps it for ever
        bool fullscreen = false;
        RendererChoice renderer = RendererChoice::Auto;
        bool hidden = false;  // no window on screen (benchmarks, tests)
        // Where the window's top-left corner goes, in screen coordinates; by default SDL
        // centres it on the first display.
        int x = SDL_WINDOWPOS_CENTERED;
        int y = SDL_WINDOWPOS_CENTERED;
    };
    // nullptr (and a log line) when no window can be made.
    static SdlView* create(const std::string& title, const Options& options);
    static SdlView* create(const std::string& title) { return create(title, Options{}); }

    Size getFrameSize() const override { return frameSize_; }
    Size getFrameSizeInPixels() const override { return pixelSize_; }
    Renderer* getRenderer() override;
    void setAnimationInterval(double seconds) override;
    double getAnimationInterval() const { return interval_; }
    void present() override;

    // Fullscreen through the window manager; on X11 without one, which nobody would answer
    // (SDL would draw for the whole screen into the window as it was), a borderless window the
    // size of its display, and back.
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const;
    // The window's own size; the scene stays letterboxed at the launch size.
    void setWindowSize(int width, int height);
    SDL_Window* window() const { return window_; }
    // The SDL renderer that shows frames: the GPU renderer, or the one the software frame is
    // copied into. A finished frame can be read back from it until present().
    SDL_Renderer* sdlRenderer() const { return presenter_; }
    // True when frames are drawn by the GPU through OpenGL.
    bool isAccelerated() const { return gpu_ != nullptr; }
    // True when the GPU's frames wait for the display's refresh (where the driver can and the
    // refresh suits the animation interval).
    bool waitsForRefresh() const { return vsync_; }
    // True when software frames go straight into the window's surface (shown pixel for pixel);
    // then the rectangles the last frame showed again, none when it changed nothing.
    bool showsFramesDirectly() const;
    const std::vector<PixelRect>& shownDamage() const;
    // False when the last software frame asked for exactly what the one before drew, and its
    // pixels were taken as they were instead of being drawn again.
    bool lastFrameRedrawn() const;
    // Why the renderer in use was chosen ("asked for", "the OpenGL driver is llvmpipe ...").
    const std::string& rendererReason() const { return reason_; }
    // Whether an OpenGL device name is one of the rasterisers that run on the CPU behind the
    // OpenGL interface (Mesa's, a browser's WebGL without a GPU).
    static bool isSoftwareRasteriser(const std::string& device);
    // True when the GPU's frames can no longer be shown: the browser took the WebGL context
    // away (a driver reset, too many pages with one). Never natively.
    bool gpuLost() const;
    // Goes on with a new window of the same size drawn as `choice` asks (chosen again for
    // auto); softwareReason is the renderer's reason when it asks for software. betweenWindows
    // runs after the old window is gone and before the new one is made. False (and a log line)
    // when no window opens.
    bool reopen(RendererChoice choice, const std::string& softwareReason = "",
                const std::function<void()>& betweenWindows = {});
    // reopen() in software, the reason given as the renderer's; nothing when already in
    // software.
    bool fallBackToSoftware(const std::string& reason,
                            const std::function<void()>& betweenWindows = {});

    // Called once when the window loses focus or is minimised, and once when it comes back.
    void setBackgroundCallback(std::function<void()> callback) {
        onBackground_ = std::move(callback);
    }
    void setForegroundCallback(std::function<void()> callback) {
        onForeground_ = std::move(callback);
    }
    bool isInBackground() const { return background_; }

    // Sees every SDL event before the view handles it (gamepads and other host input).
    void setEventHook(std::function<void(const SDL_Event&)> hook) { eventHook_ = std::move(hook); }

    // Handles every pending event; false once the window has been asked to close.
    bool pollEvents();
    void handleEvent(const SDL_Event& event);
    // Frames at the animation interval until the window closes or stop() is called.
    void run();
    void stop() { quit_ = true; }

    SdlView();
    explicit SdlView(const std::string& title);

  protected:
    ~SdlView() override;

  private:
    bool open(const Options& options);
    // The window and its renderer, as asked.
    // softwareReason: the software frame's reason when the options ask for it.
    bool openFrame(const Options& options, const std::string& softwareReason = "");
    // Why the GPU is not even tried for this choice; "" when it is.
    static std::string gpuPassedOver(RendererChoice choice);
    bool openWindow(const Options& options, bool opengl);
    bool openGpu(RendererChoice choice);
    bool openSoftware();
    void touch(int phase, int id, Vec2 windowPoint);
    void handleMouse(const SDL_Event& event);
    void handleFinger(Uint32 type, const SDL_TouchFingerEvent& finger);
    void handleWindowEvent(Uint8 event);
    void syncToRefresh();
    void goBackground();
    void goForeground();
    // The borderless window over the whole display, and back to the window it was.
    void coverDisplay(bool cover);
    // A window position (SDL's logical coordinates, y down) in scene points (y up).
    Vec2 toScene(float x, float y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* presenter_ = nullptr;
    std::unique_ptr<SdlRenderer> gpu_;
    class WindowFrame;
    std::unique_ptr<WindowFrame> software_;
    std::string reason_;
    Options opened_;
    FramePacer pacer_;
    Size frameSize_;
    Size pixelSize_;
    double interval_ = 1.0 / 60;
    bool vsync_ = false;
    bool quit_ = false;
    bool background_ = false;
    // No window manager: fullscreen is the view's own covering window.
    bool ownFullscreen_ = false;
    bool covering_ = false;
    SDL_Rect windowed_{0, 0, 0, 0};
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFingerId_ = 1;
    std::function<void()> onBackground_, onForeground_;
    std::function<void(const SDL_Event&)> eventHook_;
};

}  // namespace engine

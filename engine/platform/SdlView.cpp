// SDL window, event pump and frame loop.
#include "engine/platform/SdlView.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "engine/core/Log.h"
#include "engine/platform/WindowManager.h"
#include "engine/render/SdlTexture.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

enum Phase { kBegan, kMoved, kEnded, kCancelled };

KeyCode keyCodeFor(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(key);
    switch (key) {
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_PAUSE:
            return KeyCode::Pause;
        default:
            return KeyCode::Unknown;
    }
}

#ifdef __EMSCRIPTEN__
// What a WebGL context of this browser would draw with, from a canvas of its own (a canvas that
// once held a WebGL context cannot be given to the software frame): the unmasked device name
// where the browser tells it, else its plain renderer string; "" when there is no WebGL.
EM_JS(char*, webGlDeviceName, (), {
    let name = "";
    try {
        const gl = document.createElement("canvas").getContext("webgl");
        if (gl) {
            const info = gl.getExtension("WEBGL_debug_renderer_info");
            name = String((info && gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) ||
                          gl.getParameter(gl.RENDERER) || "WebGL");
            const lose = gl.getExtension("WEBGL_lose_context");
            if (lose) lose.loseContext();
        }
    } catch (e) {
        name = "";
    }
    const bytes = lengthBytesUTF8(name) + 1;
    const text = _malloc(bytes);
    stringToUTF8(name, text, bytes);
    return text;
});

// Shows a software frame (RGBA bytes, w x h) on the game's canvas through its 2D context: pixel
// for pixel when the canvas has the frame's size, else scaled into the middle of it, letterboxed
// (a phone turned since the game started). False when the canvas gives no 2D context.
EM_JS(int, showOnCanvas, (const unsigned char* rgba, int w, int h), {
    const canvas = Module.canvas;
    let shown = Module.softwareFrame;
    if (!shown || shown.canvas != canvas) {
        const context = canvas.getContext("2d", {alpha : false});
        if (!context) return 0;
        shown = Module.softwareFrame = {canvas : canvas, context : context};
    }
    if (!shown.image || shown.image.width != w || shown.image.height != h) {
        shown.image = new ImageData(w, h);
        shown.staging = null;
    }
    shown.image.data.set(HEAPU8.subarray(rgba, rgba + w * h * 4));
    const context = shown.context;
    if (canvas.width == w && canvas.height == h) {
        context.putImageData(shown.image, 0, 0);
        return 1;
    }
    if (!shown.staging) {
        shown.staging = document.createElement("canvas");
        shown.staging.width = w;
        shown.staging.height = h;
    }
    shown.staging.getContext("2d").putImageData(shown.image, 0, 0);
    const scale = Math.min(canvas.width / w, canvas.height / h);
    const sw = w * scale, sh = h * scale;
    context.fillStyle = "#000";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.imageSmoothingEnabled = true;
    context.drawImage(shown.staging, (canvas.width - sw) / 2, (canvas.height - sh) / 2, sw, sh);
    return 1;
});
#endif

// The OpenGL driver's own name for the device it draws with.
std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = nullptr;
#ifdef __EMSCRIPTEN__
    // WebGL names itself only: the device is behind an extension.
    constexpr unsigned kUnmaskedRenderer = 0x9246;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    if (getString && context &&
        emscripten_webgl_enable_extension(context, "WEBGL_debug_renderer_info"))
        name = getString(kUnmaskedRenderer);
#endif
    if (!name && getString) name = getString(kGlRenderer);
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

// The software frame of a window, drawn by the engine's rasteriser, which draws again only the
// rectangles that the frame's draw list changed. When the window shows the frame pixel for pixel
// in a format that is the frame's own but for the unused alpha byte, the frame goes straight into
// the window's surface: only those rectangles are copied into it and shown again (SDL then sends
// the window system just those, through shared memory where it can), and a frame that changed
// nothing is not shown at all. Otherwise (a resized or fullscreen window, another pixel format)
// the rectangles are copied into a streaming texture of the presenting SDL renderer, which is
// letterboxed like the GPU's frames. Every list here keeps its capacity from frame to frame.
class SdlView::WindowFrame : public SoftwareRenderer {
  public:
    WindowFrame(SDL_Window* window, SDL_Renderer* presenter, Size logicalSize, int w, int h)
        : SoftwareRenderer(logicalSize, w, h), window_(window), presenter_(presenter) {
#ifndef __EMSCRIPTEN__  // a page's canvas takes the frame itself
        texture_ = SDL_CreateTexture(presenter, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, w, h);
        if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
#endif
        setDrawsOnlyDamage(true);
        quads_.reserve(kInitialQuads);
        drawnQuads_.reserve(kInitialQuads);
        damage_.reserve(64);
        rects_.reserve(64);
    }
    ~WindowFrame() override {
        if (texture_) SDL_DestroyTexture(texture_);
    }
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;
    bool ok() const {
#ifdef __EMSCRIPTEN__
        return true;
#else
        return texture_ != nullptr;
#endif
    }

    // The frame's quads are kept until its end: a frame that asks for exactly what the last one
    // drew (the same clear, the same quads in the same order, the same pictures with the same
    // pixels) is not drawn again, as its pixels are still in the frame.
    void beginFrame(Color4B clear) override {
        clear_ = clear;
        quads_.clear();
    }
    void drawQuad(Texture* texture, const Vertex (&corners)[4]) override {
        Quad q;
        q.texture = texture;
        q.pixels = texture ? texture->pixelsId() : 0;
        std::memcpy(q.corners, corners, sizeof corners);
        quads_.push_back(q);
    }

    void endFrame() override {
        const bool same = drawn_ && clear_ == drawnClear_ && quads_.size() == drawnQuads_.size() &&
                          std::equal(quads_.begin(), quads_.end(), drawnQuads_.begin(), sameQuad);
        redrawn_ = !same;
        if (redrawn_) {
            SoftwareRenderer::beginFrame(clear_);
            for (const Quad& q : quads_)
                SoftwareRenderer::drawQuad(q.texture, q.corners);
            SoftwareRenderer::endFrame();
            std::swap(quads_, drawnQuads_);
            drawnClear_ = clear_;
            drawn_ = true;
            // Pictures may be let go once the frame is over; only their pixel ids are compared.
            for (Quad& q : drawnQuads_)
                q.texture = nullptr;
        }
#ifndef __EMSCRIPTEN__
        show();
#endif
    }
    void present() {
#ifdef __EMSCRIPTEN__
        showInPage();
        return;
#endif
        if (!direct_) {
            if (letterboxChanged_) SDL_RenderPresent(presenter_);
            letterboxChanged_ = false;
            return;
        }
        if (damage_.empty()) return;  // the window already shows this frame
        rects_.clear();
        for (const PixelRect& r : damage_)
            rects_.push_back({r.x, r.y, r.w, r.h});
        SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }

    // The window lost what it showed (uncovered, remade): all of it is shown again now, from the
    // surface that holds the last frame, and the next frame is copied whole.
    void exposed() {
        wholeNext_ = true;
        letterboxStale_ = true;
        if (direct_ && directSurface() == shown_ && shown_) SDL_UpdateWindowSurface(window_);
    }

    // The rectangles the last frame showed again (empty: nothing changed, nothing shown).
    const std::vector<PixelRect>& damage() const {
        return damage_;
    }
    bool isDirect() const {
        return direct_;
    }

    // Whether the last frame was drawn, not taken as it was from the one before.
    bool redrawn() const {
        return redrawn_;
    }

  private:
    static constexpr size_t kInitialQuads = 4096;
#ifdef __EMSCRIPTEN__
    // In a page the canvas shows the frame at the screen's own pixels (SDL's window surface
    // has the page's CSS pixels only). A frame that changed nothing is not sent again, unless
    // the canvas was resized (which cleared it).
    void showInPage() {
        int cw = 0, ch = 0;
        emscripten_get_canvas_element_size("#canvas", &cw, &ch);
        if (!redrawn_ && !wholeNext_ && cw == canvasW_ && ch == canvasH_) return;
        const size_t count = static_cast<size_t>(width()) * static_cast<size_t>(height());
        rgba_.resize(count);
        const uint32_t* argb = pixels();
        // ARGB words (B, G, R, A in memory) to the canvas's R, G, B, A bytes, opaque.
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = argb[i];
            rgba_[i] = 0xff000000u | (v & 0x0000ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16;
        }
        if (!showOnCanvas(reinterpret_cast<const unsigned char*>(rgba_.data()), width(), height()))
            return;
        canvasW_ = cw;
        canvasH_ = ch;
        wholeNext_ = false;
    }
    std::vector<uint32_t> rgba_;
    int canvasW_ = 0, canvasH_ = 0;
#endif
    struct Quad {
        Texture* texture;  // valid until the frame's end
        uint64_t pixels;   // the picture's pixels, 0 for a solid quad
        Vertex corners[4];
    };
    // Bytewise: a corner equal in value but not in bits (0 and -0) counts as changed.
    static bool sameQuad(const Quad& a, const Quad& b) {
        return a.pixels == b.pixels && std::memcmp(a.corners, b.corners, sizeof a.corners) == 0;
    }

    // The rectangles the frame drew since the window's surface (or the texture) was last brought
    // up to date, or all of it.
    void changedSince(bool whole) {
        damage_.clear();
        if (whole)
            damage_.push_back({0, 0, width(), height()});
        else if (redrawn_)
            damage_.assign(lastDamage().begin(), lastDamage().end());
    }

    // Brings the window's surface up to date with the frame, or the streaming texture when the
    // frame is letterboxed.
    void show() {
        SDL_Surface* surface = directSurface();
        direct_ = surface != nullptr;
        if (direct_) {
            // A new surface (the window was remade) holds nothing yet.
            changedSince(wholeNext_ || surface != shown_ || surface->pixels != shownPixels_);
            const int pitch = surface->pitch / 4;
            for (const PixelRect& r : damage_)
                for (int y = r.y; y < r.y + r.h; ++y)
                    std::memcpy(static_cast<uint32_t*>(surface->pixels) +
                                    static_cast<ptrdiff_t>(y) * pitch + r.x,
                                pixels() + static_cast<ptrdiff_t>(y) * width() + r.x,
                                static_cast<size_t>(r.w) * 4);
            shown_ = surface;
            shownPixels_ = surface->pixels;
            wholeNext_ = false;
            // The texture missed these frames.
            textureStale_ = true;
            return;
        }
        // The surface now holds a letterboxed frame: the next direct one starts afresh.
        wholeNext_ = true;
        changedSince(textureStale_);
        textureStale_ = false;
        // The frame is opaque (drawn over an opaque clear), so premultiplied is straight here.
        for (const PixelRect& r : damage_) {
            const SDL_Rect rect{r.x, r.y, r.w, r.h};
            SDL_UpdateTexture(texture_, &rect,
                              pixels() + static_cast<ptrdiff_t>(r.y) * width() + r.x, width() * 4);
        }
        // The renderer's picture of the window is drawn again only when something in it changed.
        letterboxChanged_ = !damage_.empty() || letterboxStale_;
        letterboxStale_ = false;
        damage_.clear();
        if (!letterboxChanged_) return;
        SDL_SetRenderDrawColor(presenter_, 0, 0, 0, 255);
        SDL_RenderClear(presenter_);
        SDL_RenderCopy(presenter_, texture_, nullptr, nullptr);
    }

    // The window's surface when the frame can be copied into it as it is.
    SDL_Surface* directSurface() const {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s || s->w != width() || s->h != height() || s->pitch % 4 != 0) return nullptr;
        const SDL_PixelFormat* f = s->format;
        const bool sameLayout = f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 &&
                                f->Gmask == 0x0000FF00 && f->Bmask == 0x000000FF;
        return sameLayout ? s : nullptr;
    }

    SDL_Window* window_;
    SDL_Renderer* presenter_;
    SDL_Texture* texture_ = nullptr;
    Color4B clear_, drawnClear_;
    std::vector<Quad> quads_, drawnQuads_;  // this frame's, and the last one drawn
    bool drawn_ = false;
    bool redrawn_ = false;
    bool direct_ = false;
    bool wholeNext_ = true;
    // The texture does not hold the last frame; the letterboxed picture needs drawing again
    // (the window was uncovered or resized); this frame's letterboxed picture is to be shown.
    bool textureStale_ = true;
    bool letterboxStale_ = true;
    bool letterboxChanged_ = false;
    const SDL_Surface* shown_ = nullptr;
    const void* shownPixels_ = nullptr;
    std::vector<PixelRect> damage_;
    std::vector<SDL_Rect> rects_;
};

SdlView::SdlView() : View("") {}
SdlView::SdlView(const std::string& title) : View(title) {}

SdlView* SdlView::create(const std::string& title, const Options& options) {
    auto* view = new SdlView(title);
    if (!view->open(options)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool SdlView::openWindow(const Options& options, bool opengl) {
    if (presenter_) SDL_DestroyRenderer(presenter_);
    presenter_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    const int w = static_cast<int>(options.size.width), h = static_cast<int>(options.size.height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (opengl) flags |= SDL_WINDOW_OPENGL;
    window_ = SDL_CreateWindow(getTitle().c_str(), options.x, options.y, w, h, flags);
    return window_ != nullptr;
}

bool SdlView::openGpu(RendererChoice choice) {
    // Batching is on only by default when SDL picks the driver itself; asked for by name, it has
    // to be requested, and it is what merges consecutive geometry into one draw.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Desktop OpenGL where there is one; OpenGL ES 2 where that is all (a browser's WebGL).
    for (const char* driver : {"opengl", "opengles2"}) {
        for (int i = 0; i < SDL_GetNumRenderDrivers() && !presenter_; ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) != 0 || std::strcmp(info.name, driver) != 0)
                continue;
            presenter_ = SDL_CreateRenderer(window_, i, SDL_RENDERER_ACCELERATED);
        }
        if (presenter_) break;
    }
    if (!presenter_) {
        reason_ = std::string("no OpenGL renderer: ") + SDL_GetError();
        return false;
    }
    const std::string device = glRendererName();
    if (choice == RendererChoice::Auto && isSoftwareRasteriser(device)) {
        reason_ = "the OpenGL driver is " + device + ", a software rasteriser";
        SDL_DestroyRenderer(presenter_);
        presenter_ = nullptr;
        return false;
    }
    reason_ = choice == RendererChoice::OpenGL ? "asked for (" + device + ")" : "GPU " + device;
    return true;
}

bool SdlView::isSoftwareRasteriser(const std::string& device) {
    std::string lower = device;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const char* rasteriser :
         {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (lower.find(rasteriser) != std::string::npos) return true;
    return false;
}

bool SdlView::openSoftware() {
    // SDL's own software renderer only copies the finished frame onto the window surface. That
    // surface must be the window system's own (shared memory on X11): left to itself, SDL would
    // make it a texture of an OpenGL renderer, drawn by a software rasteriser when there is no
    // GPU, on every frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    presenter_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!presenter_) {
        // A window system with no surface of its own to give (SDL's Wayland driver) has only
        // SDL's texture one.
        log("no window surface of the window system's own (%s): SDL's texture one instead",
            SDL_GetError());
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        presenter_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    return presenter_ != nullptr;
}

bool SdlView::open(const Options& options) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("video start failed: %s", SDL_GetError());
        return false;
    }
    // One touch per tap: touches are read from touch events and mouse clicks from mouse events,
    // so neither may be synthesised from the other (the synthetic ones are also filtered).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    const ContextAttributes& a = requestedContextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);

    ownFullscreen_ = WindowManager::isMissing();
    if (ownFullscreen_) log("window: no window manager; fullscreen covers the display itself");
    const Options asked = options;
    Options opened = options;
    // Without a window manager the window opens as a window and then covers the display.
    if (ownFullscreen_) opened.fullscreen = false;
    if (!openFrame(opened)) return false;
    if (asked.fullscreen && ownFullscreen_) coverDisplay(true);
    return true;
}

std::string SdlView::gpuPassedOver(RendererChoice choice) {
    if (choice == RendererChoice::Software) return "asked for";
#ifdef __EMSCRIPTEN__
    // In a page the choice is made before the game's canvas is given a WebGL context: once it
    // has one, it can never show the software frame.
    if (choice == RendererChoice::Auto) {
        char* text = webGlDeviceName();
        const std::string device = text;
        std::free(text);
        if (device.empty()) return "no WebGL in this browser";
        if (isSoftwareRasteriser(device))
            return "WebGL draws with " + device + ", a software rasteriser";
    }
#endif
    return "";
}

bool SdlView::reopen(RendererChoice choice, const std::string& softwareReason,
                     const std::function<void()>& betweenWindows) {
    gpu_.reset();
    software_.reset();
    if (presenter_) SDL_DestroyRenderer(presenter_);
    presenter_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    vsync_ = false;
    if (betweenWindows) betweenWindows();
    Options again = opened_;
    again.renderer = choice;
    return openFrame(again, softwareReason);
}

bool SdlView::fallBackToSoftware(const std::string& reason,
                                 const std::function<void()>& betweenWindows) {
    if (!gpu_) return true;
    return reopen(RendererChoice::Software, reason, betweenWindows);
}

bool SdlView::openFrame(const Options& options, const std::string& softwareReason) {
    frameSize_ = options.size;
    opened_ = options;
    const int w = static_cast<int>(options.size.width), h = static_cast<int>(options.size.height);
    bool gpu = false;
    if (options.renderer == RendererChoice::Software && !softwareReason.empty()) {
        reason_ = softwareReason;
    } else if (std::string passed = gpuPassedOver(options.renderer); !passed.empty()) {
        reason_ = passed;
    } else if (openWindow(options, true)) {
        gpu = openGpu(options.renderer);
    } else {
        reason_ = std::string("no OpenGL window: ") + SDL_GetError();
    }
    if (!gpu && (!openWindow(options, false) || !openSoftware())) {
        log("window failed: %s", SDL_GetError());
        return false;
    }
    // The scene keeps the launch size; a resized or fullscreen window shows it letterboxed.
    SDL_RenderSetLogicalSize(presenter_, w, h);
    int pw = w, ph = h;
    if (gpu && options.fullscreen)
        SDL_GL_GetDrawableSize(window_, &pw, &ph);
    else if (!options.fullscreen)
        SDL_GetRendererOutputSize(presenter_, &pw, &ph);
#ifdef __EMSCRIPTEN__
    // The page's canvas is the screen's pixels (SDL made it so); the software frame is too.
    if (!gpu) emscripten_get_canvas_element_size("#canvas", &pw, &ph);
#endif
    // High-density screens: the launch window's drawable, in pixels.
    pixelSize_ = Size(static_cast<float>(pw), static_cast<float>(ph));
    if (gpu) {
        gpu_ = std::make_unique<SdlRenderer>(presenter_, frameSize_, false);
        syncToRefresh();
    } else {
        software_ = std::make_unique<WindowFrame>(window_, presenter_, frameSize_, pw, ph);
        if (!software_->ok()) {
            log("window frame failed: %s", SDL_GetError());
            return false;
        }
    }
    // Drawing on the GPU never reads pictures back: their memory copies can go after upload.
    SdlTexture::setReleaseAfterUpload(gpu);
    log("window %dx%d points, %dx%d pixels", w, h, pw, ph);
    if (gpu)
        log("renderer opengl: %s%s", reason_.c_str(),
            vsync_ ? ", frames wait for the display's refresh" : "");
    else
        log("renderer software (%u bands): %s", software_->bandCount(), reason_.c_str());
    return true;
}

SdlView::~SdlView() {
    SdlTexture::setReleaseAfterUpload(false);
    gpu_.reset();
    software_.reset();
    if (presenter_) SDL_DestroyRenderer(presenter_);
    if (window_) SDL_DestroyWindow(window_);
}

Renderer* SdlView::getRenderer() {
    if (gpu_) return gpu_.get();
    return software_.get();
}

void SdlView::present() {
    if (software_)
        software_->present();
    else
        SDL_RenderPresent(presenter_);
}

void SdlView::setAnimationInterval(double seconds) {
    interval_ = seconds;
    syncToRefresh();
}

void SdlView::syncToRefresh() {
    if (!gpu_) return;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool wanted = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
                        FramePacer::refreshKeepsPace(mode.refresh_rate, interval_);
    vsync_ = SDL_RenderSetVSync(presenter_, wanted ? 1 : 0) == 0 && wanted;
}

bool SdlView::gpuLost() const {
#ifdef __EMSCRIPTEN__
    if (!gpu_) return false;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    return context && emscripten_is_webgl_context_lost(context);
#else
    return false;
#endif
}

bool SdlView::showsFramesDirectly() const {
    return software_ && software_->isDirect();
}

bool SdlView::lastFrameRedrawn() const {
    return !software_ || software_->redrawn();
}

const std::vector<PixelRect>& SdlView::shownDamage() const {
    static const std::vector<PixelRect> none;
    return showsFramesDirectly() ? software_->damage() : none;
}

void SdlView::setFullscreen(bool fullscreen) {
    if (ownFullscreen_)
        coverDisplay(fullscreen);
    else
        SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool SdlView::isFullscreen() const {
    if (ownFullscreen_) return covering_;
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlView::coverDisplay(bool cover) {
    if (cover == covering_) return;
    if (cover) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) != 0)
            return;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    covering_ = cover;
}

void SdlView::setWindowSize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
}

Vec2 SdlView::toScene(float x, float y) const {
    return {x, frameSize_.height - y};
}

void SdlView::touch(int phase, int id, Vec2 point) {
    static const EventDispatcher::Phase phases[] = {
        EventDispatcher::Phase::Began, EventDispatcher::Phase::Moved, EventDispatcher::Phase::Ended,
        EventDispatcher::Phase::Cancelled};
    Director::instance().getEventDispatcher().dispatchTouches(phases[phase], {{id, point}});
}

void SdlView::goBackground() {
    if (background_) return;
    background_ = true;
    if (onBackground_) onBackground_();
}

void SdlView::goForeground() {
    if (!background_) return;
    background_ = false;
    if (onForeground_) onForeground_();
}

bool SdlView::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
    return !quit_;
}

void SdlView::handleEvent(const SDL_Event& e) {
    if (eventHook_) eventHook_(e);
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            handleMouse(e);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(e.type, e.tfinger);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const KeyCode key = keyCodeFor(e.key.keysym.sym);
            if (key != KeyCode::Unknown)
                Director::instance().getEventDispatcher().dispatchKey(key, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            handleWindowEvent(e.window.event);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            goBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            goForeground();
            break;
        default:
            break;
    }
}

void SdlView::handleMouse(const SDL_Event& e) {
    // Touch screens also produce mouse events; the touch events stand for them.
    if (e.type == SDL_MOUSEMOTION) {
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
        touch(kMoved, 0, toScene(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        return;
    }
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
    // One touch per click: a second press before the release (or a release with no press)
    // is not a new touch.
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    if (down == mouseDown_) return;
    mouseDown_ = down;
    touch(down ? kBegan : kEnded, 0,
          toScene(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
}

void SdlView::handleFinger(Uint32 type, const SDL_TouchFingerEvent& f) {
    if (f.touchId == SDL_MOUSE_TOUCHID) return;
    // Finger positions are fractions of the scene's letterboxed area.
    const Vec2 p = toScene(f.x * frameSize_.width, f.y * frameSize_.height);
    auto found = fingers_.find(f.fingerId);
    if (type == SDL_FINGERDOWN) {
        if (found != fingers_.end()) return;
        const int id = nextFingerId_++;
        fingers_[f.fingerId] = id;
        touch(kBegan, id, p);
        return;
    }
    if (found == fingers_.end()) return;
    const int id = found->second;
    if (type == SDL_FINGERUP) fingers_.erase(found);
    touch(type == SDL_FINGERUP ? kEnded : kMoved, id, p);
}

void SdlView::handleWindowEvent(Uint8 event) {
    switch (event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            goBackground();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            goForeground();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (software_) software_->exposed();
            break;
        default:
            break;
    }
}

void SdlView::run() {
    Director& director = Director::instance();
    using Clock = std::chrono::steady_clock;
    const auto origin = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - origin).count(); };
    double last = seconds();
    quit_ = false;
    pacer_.restart();
    while (pollEvents()) {
        const double start = seconds();
        // A long stall (a dragged window, a debugger) must not become one huge step.
        const double dt = std::min(0.25, start - last);
        last = start;
        if (director.isAnimating()) director.mainLoop(static_cast<float>(dt));
        const double wait = pacer_.waitBefore(seconds(), director.isAnimating() ? interval_ : 0.05);
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

bool SdlView::isPress(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            return e.button.which != SDL_TOUCH_MOUSEID;
        case SDL_FINGERDOWN:
            return e.tfinger.touchId != SDL_MOUSE_TOUCHID;
        case SDL_KEYDOWN:
            return !e.key.repeat;
        case SDL_CONTROLLERBUTTONDOWN:
            return true;
        default:
            return false;
    }
}

}  // namespace engine

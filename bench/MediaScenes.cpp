// Media benchmark scenes.
#include "bench/MediaScenes.h"

#include <SDL2/SDL_image.h>

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/particles/ParticleSnow.h"
#include "engine/platform/SdlView.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/SdlTexture.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"

namespace bench {

using namespace engine;

namespace {

// Linear congruential generator modulo 2^32, with the unsigned overflow doing the wrap. The low
// bits of such a generator repeat after short periods, so the bottom 8 are dropped and 24 usable
// bits are returned. A given seed gives the same sequence on every run, which keeps scenes and
// pictures comparable between runs.
uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

SDL_Surface* newSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

// The pitch counts bytes and may exceed w * 4, so the row offset is added on a byte pointer before
// the cast to pixels.
uint32_t* row(SDL_Surface* s, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
}

// Stands in for a real renderer during a scene visit and stores each quad instead of drawing it.
// There is one texture slot, overwritten by every quad, so a capture is meaningful only for a
// scene drawn from a single atlas.
class CapturingRenderer : public Renderer {
  public:
    explicit CapturingRenderer(RawQuads* out) : out_(out) {}
    void beginFrame(Color4B) override {}
    void drawQuad(Texture* texture, const Vertex (&corners)[4]) override {
        out_->texture = texture;
        // Taken before the four corners are appended, so it is the index of this quad's first
        // vertex. The second quad has base 4 and gets indices 4, 5, 6, 6, 5, 7.
        const int base = static_cast<int>(out_->vertices.size());
        for (const Vertex& c : corners) {
            SDL_Vertex v;
            // The engine's y runs up and SDL's runs down: y = 0 becomes 768 and y = 768 becomes 0.
            v.position = {c.position.x, kWindowHeight - c.position.y};
            v.color = {c.color.r, c.color.g, c.color.b, c.color.a};
            v.tex_coord = {c.u, c.v};
            out_->vertices.push_back(v);
        }
        // Corners come in strip order, so the two triangles share the edge between corners 1 and
        // 2.
        for (int i : {0, 1, 2, 2, 1, 3})
            out_->indices.push_back(base + i);
    }
    void endFrame() override {}
    FrameStats lastFrameStats() const override { return {}; }

  private:
    RawQuads* out_;
};

}  // namespace

std::unique_ptr<MediaTarget> MediaTarget::open(Kind kind) {
    auto target = std::unique_ptr<MediaTarget>(new MediaTarget());
    target->kind_ = kind;
    const Size size(kWindowWidth, kWindowHeight);
    if (kind == Kind::Software) {
        target->offscreen_ = OffscreenRenderer::create(size);
        if (!target->offscreen_) return nullptr;
        auto* view = HeadlessView::create("bench", size);
        // The view is handed a plain pointer; the target keeps ownership through offscreen_.
        view->setRenderer(target->offscreen_.get());
        target->view_ = view;
        target->renderer_ = target->offscreen_.get();
    } else {
        SdlView::Options options;
        options.size = size;
        options.renderer = kind == Kind::Window ? RendererChoice::Software : RendererChoice::OpenGL;
        options.hidden = true;
        SdlView* view = SdlView::create("bench", options);
        if (!view) return nullptr;
        if (kind == Kind::Window) {
            target->view_ = view;
            target->renderer_ = view->getRenderer();
            // Balanced by the release in the destructor, as is the retain at the end for the other
            // kinds.
            target->view_->retain();
            return target;
        }
        // The cast gives null when the view ended up with another kind of renderer. view_ is still
        // unset here, so destroying the abandoned target releases no view.
        target->gpu_ = dynamic_cast<SdlRenderer*>(view->getRenderer());
        if (!target->gpu_) {
            std::fprintf(stderr, "no OpenGL renderer (%s)\n", view->rendererReason().c_str());
            return nullptr;
        }
        target->view_ = view;
        target->renderer_ = target->gpu_;
    }
    target->view_->retain();
    return target;
}

// Detaches the director only if this target's view is still the installed one, so a target
// installed later stays in place. The members are destroyed after this body, so the off-screen
// renderer outlives the reference dropped here.
MediaTarget::~MediaTarget() {
    if (Director::instance().getView() == view_) Director::instance().setView(nullptr);
    if (view_) view_->release();
}

void MediaTarget::install() {
    Director::instance().setView(view_);
}

void MediaTarget::finishEngineFrame() {
    // The software frame is finished when the director's frame ends; the window's is presented
    // by the director through the view.
}

void MediaTarget::finishRawFrame() {
    if (gpu_) SDL_RenderPresent(gpu_->sdlRenderer());
}

// Cells run along rows of 16: cell 37 is column 5, row 2, with its corner at pixel (160, 64).
Texture* makeAtlas(const std::string& prefix, uint32_t seed) {
    SDL_Surface* s = newSurface(512, 512);
    uint32_t state = seed;
    for (int cell = 0; cell < 256; ++cell) {
        const uint32_t colour = 0xFF000000u | (nextRandom(state) & 0xFFFFFFu);
        const int cx = (cell % 16) * 32, cy = (cell / 16) * 32;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int dx = x - 16, dy = y - 16;
                // The strict test keeps dx within -14 to 14 on the middle row, so the disc spans
                // columns 2 to 30 and a clear rim separates neighbouring cells.
                row(s, cy + y)[cx + x] = dx * dx + dy * dy < 15 * 15 ? colour : 0;
            }
    }
    Texture* texture = SdlTexture::create(s);
    TextureCache::instance().addTexture(prefix + ".png", texture);
    char name[64];
    for (int cell = 0; cell < 256; ++cell) {
        std::snprintf(name, sizeof name, "%s%03d", prefix.c_str(), cell);
        SpriteFrameCache::instance().addSpriteFrame(
            SpriteFrame::create(texture, Rect((cell % 16) * 32.0f, (cell / 16) * 32.0f, 32, 32)),
            name);
    }
    return texture;
}

Scene* startScene() {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    // One frame of zero length takes the scene through the main loop without using up any
    // animation time.
    Director::instance().mainLoop(0);
    return scene;
}

// The atlas for `prefix` must already be registered by makeAtlas, because frames are looked up by
// name. Turned sprites have i divisible by 10, so their angles step through 15, 25 and so on up to
// 65 degrees; sprite 10 gets 15 + 370 % 60 = 25.
void addSprites(Scene* scene, const std::string& prefix, int count, bool someTurned) {
    std::vector<Node*> groups;
    for (int g = 0; g < 10; ++g) {
        groups.push_back(Node::create());
        scene->addChild(groups.back());
    }
    uint32_t state = 7;
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s%03d", prefix.c_str(), i % 256);
        Sprite* sprite = Sprite::createWithSpriteFrameName(name);
        sprite->setPosition(static_cast<float>(nextRandom(state) % 1300 + 30),
                            static_cast<float>(nextRandom(state) % 700 + 30));
        // Never a quarter turn: those are upright quads, not turned ones.
        if (someTurned && i % 10 == 0)
            sprite->setRotation(15.0f + static_cast<float>((i * 37) % 60));
        // Grouping uses the same i % 10 as the turning test, so all turned sprites land in the
        // first group.
        groups[static_cast<size_t>(i % 10)]->addChild(sprite);
    }
}

// The result holds a plain texture pointer, so the atlas has to stay alive until drawRaw has used
// it.
RawQuads captureQuads(Scene* scene) {
    RawQuads quads;
    CapturingRenderer capture(&quads);
    scene->visit(capture, Affine::identity(), 255);
    return quads;
}

// Needs quads from a scene that drew something, with a texture made by SdlTexture, as makeAtlas
// does. It does not present; finishRawFrame does that.
void drawRaw(SdlRenderer& renderer, const RawQuads& quads) {
    SDL_Renderer* r = renderer.sdlRenderer();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_Texture* texture =
        static_cast<SdlTexture*>(quads.texture)->textureFor(r, renderer.serial());
    SDL_RenderGeometry(r, texture, quads.vertices.data(), static_cast<int>(quads.vertices.size()),
                       quads.indices.data(), static_cast<int>(quads.indices.size()));
}

// Sprites go straight onto the scene in order, without groups, so the atlas changes at each run
// boundary. The atlases "ia", "ib" and "ic" must be registered first, and runLength must be at
// least 1.
int addInterleavedSprites(Scene* scene, int count, int runLength) {
    const char* atlases[] = {"ia", "ib", "ic"};
    uint32_t state = 11;
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s%03d", atlases[(i / runLength) % 3], i % 256);
        Sprite* sprite = Sprite::createWithSpriteFrameName(name);
        sprite->setPosition(static_cast<float>(nextRandom(state) % 1300 + 30),
                            static_cast<float>(nextRandom(state) % 700 + 30));
        scene->addChild(sprite);
    }
    // Rounds up to count a short last run: 10 sprites in runs of 4 give (10 + 3) / 4 = 3.
    return (count + runLength - 1) / runLength;
}

// `dir` must already exist. The returned names leave it out, so callers have to join the two
// again.
std::vector<std::string> writeDecodePictures(const std::string& dir) {
    std::vector<std::string> names;
    for (int p = 0; p < 5; ++p) {
        SDL_Surface* s = newSurface(2048, 2048);
        uint32_t state = 1234u + static_cast<uint32_t>(p);
        // Flat shapes with shaded, slightly noisy insides, like packed game art.
        for (int y = 0; y < 2048; ++y)
            for (int x = 0; x < 2048; ++x) {
                // Masking with 127 repeats the shape in 128-pixel tiles, 16 across and 16 down.
                const int tx = x & 127, ty = y & 127;
                const bool inside = (tx - 64) * (tx - 64) + (ty - 64) * (ty - 64) < 60 * 60;
                // Drawn for clear pixels too, so a pixel's noise depends only on its position and
                // the picture's seed.
                const uint32_t noise = nextRandom(state) & 7;
                // No channel spills into the next: inside the disc tx is at most 123, so red peaks
                // at 123 * 2 + 7 = 253, and the tile number in blue peaks at 15 * 16 + 15 = 255.
                row(s, y)[x] = inside
                                   ? 0xFF000000u | (static_cast<uint32_t>(tx * 2 + noise) << 16) |
                                         (static_cast<uint32_t>(ty * 2) << 8) |
                                         static_cast<uint32_t>((x >> 7) * 16 + (y >> 7))
                                   : 0;
            }
        names.push_back("decode" + std::to_string(p) + ".png");
        IMG_SavePNG(s, (dir + "/" + names.back()).c_str());
        SDL_FreeSurface(s);
    }
    return names;
}

void addBusyScene(Scene* scene, const std::string& fontFile) {
    // Has to come first, since the frames and sprites below are found by the names it registers.
    makeAtlas("busy", 99);
    char name[64];
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "busy%03d", i);
        frames.push_back(SpriteFrameCache::instance().findSpriteFrame(name));
    }
    Node* group = Node::create();
    group->setPosition(680, 380);
    scene->addChild(group);
    group->runAction(RepeatForever::create(RotateBy::create(10, 360)));
    for (int i = 0; i < 300; ++i) {
        std::snprintf(name, sizeof name, "busy%03d", i % 256);
        Sprite* sprite = Sprite::createWithSpriteFrameName(name);
        // For odd sprites this is an offset from the group's centre, so they circle it as the
        // group turns.
        sprite->setPosition(static_cast<float>((i * 53) % 1200) - 600,
                            static_cast<float>((i * 31) % 700) - 350);
        (i % 2 ? group : static_cast<Node*>(scene))->addChild(sprite);
        // The two moves cancel and the last fade restores full opacity, so each 2-second round
        // ends where it began and the sprites never drift.
        sprite->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.7, {20, 10}), FadeTo::create(0.3, 128),
                             MoveBy::create(0.7, {-20, -10}), FadeTo::create(0.3, 255))));
        // Multiples of 6 are even, so the animated sprites sit on the scene, not in the turning
        // group. Eight frames of 0.05 s make a 0.4 s cycle.
        if (i % 6 == 0)
            sprite->runAction(
                RepeatForever::create(Animate::create(Animation::create(frames, 0.05f))));
    }
    for (int i = 0; i < 5; ++i) {
        Label* label = Label::createWithTTF(std::to_string(i) + " / 10", fontFile, 40);
        label->setPosition(200.0f * static_cast<float>(i + 1), 700);
        label->runAction(RepeatForever::create(
            Sequence::create(ScaleTo::create(0.5, 1.2f), ScaleTo::create(0.5, 1.0f))));
        scene->addChild(label);
    }
    ParticleSnow* snow = ParticleSnow::create();
    // Just above the window's top edge at 768, so flakes enter from outside.
    snow->setPosition(680, 780);
    snow->setSpeed(100);
    // With the life of 4 s below, this rate asks for about 200 * 4 = 800 live flakes, as far as
    // the emitter's capacity allows.
    snow->setEmissionRate(200);
    snow->setLife(4);
    scene->addChild(snow);
}

}  // namespace bench

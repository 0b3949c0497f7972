// The software rasteriser against itself and against the GPU path: an atlas frame stored turned
// draws pixel for pixel like the loose picture, and a set of scenes (mirrors, quarter and free
// turns, scales, trimmed frames, tint, opacity, nested transforms, solid quads, letterboxing)
// comes out like OpenGL's frame, exactly where pictures are placed on whole pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/content/SpriteFrame.h"
#include "engine/platform/SdlView.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/SdlTexture.h"
#include "engine/scene/Layer.h"
#include "engine/sprites/Sprite.h"

namespace {

using namespace engine;

constexpr int kPictureW = 24, kPictureH = 16;

// A gradient with one-pixel details: every pixel differs from its neighbours, the edge rows and
// columns included, so a repeated or dropped row or column shows.
uint32_t detailPixel(int x, int y) {
    const uint32_t r = 40 + static_cast<uint32_t>(x) * 8, g = 30 + static_cast<uint32_t>(y) * 12;
    const uint32_t b = (x + 2 * y) % 3 == 0 ? 255 : 0;
    return 0xff000000u | r << 16 | g << 8 | b;
}

SDL_Surface* surface(int w, int h, uint32_t fill) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, fill);
    return s;
}

uint32_t& at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// The pictures of a test: the loose picture, the same picture with a transparent margin, and
// an atlas of junk pixels that stores both turned clockwise (the margin trimmed away).
struct Pictures {
    static constexpr int kTrimX = 1, kTrimY = 3, kTrimW = 20, kTrimH = 12;
    RefPtr<Texture> loose, margined, atlas;
    RefPtr<SpriteFrame> turned, trimmedTurned;

    Pictures() {
        SDL_Surface* plain = surface(kPictureW, kPictureH, 0);
        SDL_Surface* framed = surface(kPictureW, kPictureH, 0);
        SDL_Surface* sheet = surface(64, 64, 0xff00ff40u);
        for (int y = 0; y < kPictureH; ++y)
            for (int x = 0; x < kPictureW; ++x) {
                at(plain, x, y) = detailPixel(x, y);
                // Turned clockwise: the picture's left column becomes the region's top row.
                at(sheet, 5 + (kPictureH - 1 - y), 7 + x) = detailPixel(x, y);
            }
        for (int y = 0; y < kTrimH; ++y)
            for (int x = 0; x < kTrimW; ++x) {
                at(framed, kTrimX + x, kTrimY + y) = detailPixel(x, y);
                at(sheet, 40 + (kTrimH - 1 - y), 5 + x) = detailPixel(x, y);
            }
        loose = SdlTexture::create(plain);
        margined = SdlTexture::create(framed);
        atlas = SdlTexture::create(sheet);
        const Size original(kPictureW, kPictureH);
        turned = SpriteFrame::create(atlas.get(), Rect(5, 7, kPictureW, kPictureH), true, Vec2(),
                                     original);
        // Centre of the trimmed pixels minus the picture's centre, y up.
        const Vec2 offset(kTrimX + kTrimW / 2.0f - kPictureW / 2.0f,
                          -(kTrimY + kTrimH / 2.0f - kPictureH / 2.0f));
        trimmedTurned =
            SpriteFrame::create(atlas.get(), Rect(40, 5, kTrimW, kTrimH), true, offset, original);
    }
};

// Where a picture goes: a parent node and the sprite under it.
using Placement = std::function<void(Node* parent, Sprite* sprite)>;

struct NamedPlacement {
    const char* name;
    Placement place;
    bool wholePixels;  // every texel lands on one pixel
};

const std::vector<NamedPlacement>& placements() {
    static const std::vector<NamedPlacement> all = {
        {"upright", [](Node*, Sprite*) {}, true},
        {"mirrored", [](Node*, Sprite* s) { s->setFlippedX(true); }, true},
        {"upside down", [](Node*, Sprite* s) { s->setFlippedY(true); }, true},
        {"turned 90", [](Node*, Sprite* s) { s->setRotation(90); }, true},
        {"turned 180", [](Node*, Sprite* s) { s->setRotation(180); }, true},
        {"turned 270 mirrored",
         [](Node*, Sprite* s) {
             s->setRotation(270);
             s->setFlippedX(true);
         },
         true},
        {"parent mirrored, turned 90",
         [](Node* p, Sprite* s) {
             p->setScale(-1, 1);
             s->setRotation(90);
         },
         true},
        {"turned 30", [](Node*, Sprite* s) { s->setRotation(30); }, false},
        // Rows of every slope, long enough that most of each lies inside the picture.
        {"turned 7, scaled 2.2",
         [](Node*, Sprite* s) {
             s->setRotation(7);
             s->setScale(2.2f);
         },
         false},
        {"turned 200 at a fraction of a pixel, scaled 1.7",
         [](Node*, Sprite* s) {
             s->setRotation(200);
             s->setScale(1.7f);
             s->setPosition(0.3f, 0.6f);
         },
         false},
        {"turned 300, scaled 0.45",
         [](Node*, Sprite* s) {
             s->setRotation(300);
             s->setScale(0.45f);
         },
         false},
        {"turned 90 at a fraction of a pixel",
         [](Node*, Sprite* s) {
             s->setRotation(90);
             s->setPosition(0.5f, 0.25f);
         },
         false},
        {"scaled 2.5 x 1.5", [](Node*, Sprite* s) { s->setScale(2.5f, 1.5f); }, false},
        {"scaled 0.6", [](Node*, Sprite* s) { s->setScale(0.6f); }, false},
        {"nested: parent 90 and 1.5, sprite -30 upside down",
         [](Node* p, Sprite* s) {
             p->setRotation(90);
             p->setScale(1.5f);
             s->setRotation(-30);
             s->setFlippedY(true);
         },
         false},
    };
    return all;
}

// One picture placed at (60, 50) of a grey background.
RefPtr<Node> sceneWith(Sprite* sprite, const Placement& place, Size size) {
    RefPtr<Node> root = Node::create();
    root->addChild(LayerColor::create({60, 60, 60, 255}, size.width, size.height));
    Node* parent = Node::create();
    parent->setPosition(60, 50);
    root->addChild(parent);
    parent->addChild(sprite);
    place(parent, sprite);
    return root;
}

// count frames of root; the last one's pixels.
std::vector<uint32_t> drawFrames(SoftwareRenderer& renderer, Node* root, int count) {
    for (int frame = 0; frame < count; ++frame) {
        renderer.beginFrame({0, 0, 0, 255});
        root->visit(renderer, Affine::identity(), 255);
        renderer.endFrame();
    }
    return {renderer.pixels(), renderer.pixels() + renderer.width() * renderer.height()};
}

std::vector<uint32_t> drawSoftware(Node* root, Size size, int pixelsW, int pixelsH) {
    SoftwareRenderer renderer(size, pixelsW, pixelsH, 2);
    return drawFrames(renderer, root, 1);
}

struct Difference {
    int pixels = 0;   // pixels that differ at all
    int largest = 0;  // largest difference of a channel
    std::string first;
    std::vector<int> each;  // the largest channel difference of each pixel that differs
    int beyond(int tolerance) const {
        return static_cast<int>(
            std::count_if(each.begin(), each.end(), [&](int v) { return v > tolerance; }));
    }
};

Difference compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
    Difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        int most = 0;
        for (int shift : {0, 8, 16, 24})
            most = std::max(most, std::abs(static_cast<int>((a[i] >> shift) & 0xff) -
                                           static_cast<int>((b[i] >> shift) & 0xff)));
        if (d.pixels++ == 0)
            d.first = "(" + std::to_string(i % width) + "," + std::to_string(i / width) + ")";
        d.largest = std::max(d.largest, most);
        d.each.push_back(most);
    }
    return d;
}

// A sprite placed in the scene of a 120 x 100 frame, drawn in software.
std::vector<uint32_t> drawPlaced(Sprite* sprite, const Placement& place) {
    const Size size(120, 100);
    return drawSoftware(sceneWith(sprite, place, size).get(), size, 120, 100);
}

TEST(SoftwareRenderer, AFrameStoredTurnedDrawsLikeTheLoosePicture) {
    Pictures pictures;
    for (const NamedPlacement& p : placements()) {
        const auto loose = drawPlaced(Sprite::createWithTexture(pictures.loose.get()), p.place);
        const auto turned =
            drawPlaced(Sprite::createWithSpriteFrame(pictures.turned.get()), p.place);
        const Difference d = compare(loose, turned, 120);
        // Resampled, the turned region's texels are weighed in another order: rounding apart.
        EXPECT_LE(d.beyond(p.wholePixels ? 0 : 2), 0)
            << p.name << ": " << d.pixels << " pixels differ, first at " << d.first << " by up to "
            << d.largest;
        if (!p.wholePixels) continue;
        // Trimmed and turned: the same as the picture with its transparent margin.
        const auto margined =
            drawPlaced(Sprite::createWithTexture(pictures.margined.get()), p.place);
        const auto trimmed =
            drawPlaced(Sprite::createWithSpriteFrame(pictures.trimmedTurned.get()), p.place);
        const Difference t = compare(margined, trimmed, 120);
        EXPECT_EQ(t.pixels, 0) << p.name << " (trimmed): " << t.pixels
                               << " pixels differ, first at " << t.first;
    }
}

TEST(SoftwareRenderer, BandsDrawTheSameFrameAsOneBand) {
    Pictures pictures;
    const Size size(120, 100);
    for (const NamedPlacement& p : placements()) {
        RefPtr<Node> root =
            sceneWith(Sprite::createWithSpriteFrame(pictures.turned.get()), p.place, size);
        std::vector<uint32_t> frames[2];
        for (unsigned bands : {1u, 5u}) {
            SoftwareRenderer renderer(size, 120, 100, bands);
            EXPECT_EQ(renderer.bandCount(), bands);
            renderer.beginFrame({0, 0, 0, 255});
            root->visit(renderer, Affine::identity(), 255);
            renderer.endFrame();
            frames[bands == 1 ? 0 : 1].assign(renderer.pixels(), renderer.pixels() + 120 * 100);
        }
        EXPECT_EQ(compare(frames[0], frames[1], 120).pixels, 0) << p.name;
    }
}

// Frames drawn again only where their draw lists changed come out, pixel for pixel, like the
// same frames drawn whole, through a play of pictures that move, appear, vanish, overlap, turn,
// scroll, change colour, opacity and order, change their pixels in place, and settle long enough
// to be drawn from scaled copies.
TEST(SoftwareRenderer, DrawingOnlyWhatChangedGivesTheFramesDrawnWhole) {
    Pictures pictures;
    SDL_Surface* glass = surface(30, 20, 0x80204060u);  // translucent, straight alpha
    for (int x = 0; x < 30; x += 3)
        at(glass, x, x % 20) = 0xffffffffu;
    RefPtr<Texture> translucent = SdlTexture::create(glass);
    SDL_Surface* changing = surface(12, 12, 0xff00a000u);
    SdlTexture* repainted = SdlTexture::create(changing);

    const Size size(160, 120);
    for (const auto& [pixelsW, pixelsH] : {std::pair{160, 120}, std::pair{200, 150}}) {
        RefPtr<Node> root = Node::create();
        root->addChild(LayerColor::create({60, 70, 80, 255}, 150, 110));  // the clear shows past it
        Sprite* far = Sprite::createWithTexture(pictures.loose.get());    // scrolled, scaled
        far->setAnchorPoint({0, 0});
        far->setScale(9, 3);
        root->addChild(far);
        Sprite* walker = Sprite::createWithTexture(pictures.loose.get());
        walker->setPosition(30, 40);
        root->addChild(walker);
        Sprite* pane = Sprite::createWithTexture(translucent.get());
        pane->setPosition(40, 45);
        root->addChild(pane);
        Sprite* spinner = Sprite::createWithSpriteFrame(pictures.turned.get());
        spinner->setPosition(110, 80);
        root->addChild(spinner);
        Sprite* flash = Sprite::createWithTexture(pictures.margined.get());
        flash->setPosition(120, 30);
        flash->setVisible(false);
        root->addChild(flash);
        Sprite* sign = Sprite::createWithTexture(repainted);
        sign->setPosition(80, 100);
        root->addChild(sign);
        Sprite* big = Sprite::createWithTexture(pictures.margined.get());  // held, then copied
        big->setPosition(20, 100);
        big->setScale(6, 9);
        big->setOpacity(200);
        root->addChild(big, -1);

        struct Step {
            const char* name;
            std::function<void()> change;
            bool small;  // damages less than half the frame
        };
        int tick = 0;
        const Step steps[] = {
            {"nothing changes", [] {}, true},
            {"walker moves", [&] { walker->setPosition(30 + 3.5f * tick, 40 + tick % 3); }, true},
            {"walker slides under the pane", [&] { walker->setPosition(35 + 0.25f * tick, 44); },
             true},
            {"pane fades", [&] { pane->setOpacity(static_cast<uint8_t>(250 - 20 * tick)); }, true},
            {"spinner turns", [&] { spinner->setRotation(7.0f * tick); }, true},
            {"flash appears tinted",
             [&] {
                 flash->setVisible(true);
                 flash->setColor({255, 80, 80});
             },
             true},
            {"flash goes", [&] { flash->setVisible(false); }, true},
            {"walker and pane swap order", [&] { walker->setLocalZOrder(tick % 2 == 0 ? 5 : 0); },
             true},
            {"sign repainted in place",
             [&] {
                 SDL_FillRect(changing, nullptr, tick % 2 ? 0xffd0d000u : 0xff0000d0u);
                 at(changing, 3, 4) = 0xffffffffu;  // not one colour: drawn as a picture
                 repainted->markPixelsChanged();
             },
             true},
            {"scenery scrolls", [&] { far->setPositionX(-1.5f * tick); }, false},
            {"everything moves at once",
             [&] {
                 far->setPositionX(-2.0f * tick);
                 walker->setPositionY(40 + tick);
                 spinner->setRotation(-3.0f * tick);
                 big->setScale(6 + 0.1f * tick, 9);
             },
             false},
            {"the big picture held still for its copy", [] {}, false},
            {"the walker leaves the frame", [&] { walker->setPositionX(150 + 5.0f * tick); }, true},
        };
        SoftwareRenderer whole(size, pixelsW, pixelsH, 2);
        SoftwareRenderer damaged(size, pixelsW, pixelsH, 2);
        damaged.setDrawsOnlyDamage(true);
        auto draw = [&](SoftwareRenderer& r) {
            r.beginFrame({200, 20, 20, 255});
            root->visit(r, Affine::identity(), 255);
            r.endFrame();
        };
        const size_t framePixels = static_cast<size_t>(pixelsW) * pixelsH;
        // Long enough for the big picture's copy before the play starts.
        for (int frame = 0; frame < 40; ++frame) {
            draw(whole);
            draw(damaged);
        }
        for (const Step& step : steps) {
            const int frames = std::string(step.name).find("held") != std::string::npos ? 40 : 6;
            for (tick = 0; tick < frames; ++tick) {
                step.change();
                draw(whole);
                draw(damaged);
                const std::vector<uint32_t> a(whole.pixels(), whole.pixels() + framePixels);
                const std::vector<uint32_t> b(damaged.pixels(), damaged.pixels() + framePixels);
                const Difference d = compare(a, b, pixelsW);
                ASSERT_EQ(d.pixels, 0) << pixelsW << "x" << pixelsH << ", " << step.name
                                       << ", frame " << tick << ": first at " << d.first;
                uint64_t shown = 0;
                for (const PixelRect& r : damaged.lastDamage())
                    shown += static_cast<uint64_t>(r.w) * r.h;
                EXPECT_EQ(whole.lastDamage(), (std::vector<PixelRect>{{0, 0, pixelsW, pixelsH}}));
                if (step.small) {
                    EXPECT_LT(shown, framePixels / 2) << step.name << ", frame " << tick;
                }
            }
        }
        // A frame like the last one draws nothing.
        draw(damaged);
        EXPECT_TRUE(damaged.lastDamage().empty());
        damaged.damageWhole();
        draw(damaged);
        EXPECT_EQ(damaged.lastDamage(), (std::vector<PixelRect>{{0, 0, pixelsW, pixelsH}}));
    }
}

TEST(SoftwareRenderer, ALargeScaledPictureIsDrawnFromACopyScaledOnce) {
    SDL_Surface* s = surface(100, 60, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            at(s, x, y) = 0xff000000u | static_cast<uint32_t>(x * 2) << 16 |
                          static_cast<uint32_t>(y * 4) << 8;
    RefPtr<Texture> picture = SdlTexture::create(s);
    const Size size(400, 300);
    RefPtr<Sprite> sprite = Sprite::createWithTexture(picture.get());
    sprite->setPosition(200, 150);
    sprite->setScale(3.0f, 4.0f);
    SoftwareRenderer renderer(size, 400, 300, 2);
    auto draw = [&](int count) { return drawFrames(renderer, sprite.get(), count); };
    // Resampled directly for the first frames; a picture held at one size gets its copy.
    const auto direct = draw(1);
    EXPECT_EQ(renderer.scaledCopyCount(), 0u);
    const auto copied = draw(40);
    EXPECT_EQ(renderer.scaledCopyCount(), 1u);
    const Difference d = compare(direct, copied, 400);
    EXPECT_LE(d.largest, 4) << d.pixels << " pixels differ, first at " << d.first;
    // A size that keeps changing makes no copies; a new steady one is a new copy.
    for (int frame = 0; frame < 20; ++frame) {
        sprite->setScale(2.0f + frame * 0.05f);
        draw(1);
    }
    EXPECT_EQ(renderer.scaledCopyCount(), 1u);
    draw(40);
    EXPECT_EQ(renderer.scaledCopyCount(), 2u);
}

// A large picture scaled and mirrored or turned a quarter, drawn directly and from its copy,
// comes out like the same picture laid out that way in memory and shown upright, which takes
// pixman's scaled path: the same samples, rounding apart.
TEST(SoftwareRenderer, ALargePictureMirroredOrTurnedAndScaledDrawsLikeItsUprightTwin) {
    constexpr int kW = 100, kH = 60;
    auto pixel = [](int x, int y) {
        const uint32_t a = 255 - static_cast<uint32_t>(y) * 2, r = static_cast<uint32_t>(x) * 2;
        const uint32_t g = static_cast<uint32_t>(y) * 4, b = (x + y) % 3 == 0 ? 250u : 0u;
        // No channel above the opacity, as in a premultiplied picture.
        return a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a);
    };
    auto picture = [&](int w, int h, const std::function<uint32_t(int, int)>& shown) {
        SDL_Surface* s = surface(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(s, x, y) = shown(x, y);
        return RefPtr<Texture>(SdlTexture::create(s));
    };
    struct Case {
        const char* name;
        int twinW, twinH;
        std::function<uint32_t(int, int)> twin;  // the twin's pixel (x, y) from the picture's
        std::function<void(Sprite*)> show;       // how the picture is shown
        float twinScaleX, twinScaleY;
    };
    const std::vector<Case> cases = {
        {"mirrored across", kW, kH, [&](int x, int y) { return pixel(kW - 1 - x, y); },
         [](Sprite* s) { s->setFlippedX(true); }, 2.5f, 3.5f},
        {"mirrored down", kW, kH, [&](int x, int y) { return pixel(x, kH - 1 - y); },
         [](Sprite* s) { s->setFlippedY(true); }, 2.5f, 3.5f},
        {"turned a quarter", kH, kW, [&](int x, int y) { return pixel(y, kH - 1 - x); },
         [](Sprite* s) { s->setRotation(90); }, 3.5f, 2.5f},
        {"turned back a quarter", kH, kW, [&](int x, int y) { return pixel(kW - 1 - y, x); },
         [](Sprite* s) { s->setRotation(-90); }, 3.5f, 2.5f},
    };
    const Size size(400, 300);
    for (const Case& c : cases) {
        RefPtr<Texture> shown = picture(kW, kH, pixel), twin = picture(c.twinW, c.twinH, c.twin);
        RefPtr<Sprite> sprite = Sprite::createWithTexture(shown.get());
        sprite->setPosition(200, 150);
        sprite->setScale(2.5f, 3.5f);
        c.show(sprite.get());
        RefPtr<Sprite> upright = Sprite::createWithTexture(twin.get());
        upright->setPosition(200, 150);
        upright->setScale(c.twinScaleX, c.twinScaleY);
        SoftwareRenderer renderer(size, 400, 300, 2), twinRenderer(size, 400, 300, 2);
        // Each against the twin drawn the same way: directly, then from its own copy.
        const auto expectedDirect = drawFrames(twinRenderer, upright.get(), 1);
        const auto direct = drawFrames(renderer, sprite.get(), 1);
        EXPECT_EQ(renderer.scaledCopyCount(), 0u) << c.name;
        const auto expectedCopy = drawFrames(twinRenderer, upright.get(), 40);
        const auto copied = drawFrames(renderer, sprite.get(), 40);
        EXPECT_EQ(renderer.scaledCopyCount(), 1u) << c.name;
        for (const auto& [how, got, expected] : {std::tuple{"direct", &direct, &expectedDirect},
                                                 std::tuple{"copy", &copied, &expectedCopy}}) {
            const Difference d = compare(*expected, *got, 400);
            EXPECT_LE(d.beyond(2), 0)
                << c.name << " (" << how << "): " << d.pixels << " pixels differ, first at "
                << d.first << " by up to " << d.largest;
        }
    }
}

// The frames of an animation trimmed to different sizes, shown at one scale, each get their copy
// once the scale has held, though no one size is shown two frames in a row.
TEST(SoftwareRenderer, TrimmedFramesAtOneScaleGetTheirCopies) {
    SDL_Surface* s = surface(200, 80, 0);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            at(s, x, y) =
                0xff000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y * 3) << 8;
    RefPtr<Texture> atlas = SdlTexture::create(s);
    const Size original(100, 80);
    RefPtr<SpriteFrame> frames[] = {
        SpriteFrame::create(atlas.get(), Rect(0, 0, 100, 80), false, Vec2(), original),
        SpriteFrame::create(atlas.get(), Rect(110, 4, 84, 70), false, Vec2(3, -2), original)};
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frames[0].get());
    sprite->setPosition(200, 150);
    sprite->setScale(3.0f);
    SoftwareRenderer renderer(Size(400, 300), 400, 300, 2);
    for (int frame = 0; frame < 40; ++frame) {
        sprite->setSpriteFrame(frames[frame % 2].get());
        drawFrames(renderer, sprite.get(), 1);
    }
    EXPECT_EQ(renderer.scaledCopyCount(), 2u);
    // A scale that keeps changing still makes none.
    SoftwareRenderer growing(Size(400, 300), 400, 300, 2);
    for (int frame = 0; frame < 40; ++frame) {
        sprite->setSpriteFrame(frames[frame % 2].get());
        sprite->setScale(2.0f + frame * 0.02f);
        drawFrames(growing, sprite.get(), 1);
    }
    EXPECT_EQ(growing.scaledCopyCount(), 0u);
}

// A large tinted picture is drawn from a copy tinted once, pixel for pixel as the same picture
// drawn in small tiles (each tinted as it is laid over the frame); the copy is kept while the
// tint holds, and another tint is another copy.
TEST(SoftwareRenderer, ALargeTintedPictureIsDrawnFromACopyTintedOnce) {
    constexpr int kW = 300, kH = 140, kTileW = 100, kTileH = 70;
    SDL_Surface* s = surface(kW, kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Opaque on the left, fading to transparent on the right, premultiplied.
            const uint32_t a = x < 100 ? 255 : static_cast<uint32_t>(255 - (x - 100) * 255 / 200);
            const uint32_t r = (static_cast<uint32_t>(x) * 5 % 256) * a / 255;
            const uint32_t g = (static_cast<uint32_t>(y) * 7 % 256) * a / 255;
            at(s, x, y) = a << 24 | r << 16 | g << 8 | (x + y) % 3 * 40 * a / 255;
        }
    RefPtr<Texture> picture = SdlTexture::create(s);
    const Size size(400, 200);
    auto scene = [&](bool tiled, Color3B tint, uint8_t opacity) {
        RefPtr<Node> root = Node::create();
        root->addChild(LayerColor::create({60, 90, 120, 255}, 400, 200));
        auto add = [&](Sprite* sprite, float x, float y) {
            sprite->setPosition(x, y);
            sprite->setColor(tint);
            sprite->setOpacity(opacity);
            root->addChild(sprite);
        };
        if (!tiled) {
            add(Sprite::createWithTexture(picture.get()), 200, 100);
            return root;
        }
        // The picture's top left is at (50, 170), y up.
        for (int ty = 0; ty < kH / kTileH; ++ty)
            for (int tx = 0; tx < kW / kTileW; ++tx)
                add(Sprite::createWithSpriteFrame(SpriteFrame::create(
                        picture.get(), Rect(tx * kTileW, ty * kTileH, kTileW, kTileH))),
                    50 + tx * kTileW + kTileW / 2.0f, 170 - ty * kTileH - kTileH / 2.0f);
        return root;
    };
    struct Case {
        const char* name;
        Color3B tint;
        uint8_t opacity;
    };
    const Case cases[] = {
        {"tinted", {255, 128, 0}, 255},
        {"tinted and translucent", {40, 200, 255}, 150},
        {"white, translucent", {255, 255, 255}, 100},
    };
    for (const Case& c : cases) {
        SoftwareRenderer whole(size, 400, 200, 3), tiles(size, 400, 200, 3);
        RefPtr<Node> one = scene(false, c.tint, c.opacity);
        const auto drawn = drawFrames(whole, one.get(), 1);
        const size_t copies = whole.scaledCopyCount();
        const Difference d =
            compare(drawn, drawFrames(tiles, scene(true, c.tint, c.opacity).get(), 1), 400);
        EXPECT_EQ(d.pixels, 0) << c.name << ": " << d.pixels << " pixels differ, first at "
                               << d.first << " by up to " << d.largest;
        // The copy is kept for the frames the tint holds.
        drawFrames(whole, one.get(), 30);
        EXPECT_EQ(whole.scaledCopyCount(), copies) << c.name;
    }
    SoftwareRenderer renderer(size, 400, 200, 2);
    RefPtr<Node> flash = scene(false, {255, 0, 0}, 255);
    drawFrames(renderer, flash.get(), 5);
    EXPECT_EQ(renderer.scaledCopyCount(), 1u);
    static_cast<Sprite*>(flash->getChildren().back())->setColor({0, 0, 255});
    drawFrames(renderer, flash.get(), 5);
    EXPECT_EQ(renderer.scaledCopyCount(), 2u);
}

// A picture whose every pixel is one colour is drawn as a fill of that colour: the frame is the
// one a picture of that colour with a single other pixel (in its middle) gives, but for the few
// pixels that one pixel reaches, however the picture is shown.
TEST(SoftwareRenderer, APictureOfOneColourIsDrawnLikeThePictureItIs) {
    constexpr int kW = 64, kH = 48;
    struct Colour {
        const char* name;
        uint32_t pixel;  // premultiplied
    };
    const Colour colours[] = {{"opaque", 0xff306090u}, {"translucent", 0x80201008u}};
    const NamedPlacement shown[] = {
        {"upright", [](Node*, Sprite*) {}, true},
        {"at a fraction of a pixel", [](Node*, Sprite* s) { s->setPosition(0.3f, 0.6f); }, false},
        {"scaled 2.5 x 1.5", [](Node*, Sprite* s) { s->setScale(2.5f, 1.5f); }, false},
        {"scaled 0.6, mirrored",
         [](Node*, Sprite* s) {
             s->setScale(0.6f);
             s->setFlippedX(true);
         },
         false},
        {"tinted, half transparent",
         [](Node*, Sprite* s) {
             s->setColor({255, 100, 0});
             s->setOpacity(128);
         },
         true},
    };
    for (const Colour& colour : colours) {
        SDL_Surface* plain = surface(kW, kH, colour.pixel);
        SDL_Surface* dotted = surface(kW, kH, colour.pixel);
        at(dotted, kW / 2, kH / 2) = 0xff00ff00u;
        RefPtr<Texture> flat = SdlTexture::create(plain), almost = SdlTexture::create(dotted);
        for (const NamedPlacement& p : shown) {
            const Size size(120, 100);
            const auto filled =
                drawSoftware(sceneWith(Sprite::createWithTexture(flat.get()), p.place, size).get(),
                             size, 120, 100);
            const auto drawn = drawSoftware(
                sceneWith(Sprite::createWithTexture(almost.get()), p.place, size).get(), size, 120,
                100);
            const Difference d = compare(filled, drawn, 120);
            EXPECT_GT(d.pixels, 0) << colour.name << ", " << p.name << ": the other pixel is lost";
            EXPECT_LE(d.pixels, p.wholePixels ? 1 : 16)
                << colour.name << ", " << p.name << ": " << d.pixels << " pixels differ, first at "
                << d.first;
        }
    }
}

// Opaque pictures hide what lies under them: a sprite under one is not drawn at all, one partly
// under it is drawn where it shows, and pictures that let anything through hide nothing.
TEST(SoftwareRenderer, WhatOpaquePicturesHideIsNotDrawn) {
    constexpr int kW = 320, kH = 240;
    const Size size(kW, kH);
    // The hidden sprite: the detail picture with one transparent pixel, so it hides nothing.
    SDL_Surface* spriteSurface = surface(kPictureW, kPictureH, 0);
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x)
            at(spriteSurface, x, y) = detailPixel(x, y);
    at(spriteSurface, 0, 0) = 0;
    RefPtr<Texture> spritePicture = SdlTexture::create(spriteSurface);
    // Covers: opaque, opaque inside a transparent border, opaque but for one pixel.
    auto cover = [](int border, bool holed) {
        SDL_Surface* s = surface(160, 120, 0);
        for (int y = border; y < 120 - border; ++y)
            for (int x = border; x < 160 - border; ++x)
                at(s, x, y) = 0xff000000u | static_cast<uint32_t>(x) << 16 |
                              static_cast<uint32_t>(y) << 8 | 0x40;
        if (holed) at(s, 80, 60) = 0x80402010u;
        return RefPtr<Texture>(SdlTexture::create(s));
    };
    RefPtr<Texture> opaque = cover(0, false), bordered = cover(10, false), holed = cover(0, true);
    SDL_Surface* whole = surface(kW, kH, 0xff204060u);
    RefPtr<Texture> wholeFrame = SdlTexture::create(whole);

    enum class Seen { Hidden, Partly, Whole };
    struct Case {
        const char* name;
        std::function<Node*()> makeCover;  // centred at (160, 120) unless it moves itself
        Vec2 spriteAt;
        float spriteTurn;
        Seen seen;
        bool showsThrough = false;  // seen through the cover
    };
    auto picture = [](Texture* t, std::function<void(Sprite*)> adjust = nullptr) {
        return [t, adjust]() -> Node* {
            Sprite* s = Sprite::createWithTexture(t);
            s->setPosition(160, 120);
            if (adjust) adjust(s);
            return s;
        };
    };
    // At (150, 110) a sprite lies under the cover's middle; the holed cover's translucent pixel
    // is at (160, 120).
    const Case cases[] = {
        {"under an opaque picture", picture(opaque.get()), {150, 110}, 0, Seen::Hidden},
        {"under the opaque inside of a bordered picture",
         picture(bordered.get()),
         {150, 110},
         0,
         Seen::Hidden},
        {"under an opaque solid quad",
         [] {
             LayerColor* l = LayerColor::create({200, 30, 90, 255}, 160, 120);
             l->setPosition(80, 60);
             return static_cast<Node*>(l);
         },
         {150, 110},
         0,
         Seen::Hidden},
        {"under an opaque picture over the whole frame",
         [&] {
             Sprite* s = Sprite::createWithTexture(wholeFrame.get());
             s->setPosition(kW / 2.0f, kH / 2.0f);
             return static_cast<Node*>(s);
         },
         {30, 20},
         0,
         Seen::Hidden},
        {"under an opaque picture turned 90",
         picture(opaque.get(), [](Sprite* s) { s->setRotation(90); }),
         {150, 110},
         0,
         Seen::Hidden},
        {"under an opaque picture scaled 1.5",
         picture(opaque.get(), [](Sprite* s) { s->setScale(1.5f); }),
         {150, 110},
         0,
         Seen::Hidden},
        {"across the edge of an opaque picture", picture(opaque.get()), {80, 120}, 0, Seen::Partly},
        {"turned 30 across the edge of an opaque picture",
         picture(opaque.get()),
         {80, 120},
         30,
         Seen::Partly},
        {"across the transparent border of a picture",
         picture(bordered.get()),
         {85, 120},
         0,
         Seen::Partly},
        {"under a picture with one translucent pixel",
         picture(holed.get()),
         {160, 120},
         0,
         Seen::Partly,
         true},
        {"under a half transparent picture",
         picture(opaque.get(), [](Sprite* s) { s->setOpacity(128); }),
         {150, 110},
         0,
         Seen::Whole,
         true},
        // Tinted, an opaque picture is still opaque: drawn from its tinted copy, it hides.
        {"under a tinted picture",
         picture(opaque.get(),
                 [](Sprite* s) {
                     s->setColor({255, 128, 0});
                 }),
         {150, 110},
         0,
         Seen::Hidden},
        {"under a tinted half transparent picture",
         picture(opaque.get(),
                 [](Sprite* s) {
                     s->setColor({255, 128, 0});
                     s->setOpacity(128);
                 }),
         {150, 110},
         0,
         Seen::Whole,
         true},
        {"under an opaque picture turned 30",
         picture(opaque.get(), [](Sprite* s) { s->setRotation(30); }),
         {150, 110},
         0,
         Seen::Whole},
    };

    // A frame of a background over the left of the frame (the clear colour shows on the right),
    // then the sprite, then the cover; drawn after a frame of other pixels, so that anything
    // left undrawn shows. Either may be left out.
    struct Drawn {
        std::vector<uint32_t> pixels;
        uint64_t drawn = 0;
    };
    auto draw = [&](const Case& c, bool withSprite, bool withCover) {
        RefPtr<Node> root = Node::create();
        root->addChild(LayerColor::create({60, 60, 60, 255}, 200, kH));
        if (withSprite) {
            Sprite* sprite = Sprite::createWithTexture(spritePicture.get());
            sprite->setPosition(c.spriteAt.x, c.spriteAt.y);
            sprite->setRotation(c.spriteTurn);
            root->addChild(sprite);
        }
        if (withCover) root->addChild(c.makeCover());
        SoftwareRenderer renderer(size, kW, kH, 3);
        RefPtr<Node> junk = LayerColor::create({255, 0, 255, 255}, kW, kH);
        renderer.beginFrame({0, 255, 0, 255});
        junk->visit(renderer, Affine::identity(), 255);
        renderer.endFrame();
        renderer.beginFrame({0, 0, 0, 255});
        root->visit(renderer, Affine::identity(), 255);
        renderer.endFrame();
        return Drawn{{renderer.pixels(), renderer.pixels() + kW * kH},
                     renderer.lastDrawStats().pixels};
    };
    for (const Case& c : cases) {
        const Drawn all = draw(c, true, true), noSprite = draw(c, false, true),
                    noCover = draw(c, true, false), background = draw(c, false, false);
        const uint64_t spriteBox = noCover.drawn - background.drawn;
        ASSERT_GT(spriteBox, 0u) << c.name;
        switch (c.seen) {
            case Seen::Hidden:
                EXPECT_EQ(all.drawn, noSprite.drawn) << c.name << ": the sprite was drawn";
                break;
            case Seen::Partly:
                EXPECT_GT(all.drawn, noSprite.drawn) << c.name << ": the sprite was not drawn";
                EXPECT_LT(all.drawn, noSprite.drawn + spriteBox) << c.name << ": drawn whole";
                break;
            case Seen::Whole:
                EXPECT_EQ(all.drawn, noSprite.drawn + spriteBox) << c.name << ": partly drawn";
                break;
        }
        // Where the cover is, the frame is the cover's frame (except where it lets the sprite
        // through); elsewhere the sprite's.
        int wrong = 0, shows = 0;
        for (size_t i = 0; i < all.pixels.size(); ++i) {
            const bool coverThere = noSprite.pixels[i] != background.pixels[i];
            if (!coverThere && all.pixels[i] != noCover.pixels[i]) ++wrong;
            if (coverThere && all.pixels[i] != noSprite.pixels[i]) ++shows;
        }
        EXPECT_EQ(wrong, 0) << c.name << ": pixels beside the cover differ from the sprite's frame";
        if (c.showsThrough) {
            EXPECT_GT(shows, 0) << c.name << ": the sprite does not show through";
        } else {
            EXPECT_EQ(shows, 0) << c.name << ": the cover's pixels differ from its own frame";
        }
    }
}

TEST(SoftwareRenderer, APictureMirroredOrTurnedAtItsOwnSizeIsCopiedOnce) {
    Pictures pictures;
    const Size size(120, 100);
    SoftwareRenderer renderer(size, 120, 100, 2);
    auto drawWith = [&](const Placement& place) {
        drawFrames(renderer,
                   sceneWith(Sprite::createWithTexture(pictures.loose.get()), place, size).get(),
                   1);
    };
    drawWith([](Node*, Sprite*) {});
    EXPECT_EQ(renderer.scaledCopyCount(), 0u) << "upright";
    drawWith([](Node*, Sprite* s) { s->setRotation(90); });
    EXPECT_EQ(renderer.scaledCopyCount(), 1u) << "turned 90";
    // The same copy wherever it is shown, at whole pixels or between them.
    for (float x : {3.0f, 7.5f, 11.25f})
        drawWith([x](Node*, Sprite* s) {
            s->setRotation(90);
            s->setPosition(x, 0);
        });
    EXPECT_EQ(renderer.scaledCopyCount(), 1u) << "turned 90, moving";
    drawWith([](Node*, Sprite* s) { s->setFlippedX(true); });
    EXPECT_EQ(renderer.scaledCopyCount(), 2u) << "mirrored";
}

TEST(SoftwareRenderer, APictureTurnedAndHeldStillIsDrawnFromACopyExactly) {
    Pictures pictures;
    const Size size(200, 160);
    RefPtr<Node> root = Node::create();
    root->addChild(LayerColor::create({60, 60, 60, 255}, size.width, size.height));
    Sprite* sprite = Sprite::createWithTexture(pictures.loose.get());
    sprite->setPosition(100.3f, 80.6f);
    sprite->setScale(4.0f);
    sprite->setRotation(30);
    root->addChild(sprite);
    SoftwareRenderer renderer(size, 200, 160, 2);
    auto draw = [&](int count) { return drawFrames(renderer, root.get(), count); };
    const auto direct = draw(1);
    EXPECT_EQ(renderer.scaledCopyCount(), 0u);
    const auto copied = draw(40);
    EXPECT_EQ(renderer.scaledCopyCount(), 1u);
    const Difference d = compare(direct, copied, 200);
    EXPECT_EQ(d.pixels, 0) << d.pixels << " pixels differ, first at " << d.first << " by up to "
                           << d.largest;
    // Still turning: drawn directly, no copy for each angle.
    for (int frame = 0; frame < 40; ++frame) {
        sprite->setRotation(31.0f + frame);
        draw(1);
    }
    EXPECT_EQ(renderer.scaledCopyCount(), 1u);
}

// OpenGL through SDL's off-screen video driver (EGL, no display needed); skipped where the
// machine has no OpenGL at all.
class GpuFrame {
  public:
    static std::unique_ptr<GpuFrame> open(Size size) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Mesa's software OpenGL draws on the calling thread: its own threads would be noise for
        // the thread checker and the test machine.
        setenv("LP_NUM_THREADS", "0", 1);
        SdlView::Options options;
        options.size = size;
        options.renderer = RendererChoice::OpenGL;
        options.hidden = true;
        SdlView* view = SdlView::create("compare", options);
        if (!view || !view->isAccelerated()) return nullptr;
        auto frame = std::unique_ptr<GpuFrame>(new GpuFrame());
        frame->view_ = view;
        return frame;
    }

    // The frame of `root` drawn in `logical` points letterboxed into the window's pixels.
    std::vector<uint32_t> draw(Node* root, Size logical) {
        SDL_Renderer* sdl = view_->sdlRenderer();
        SDL_RenderSetLogicalSize(sdl, static_cast<int>(logical.width),
                                 static_cast<int>(logical.height));
        SdlRenderer renderer(sdl, logical, false);
        renderer.beginFrame({0, 0, 0, 255});
        root->visit(renderer, Affine::identity(), 255);
        renderer.endFrame();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        SDL_RenderSetLogicalSize(sdl, 0, 0);
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
        SDL_RenderPresent(sdl);
        return pixels;
    }

  private:
    RefPtr<SdlView> view_;
};

TEST(SoftwareRenderer, ScenesComeOutLikeTheGpuFrame) {
    Pictures pictures;
    const Size size(120, 100);
    auto gpu = GpuFrame::open(size);
    if (!gpu) GTEST_SKIP() << "no OpenGL here";

    struct Scene {
        std::string name;
        std::function<Sprite*()> make;
        Placement place;
        bool exact;
    };
    std::vector<Scene> scenes;
    for (const NamedPlacement& p : placements()) {
        scenes.push_back({std::string(p.name),
                          [&] { return Sprite::createWithTexture(pictures.loose.get()); }, p.place,
                          p.wholePixels});
        if (p.wholePixels)
            scenes.push_back({std::string(p.name) + ", turned atlas frame",
                              [&] { return Sprite::createWithSpriteFrame(pictures.turned.get()); },
                              p.place, true});
    }
    scenes.push_back({"tinted and half transparent",
                      [&] { return Sprite::createWithTexture(pictures.loose.get()); },
                      [](Node*, Sprite* s) {
                          s->setColor({255, 128, 0});
                          s->setOpacity(128);
                      },
                      false});
    scenes.push_back({"tinted, turned 30",
                      [&] { return Sprite::createWithTexture(pictures.loose.get()); },
                      [](Node*, Sprite* s) {
                          s->setColor({0, 200, 255});
                          s->setRotation(30);
                      },
                      false});
    scenes.push_back({"trimmed turned frame, mirrored",
                      [&] { return Sprite::createWithSpriteFrame(pictures.trimmedTurned.get()); },
                      [](Node*, Sprite* s) { s->setFlippedX(true); }, true});

    for (const Scene& s : scenes) {
        RefPtr<Node> root = sceneWith(s.make(), s.place, size);
        const auto software = drawSoftware(root.get(), size, 120, 100);
        const auto opengl = gpu->draw(root.get(), size);
        const Difference d = compare(software, opengl, 120);
        if (s.exact) {
            EXPECT_EQ(d.pixels, 0) << s.name << ": " << d.pixels << " pixels differ, first at "
                                   << d.first << " by up to " << d.largest;
        } else {
            EXPECT_LE(d.largest, 8)
                << s.name << ": " << d.pixels << " pixels differ, first at " << d.first;
        }
    }
}

TEST(SoftwareRenderer, SolidQuadsAndLetterboxingComeOutLikeTheGpuFrame) {
    const Size window(150, 150);
    auto gpu = GpuFrame::open(window);
    if (!gpu) GTEST_SKIP() << "no OpenGL here";
    struct Case {
        const char* name;
        Size logical;  // drawn in these points, scaled into the window's 150 x 150 pixels
        float rotation;
        uint8_t opacity;
        int tolerance;
    };
    const Case cases[] = {
        {"upright", {150, 150}, 0, 255, 0},
        {"half transparent", {150, 150}, 0, 128, 1},
        {"turned 30", {150, 150}, 30, 200, 1},
        {"letterboxed 100 x 100 into 150 x 150", {100, 100}, 0, 255, 0},
    };
    for (const Case& c : cases) {
        RefPtr<Node> root = Node::create();
        root->addChild(LayerColor::create({10, 80, 160, 255}, c.logical.width, c.logical.height));
        LayerColor* box = LayerColor::create({250, 200, 20, c.opacity}, 40, 30);
        box->setPosition(30, 20);
        box->setRotation(c.rotation);
        root->addChild(box);
        const auto software = drawSoftware(root.get(), c.logical, 150, 150);
        const auto opengl = gpu->draw(root.get(), c.logical);
        const Difference d = compare(software, opengl, 150);
        // Edges of a turned quad: a pixel whose centre lies on the edge may go either way.
        EXPECT_LE(d.beyond(c.tolerance), c.rotation == 0 ? 0 : 4)
            << c.name << ": " << d.pixels << " pixels differ, first at " << d.first << " by up to "
            << d.largest;
    }
}

}  // namespace

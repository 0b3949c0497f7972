// Drawing through the SDL renderer: batching of consecutive quads per texture, transforms,
// flips, opacity and tint as they land in a software-rendered frame, and PNG screenshots.
#include <gtest/gtest.h>

#include "engine/render/SdlTexture.h"
#include "engine/sprites/Sprite.h"
#include "tests/engine/render/MediaTestKit.h"

namespace {

using namespace engine;
using namespace media_test;

// Gives a 4 x 4 texture of one colour. The size does not affect the tests, since quadAt stretches
// the whole texture over its quad. Callers keep the result in a RefPtr and lend the raw pointer to
// each draw.
SdlTexture* solidTexture(Color4B c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return SdlTexture::create(s);
}

void quadAt(Renderer& r, Texture* t, float x, float y, float size = 10) {
    Vertex v[4];
    const Vec2 p[4] = {{x, y}, {x + size, y}, {x, y + size}, {x + size, y + size}};
    // The corners go bottom left, bottom right, top left, top right. v is 1 at the bottom and 0 at
    // the top because picture rows count downwards while y points up; without that swap pictures
    // would land upside down.
    const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        v[i].position = p[i];
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    r.drawQuad(t, v);
}

TEST(SdlRenderer, OneDrawCallPerRunOfOneTexture) {
    auto screen = OffscreenRenderer::create({64, 64});
    ASSERT_TRUE(screen);
    // Both references outlive the loop, so the frames reuse the same two textures and a run breaks
    // only where the sequence changes letter.
    RefPtr<Texture> a = solidTexture(kRed), b = solidTexture(kGreen);
    struct Case {
        const char* sequence;  // a, b, or n for a solid quad
        int drawCalls;
    };
    // Quads are joined only with their direct neighbours, never reordered: "aabaa" splits into aa,
    // b, aa and costs 3 calls for 5 quads, though it uses two textures. Solid quads form runs of
    // their own, so "anna" is also 3.
    const Case cases[] = {{"", 0},     {"a", 1},     {"aaaa", 1}, {"aabb", 2},
                          {"abab", 4}, {"aabaa", 3}, {"nn", 1},   {"anna", 3}};
    for (const Case& c : cases) {
        screen->beginFrame(kBlack);
        int quads = 0;
        for (const char* p = c.sequence; *p; ++p, ++quads)
            quadAt(*screen, *p == 'a' ? a.get() : *p == 'b' ? b.get() : nullptr, 0, 0);
        screen->endFrame();
        // Read after endFrame, so that the last run, which no texture change closes, is counted
        // too.
        EXPECT_EQ(screen->lastFrameStats().drawCalls, c.drawCalls) << c.sequence;
        EXPECT_EQ(screen->lastFrameStats().quads, quads) << c.sequence;
    }
}

TEST(SdlRenderer, QuadsLandWherePointsSayWithYUp) {
    auto screen = OffscreenRenderer::create({64, 64});
    RefPtr<Texture> red = solidTexture(kRed);
    screen->beginFrame(kBlack);
    quadAt(*screen, red.get(), 0, 0);  // bottom left corner of the frame
    screen->endFrame();
    EXPECT_TRUE(near(screen->pixelAt(5, 5), kRed)) << str(screen->pixelAt(5, 5));
    // 58 is the mirror of 5 in a 64 pixel frame (63 - 5), so a frame drawn with y pointing down
    // would show red here.
    EXPECT_TRUE(near(screen->pixelAt(5, 58), kBlack)) << str(screen->pixelAt(5, 58));
}

TEST(SdlRenderer, TextureSurvivesTheRendererItWasFirstDrawnWith) {
    RefPtr<Texture> red = solidTexture(kRed);
    for (int round = 0; round < 2; ++round) {
        // Each round's renderer dies at the end of the round while the texture lives on, so round
        // 1 draws a texture last used with a renderer that is gone.
        auto screen = OffscreenRenderer::create({32, 32});
        screen->beginFrame(kBlack);
        quadAt(*screen, red.get(), 0, 0);
        screen->endFrame();
        EXPECT_TRUE(near(screen->pixelAt(5, 5), kRed)) << "round " << round;
    }
}

// A 40 x 40 quadrant picture centred at (100, 100) of a 200 x 200 frame, under various
// placements; each case names the colour expected at a few points of the frame.
TEST(SpriteDrawing, TransformsFlipsAndAnchorsPlaceThePicture) {
    struct Probe {
        int x, y;
        Color4B expected;
    };
    struct Case {
        const char* name;
        std::function<void(Node* parent, Sprite* sprite)> place;
        std::vector<Probe> probes;
    };
    // Unchanged, the picture covers 80 to 120 on both axes with red, green above blue, yellow, so
    // (125, 100) is just outside. Scaled 2 x 0.5 it covers 60 to 140 by 90 to 110, which leaves
    // (100, 115) black.
    const std::vector<Case> cases = {
        {"plain",
         [](Node*, Sprite*) {},
         {{90, 110, kRed},
          {110, 110, kGreen},
          {90, 90, kBlue},
          {110, 90, kYellow},
          {125, 100, kBlack}}},
        {"flip x",
         [](Node*, Sprite* s) { s->setFlippedX(true); },
         {{90, 110, kGreen}, {110, 110, kRed}, {90, 90, kYellow}}},
        {"flip y",
         [](Node*, Sprite* s) { s->setFlippedY(true); },
         {{90, 110, kBlue}, {110, 90, kGreen}}},
        {"rotate 90 clockwise",
         [](Node*, Sprite* s) { s->setRotation(90); },
         {{110, 110, kRed}, {110, 90, kGreen}, {90, 110, kBlue}}},
        {"scale 2 x 0.5",
         [](Node*, Sprite* s) { s->setScale(2, 0.5f); },
         {{70, 105, kRed}, {130, 95, kYellow}, {100, 115, kBlack}}},
        {"anchor bottom left",
         [](Node*, Sprite* s) {
             // The picture's bottom left corner now sits on (100, 100), so it covers 100 to 140 on
             // both axes and (90, 90) is left empty.
             s->setAnchorPoint({0, 0});
         },
         {{110, 130, kRed}, {130, 110, kYellow}, {90, 90, kBlack}}},
        {"nested turns add up",
         [](Node* p, Sprite* s) {
             // The two quarter turns make a half turn: red goes from top left to bottom right.
             p->setRotation(90);
             s->setRotation(90);
         },
         {{110, 90, kRed}, {90, 110, kYellow}}},
        {"rotated flipped parent scale",
         [](Node* p, Sprite* s) {
             // The order matters. The sprite's own turn takes red from top left to top right, then
             // the parent's mirror brings it back to top left. Mirroring first would leave red at
             // the bottom right.
             p->setScale(-1, 1);
             s->setRotation(90);
         },
         {{90, 110, kRed}, {110, 110, kBlue}}},
    };
    for (const Case& c : cases) {
        MediaScene world;
        // The picture must exist before Sprite::create asks for it by its bare name.
        ASSERT_TRUE(writePng(world.file("q.png"), 40, 40,
                             [](int x, int y) { return quadrants(x, y, 40, 40); }));
        Node* parent = Node::create();
        parent->setPosition(100, 100);
        world.scene->addChild(parent);
        Sprite* sprite = Sprite::create("q.png");
        parent->addChild(sprite);
        c.place(parent, sprite);
        world.frame();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(world.at(p.x, p.y), p.expected))
                << c.name << " at (" << p.x << "," << p.y << "): " << str(world.at(p.x, p.y));
    }
}

TEST(SpriteDrawing, OpacityAndTintModulateThePicture) {
    struct Case {
        Color3B tint;
        uint8_t opacity;
        bool cascadeFromParent;
        Color4B expected;  // over black
    };
    const Case cases[] = {
        {{255, 255, 255}, 255, false, kWhite},
        {{255, 0, 0}, 255, false, kRed},
        {{255, 255, 255}, 128, false, {128, 128, 128, 255}},
        {{0, 255, 0}, 64, false, {0, 64, 0, 255}},
        {{255, 255, 255}, 128, true, {128, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        MediaScene world;
        ASSERT_TRUE(writePng(world.file("w.png"), 20, 20, [](int, int) { return kWhite; }));
        Node* parent = Node::create();
        world.scene->addChild(parent);
        Sprite* sprite = Sprite::create("w.png");
        sprite->setPosition(50, 50);
        sprite->setColor(c.tint);
        if (c.cascadeFromParent) {
            // Without this flag the parent's opacity would not reach the sprite. The sprite's own
            // opacity is left alone, so the expected grey of 128 can come only from the parent.
            parent->setCascadeOpacityEnabled(true);
            parent->setOpacity(c.opacity);
        } else {
            sprite->setOpacity(c.opacity);
        }
        // The sprite joins after the parent's opacity is set, so passing opacity on only to
        // children already present would fail the cascade case.
        parent->addChild(sprite);
        world.frame();
        EXPECT_TRUE(near(world.at(50, 50), c.expected, 4))
            << str(world.at(50, 50)) << " expected " << str(c.expected);
    }
}

TEST(Screenshot, SavedPngHoldsTheFrame) {
    // Unequal sides make a swapped width and height show in the size checks.
    MediaScene world({64, 48});
    ASSERT_TRUE(writePng(world.file("q.png"), 40, 40,
                         [](int x, int y) { return quadrants(x, y, 40, 40); }));
    Sprite* sprite = Sprite::create("q.png");
    sprite->setPosition(32, 24);
    world.scene->addChild(sprite);
    world.frame();
    const std::string shot = world.file("shot.png");
    ASSERT_TRUE(world.screen->saveScreenshot(shot));
    SDL_Surface* back = SdlTexture::decodeFile(shot);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 64);
    EXPECT_EQ(back->h, 48);
    // (22, 34) in y-up points is row 48 - 1 - 34 = 13 of the picture, in the red quadrant.
    const uint32_t pixel = static_cast<uint32_t*>(back->pixels)[13 * back->pitch / 4 + 22];
    Color4B c;
    SDL_GetRGBA(pixel, back->format, &c.r, &c.g, &c.b, &c.a);
    EXPECT_TRUE(near(c, kRed)) << str(c);
    SDL_FreeSurface(back);
    // A missing directory has to be reported as false; the call must not create it.
    EXPECT_FALSE(world.screen->saveScreenshot(world.file("no/such/dir/shot.png")));
}

}  // namespace

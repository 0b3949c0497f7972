// The desktop window on SDL's window-less video driver: sizes and title, mouse and touch
// events becoming one engine touch each, keys, background and foreground, letterboxing.
#include "engine/platform/SdlView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "engine/input/Events.h"
#include "engine/render/SdlTexture.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/sprites/Sprite.h"
#include "tests/engine/render/MediaTestKit.h"

namespace {

using namespace engine;
using namespace media_test;

// One touch as the listener saw it. Tests compare whole lists of these, so an extra, missing or
// reordered touch fails as surely as a wrong place.
struct Seen {
    std::string what;  // "began", "moved", "ended"
    int id;
    Vec2 at;
    bool operator==(const Seen&) const = default;
};

// GoogleTest prints a failed comparison through this, for example as began#0(10,230). It has to
// stay in the namespace of Seen to be found.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.what << "#" << s.id << "(" << s.at.x << "," << s.at.y << ")";
}

// Gives each test its own window and a scene whose layer records touches in seen and key presses
// in pressed. Tests push SDL events into the queue, let pollEvents deliver them, then read those
// two lists.
class SdlViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No display needed: SDL's dummy driver has windows and a software renderer.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SdlView::Options options;
        options.size = {320, 240};
        // The software renderer is asked for outright because the pixel helpers below cast the
        // view's renderer to SoftwareRenderer and read its memory.
        options.renderer = RendererChoice::Software;
        options.hidden = true;
        view = SdlView::create("My Game", options);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use view
        // without checking it again.
        ASSERT_NE(view, nullptr);
        Node* layer = Node::create();
        auto* touches = TouchAllAtOnceListener::create();
        // Makes a callback that files touches under one word. The inner lambda keeps the bare
        // pointer what, so pass string literals, which live as long as the program. It adds one
        // entry per touch in the list, so a doubled touch would show up.
        auto record = [this](const char* what) {
            return [this, what](const std::vector<Touch*>& ts) {
                for (Touch* t : ts)
                    seen.push_back({what, t->getId(), t->getLocation()});
            };
        };
        touches->onTouchesBegan = record("began");
        touches->onTouchesMoved = record("moved");
        touches->onTouchesEnded = record("ended");
        layer->addEventListener(touches);
        auto* keys = KeyboardListener::create();
        keys->onKeyPressed = [this](KeyCode k) { pressed.push_back(k); };
        layer->addEventListener(keys);
        world.scene->addChild(layer);
    }

    // The event comes by value, so it can be stamped with this window's id at the moment of
    // sending; tables of events can then be built without knowing the window. SDL copies it into
    // its queue, and the view sees it at the next pollEvents. A failed ASSERT here leaves push,
    // not the calling test.
    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
            e.button.windowID = SDL_GetWindowID(view->window());
        if (e.type == SDL_MOUSEMOTION) e.motion.windowID = SDL_GetWindowID(view->window());
        if (e.type == SDL_WINDOWEVENT) e.window.windowID = SDL_GetWindowID(view->window());
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Coordinates count from the window's top left with y down, as SDL gives them. Passing
    // SDL_TOUCH_MOUSEID as which marks an event that SDL made up from a finger.
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
            // Motion says that the left button is held even when no press came before it, so the
            // case of motion without a button proves that a touch starts from a press and not from
            // this state.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // Finger places are fractions of the window, not pixels: (0.5, 0.25) in 320x240 is pixel (160,
    // 60). The finger id is fixed, so that a down and an up belong to the same finger.
    static SDL_Event finger(Uint32 type, float x, float y, SDL_TouchID device = 5) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    MediaScene world;
    SdlView* view = nullptr;
    // Grows until a test clears it; a test that polls several times and compares whole lists has
    // to empty it in between.
    std::vector<Seen> seen;
    std::vector<KeyCode> pressed;
};

TEST_F(SdlViewTest, HasTheTitleAndTheLaunchSize) {
    EXPECT_EQ(view->getTitle(), "My Game");
    EXPECT_STREQ(SDL_GetWindowTitle(view->window()), "My Game");
    EXPECT_EQ(view->getFrameSize(), Size(320, 240));
    // At least, not exactly: on a dense display a window has more pixels than points.
    EXPECT_GE(view->getFrameSizeInPixels().width, 320);
    EXPECT_FALSE(view->isAccelerated());
    view->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(view->getAnimationInterval(), 1.0 / 30);
    // The director draws a frame through it.
    world.driver.director().setView(view);
    world.frame();
    EXPECT_GE(view->getRenderer()->lastFrameStats().drawCalls, 0);
}

TEST_F(SdlViewTest, MouseAndFingersGiveOneTouchEachWithYUp) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<Seen> expected;
    };
    // Expected places have y up from the bottom of the 240-high frame: mouse y 10 becomes 240 - 10
    // = 230, and finger y 0.25 becomes 240 - 60 = 180. The mouse is touch 0, while the finger
    // comes out as touch 1 whatever its SDL id. Events that SDL derives from the other device must
    // give nothing, or a tap would count twice.
    const std::vector<Case> cases = {
        {"mouse click and drag",
         {mouse(SDL_MOUSEBUTTONDOWN, 10, 10), mouse(SDL_MOUSEMOTION, 20, 10),
          mouse(SDL_MOUSEBUTTONUP, 20, 10)},
         {{"began", 0, {10, 230}}, {"moved", 0, {20, 230}}, {"ended", 0, {20, 230}}}},
        {"mouse made up from a touch",
         {mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID),
          mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID)},
         {}},
        {"finger tap with the mouse SDL makes of it",
         {finger(SDL_FINGERDOWN, 0.5f, 0.25f),
          mouse(SDL_MOUSEBUTTONDOWN, 160, 60, SDL_TOUCH_MOUSEID), finger(SDL_FINGERUP, 0.5f, 0.25f),
          mouse(SDL_MOUSEBUTTONUP, 160, 60, SDL_TOUCH_MOUSEID)},
         {{"began", 1, {160, 180}}, {"ended", 1, {160, 180}}}},
        {"touch made up from the mouse",
         {finger(SDL_FINGERDOWN, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
          finger(SDL_FINGERUP, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)},
         {}},
        {"motion without a button", {mouse(SDL_MOUSEMOTION, 30, 30)}, {}},
    };
    // All cases share one view, so each press in a case needs its release there too; a touch left
    // down would carry over into the next case.
    for (const Case& c : cases) {
        seen.clear();
        for (const SDL_Event& e : c.events)
            push(e);
        // True means that no quit has been asked for.
        EXPECT_TRUE(view->pollEvents());
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST_F(SdlViewTest, LetterboxKeepsThePlacementOfTheLaunchSize) {
    view->setWindowSize(640, 240);  // bars of 160 at each side
    view->pollEvents();
    EXPECT_EQ(view->getFrameSize(), Size(320, 240));
    // The scale stays 1, since the height still fits exactly, and the left bar is (640 - 320) / 2
    // = 160 wide. Window x 170 is therefore frame x 170 - 160 = 10.
    push(mouse(SDL_MOUSEBUTTONDOWN, 170, 10));
    push(mouse(SDL_MOUSEBUTTONUP, 170, 10));
    view->pollEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Seen{"began", 0, {10, 230}}));
}

TEST_F(SdlViewTest, FocusLossAndMinimiseReportBackgroundOnce) {
    int background = 0, foreground = 0;
    view->setBackgroundCallback([&] { ++background; });
    view->setForegroundCallback([&] { ++foreground; });
    push(window(SDL_WINDOWEVENT_FOCUS_LOST));
    // Minimising a window can bring both events. The second finds the view already in the
    // background and must not call back again; the pair below checks the same for the way back.
    push(window(SDL_WINDOWEVENT_MINIMIZED));
    view->pollEvents();
    EXPECT_TRUE(view->isInBackground());
    EXPECT_EQ(background, 1);
    EXPECT_EQ(foreground, 0);
    push(window(SDL_WINDOWEVENT_RESTORED));
    push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    view->pollEvents();
    EXPECT_FALSE(view->isInBackground());
    EXPECT_EQ(background, 1);
    EXPECT_EQ(foreground, 1);
}

TEST_F(SdlViewTest, KeysReachTheDispatcherWithoutRepeats) {
    // Builds a key press; a nonzero repeat marks one that the keyboard makes while a key is held.
    auto key = [](SDL_Keycode sym, Uint8 repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        e.key.state = SDL_PRESSED;
        return e;
    };
    int hooked = 0;
    view->setEventHook([&](const SDL_Event& e) { hooked += e.type == SDL_KEYDOWN; });
    push(key(SDLK_SPACE, 0));
    // The held key's repeat is the one press of the four that must not arrive. SDL names the
    // letter key by its small letter, the engine by its capital, hence 'P' below.
    push(key(SDLK_SPACE, 1));
    push(key(SDLK_p, 0));
    push(key(SDLK_ESCAPE, 0));
    view->pollEvents();
    EXPECT_EQ(pressed,
              (std::vector<KeyCode>{KeyCode::Space, static_cast<KeyCode>('P'), KeyCode::Escape}));
}

// The window's surface against the software frame, alpha byte aside.
bool windowShowsTheFrame(SdlView* view) {
    auto* frame = dynamic_cast<SoftwareRenderer*>(view->getRenderer());
    SDL_Surface* surface = SDL_GetWindowSurface(view->window());
    // Sizes are compared before any pixel is read, so the loops stay inside both pictures. A
    // letterboxed window, wider than the frame, gives false here.
    if (!frame || !surface || surface->w != frame->width() || surface->h != frame->height())
        return false;
    for (int y = 0; y < frame->height(); ++y) {
        // Rows of the surface are found by pitch, in bytes, as SDL may pad them; the frame's rows
        // follow each other without gaps.
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < frame->width(); ++x)
            if ((row[x] & 0xFFFFFFu) != (frame->pixels()[y * frame->width() + x] & 0xFFFFFFu))
                return false;
    }
    return true;
}

// Adds up the areas of the rectangles, 0 for an empty list. Pixels that two rectangles share count
// twice.
long shownPixels(const std::vector<PixelRect>& rects) {
    long n = 0;
    for (const PixelRect& r : rects)
        n += static_cast<long>(r.w) * r.h;
    return n;
}

TEST_F(SdlViewTest, SoftwareFramesGoStraightIntoTheWindowShowingOnlyWhatChanged) {
    world.driver.director().setView(view);
    world.scene->addChild(LayerColor::create({40, 80, 120, 255}));
    LayerColor* box = LayerColor::create(kRed, 20, 10);
    box->setPosition({100, 100});
    world.scene->addChild(box);

    world.frame();
    ASSERT_TRUE(view->showsFramesDirectly());
    EXPECT_TRUE(windowShowsTheFrame(view));
    EXPECT_EQ(view->shownDamage(), (std::vector<PixelRect>{{0, 0, 320, 240}})) << "the first frame";

    world.frame();
    EXPECT_TRUE(view->shownDamage().empty()) << "nothing moved: nothing is shown again";
    // Nothing was shown this time, so this checks that the window kept the earlier picture.
    EXPECT_TRUE(windowShowsTheFrame(view));

    // The box moves 30 points right: its old and new places (two 20x10 areas in one strip)
    // are shown again, not the window.
    box->setPosition({130, 100});
    world.frame();
    EXPECT_TRUE(windowShowsTheFrame(view));
    // The box covered columns 100 to 119 and now covers 130 to 149 in the same ten rows. Two
    // separate areas make 400 pixels; one strip from 100 to 149 makes 500, which the next line
    // allows as the most.
    EXPECT_GE(shownPixels(view->shownDamage()), 2 * 20 * 10);
    EXPECT_LE(shownPixels(view->shownDamage()), 50 * 10);

    // Uncovered: the whole window is shown again, and the next frame is copied whole.
    push(window(SDL_WINDOWEVENT_EXPOSED));
    view->pollEvents();
    world.frame();
    EXPECT_EQ(shownPixels(view->shownDamage()), 320 * 240);

    // A resized window letterboxes the frame through SDL's renderer; back at the launch size the
    // first frame is copied whole over what the letterboxing left.
    view->setWindowSize(640, 240);
    view->pollEvents();
    world.frame();
    EXPECT_FALSE(view->showsFramesDirectly());
    // The damage list tells of frames copied directly, so it stays empty while SDL's renderer
    // shows them.
    EXPECT_TRUE(view->shownDamage().empty());
    view->setWindowSize(320, 240);
    view->pollEvents();
    world.frame();
    ASSERT_TRUE(view->showsFramesDirectly());
    EXPECT_EQ(shownPixels(view->shownDamage()), 320 * 240);
    EXPECT_TRUE(windowShowsTheFrame(view));
}

// The window's pixel (x, y), counted from the top left, as 0xRRGGBB.
uint32_t windowPixel(SdlView* view, int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(view->window());
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    uint32_t raw = 0;
    // Copies as many bytes as a pixel of this surface has, and SDL_GetRGB then reads them by the
    // surface's own format, so the result does not depend on its layout.
    std::memcpy(&raw, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, surface->format, &r, &g, &b);
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

TEST_F(SdlViewTest, ALetterboxedWindowShowsWhatChangedAsTheFrameDrawsIt) {
    world.driver.director().setView(view);
    world.scene->addChild(LayerColor::create({40, 80, 120, 255}));
    LayerColor* box = LayerColor::create(kRed, 20, 10);
    box->setPosition({100, 100});  // pixels 100..119 x 130..139
    world.scene->addChild(box);
    world.frame();
    // Twice as wide: the frame is shown centred, 160 pixels in.
    view->setWindowSize(640, 240);
    view->pollEvents();
    struct Step {
        const char* name;
        std::function<void()> change;
        int boxX;  // the box's left pixel in the frame
    };
    // The steps build on one another in the same window, so boxX is where the box stands after all
    // changes so far.
    const Step steps[] = {
        {"letterboxed", [] {}, 100},
        {"moved",
         [&] {
             box->setPosition({40, 100});
         },
         40},
        {"nothing changed", [] {}, 40},
        {"uncovered",
         [&] {
             push(window(SDL_WINDOWEVENT_EXPOSED));
             view->pollEvents();
         },
         40},
        {"moved back",
         [&] {
             box->setPosition({100, 100});
         },
         100},
    };
    for (const Step& step : steps) {
        step.change();
        world.frame();
        ASSERT_FALSE(view->showsFramesDirectly()) << step.name;
        // These are the first and last columns of the box at 40 and at 100. Testing both places in
        // every step catches a box left behind as well as one not drawn. Row 135 lies in the
        // middle of the box, and 0x285078 is the background's 40, 80, 120.
        for (int x : {40, 59, 100, 119})
            EXPECT_EQ(windowPixel(view, 160 + x, 135),
                      x >= step.boxX && x < step.boxX + 20 ? 0xFF0000u : 0x285078u)
                << step.name << ", pixel " << x;
        // Column 100 lies in the left bar, which ends at 160.
        EXPECT_EQ(windowPixel(view, 100, 135), 0u) << step.name << ": the bars stay black";
    }
}

// The frame's pixel (x, y), counted from the top left, without its alpha.
uint32_t framePixel(SdlView* view, int x, int y) {
    // The cast is not checked, so call this just for a view that draws in software, as the
    // fixture's does.
    auto* frame = dynamic_cast<SoftwareRenderer*>(view->getRenderer());
    return frame->pixels()[y * frame->width() + x] & 0xFFFFFFu;
}

TEST_F(SdlViewTest, AFrameAskingForWhatTheLastOneDrewIsNotDrawnAgain) {
    world.driver.director().setView(view);
    world.scene->addChild(LayerColor::create({40, 80, 120, 255}));
    LayerColor* box = LayerColor::create(kRed, 20, 10);
    box->setPosition({100, 100});  // pixels 100..119 x 130..139
    world.scene->addChild(box);
    SDL_Surface* green = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(green, nullptr);
    SDL_FillRect(green, nullptr, 0xFF00FF00u);
    SdlTexture* picture = SdlTexture::create(green);
    Sprite* sprite = Sprite::createWithTexture(picture);
    sprite->setPosition({50, 50});  // centred on pixel (50, 190)
    world.scene->addChild(sprite);

    world.frame();
    EXPECT_TRUE(view->lastFrameRedrawn());
    // The scene is unchanged, so the view keeps the last frame instead of drawing it again.
    world.frame();
    EXPECT_FALSE(view->lastFrameRedrawn());
    EXPECT_TRUE(view->shownDamage().empty());
    EXPECT_TRUE(windowShowsTheFrame(view));

    struct Case {
        const char* name;
        std::function<void()> change;
        int x, y;           // a pixel the change shows at
        uint32_t expected;  // its colour afterwards
    };
    // The cases run in order on one scene. Moved to y 120, the box covers rows 110 to 119, so
    // pixel (105, 115) lies inside its new place and outside the old one. It stays there to be
    // recoloured and then hidden, which uncovers the background.
    const Case cases[] = {
        {"moved",
         [&] {
             box->setPosition({100, 120});
         },
         105, 115, 0xFF0000u},
        {"recoloured",
         [&] {
             box->setColor({0, 0, 255});
         },
         105, 115, 0x0000FFu},
        {"hidden", [&] { box->setVisible(false); }, 105, 115, 0x285078u},
        {"the picture's pixels changed in place",
         [&] {
             // Filling the surface goes past the texture, so markPixelsChanged has to follow to
             // make the change known.
             SDL_FillRect(picture->surface(), nullptr, 0xFFFFFF00u);
             picture->markPixelsChanged();
         },
         50, 190, 0xFFFF00u},
        {"another picture with the same pixels",
         [&] {
             // The copy is taken before the old sprite goes, so nothing reads picture after its
             // sprite has left the scene. The colour stays the same, yet a redraw is expected:
             // another texture counts as a change whatever its pixels hold.
             SDL_Surface* copy =
                 SDL_ConvertSurface(picture->surface(), picture->surface()->format, 0);
             sprite->removeFromParent();
             sprite = Sprite::createWithTexture(SdlTexture::createPremultiplied(copy, true));
             sprite->setPosition({50, 50});
             world.scene->addChild(sprite);
         },
         50, 190, 0xFFFF00u},
    };
    for (const Case& c : cases) {
        c.change();
        world.frame();
        EXPECT_TRUE(view->lastFrameRedrawn()) << c.name;
        EXPECT_EQ(framePixel(view, c.x, c.y), c.expected) << c.name;
        EXPECT_TRUE(windowShowsTheFrame(view)) << c.name;
        // A second frame without a change must settle again. It also gives the next case a clean
        // start, so that a redraw there comes from that case's own change.
        world.frame();
        EXPECT_FALSE(view->lastFrameRedrawn()) << c.name << ", then nothing";
        EXPECT_TRUE(view->shownDamage().empty()) << c.name << ", then nothing";
    }

    // Uncovered while nothing changes: the kept frame is shown again whole.
    push(window(SDL_WINDOWEVENT_EXPOSED));
    view->pollEvents();
    world.frame();
    // Drawing and showing are separate: the frame is not drawn again, yet all 320 x 240 pixels are
    // copied to the window.
    EXPECT_FALSE(view->lastFrameRedrawn());
    EXPECT_EQ(shownPixels(view->shownDamage()), 320 * 240);
    EXPECT_TRUE(windowShowsTheFrame(view));
}

TEST_F(SdlViewTest, QuitEndsTheRunLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    view->run();  // returns at once
    // No second quit was pushed, so the view remembers the first one and goes on answering false.
    EXPECT_FALSE(view->pollEvents());
}

}  // namespace

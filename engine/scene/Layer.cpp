// Layers and their input handlers.
#include "engine/scene/Layer.h"

#include "engine/core/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

// Connects input to layers by attaching listeners whose lambdas forward events to the layer's
// virtual handlers, and draws solid-colour rectangles. The layer's listener pointers are plain
// ones that double as the enabled flags; the owning reference is taken by Node::addEventListener.
// Changing the touch mode replaces the listener, since the two modes use different listener types.
Layer* Layer::create() {
    return makeAutoreleased<Layer>();
}

bool Layer::init() {
    setContentSize(Director::instance().getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    // Without this check, enabling twice would attach a second listener and deliver touches twice.
    if (enabled == isTouchEnabled()) return;
    if (enabled) {
        attachTouchListener();
    } else {
        // Removing drops the node's reference, which may destroy the listener, so the pointer is
        // cleared straight after.
        removeEventListener(touchListener_);
        touchListener_ = nullptr;
    }
}

void Layer::attachTouchListener() {
    if (touchMode_ == TouchMode::AllAtOnce) {
        auto* l = TouchAllAtOnceListener::create();
        l->onTouchesBegan = [this](const std::vector<Touch*>& t) { onTouchesBegan(t); };
        l->onTouchesMoved = [this](const std::vector<Touch*>& t) { onTouchesMoved(t); };
        l->onTouchesEnded = [this](const std::vector<Touch*>& t) { onTouchesEnded(t); };
        l->onTouchesCancelled = [this](const std::vector<Touch*>& t) { onTouchesCancelled(t); };
        touchListener_ = l;
    } else {
        auto* l = TouchOneByOneListener::create();
        // A new listener knows nothing of earlier calls to setSwallowsTouches, so the stored
        // choice is copied in here.
        l->setSwallowTouches(swallow_);
        // The handler's answer goes back to the listener, unlike in the other callbacks; the base
        // class answers false.
        l->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
        l->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
        l->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
        l->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
        touchListener_ = l;
    }
    addEventListener(touchListener_);
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_) return;
    touchMode_ = mode;
    if (isTouchEnabled()) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallow) {
    // Stored whatever the mode, so a choice made with touches off or in AllAtOnce mode takes
    // effect when a one-by-one listener is attached. The cast below relies on setTouchMode
    // swapping the listener whenever the mode changes.
    swallow_ = swallow;
    if (touchListener_ && touchMode_ == TouchMode::OneByOne)
        static_cast<TouchOneByOneListener*>(touchListener_)->setSwallowTouches(swallow);
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (enabled == isAccelerometerEnabled()) return;
    if (enabled) {
        accelListener_ =
            AccelerationListener::create([this](const Acceleration& a) { onAcceleration(a); });
        addEventListener(accelListener_);
    } else {
        removeEventListener(accelListener_);
        accelListener_ = nullptr;
    }
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == (keyListener_ != nullptr)) return;
    if (enabled) {
        auto* l = KeyboardListener::create();
        l->onKeyPressed = [this](KeyCode k) { onKeyPressed(k); };
        l->onKeyReleased = [this](KeyCode k) { onKeyReleased(k); };
        keyListener_ = l;
        addEventListener(l);
    } else {
        removeEventListener(keyListener_);
        keyListener_ = nullptr;
    }
}

LayerColor* LayerColor::create(Color4B color) {
    auto* l = new LayerColor();
    // On failure the creation reference is given back at once. On success it passes to the
    // autorelease pool, so a caller who wants the layer beyond the next drain must retain it or
    // add it to a parent.
    if (!l->initWithColor(color)) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    auto* l = new LayerColor();
    if (!l->initWithColor(color, width, height)) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool LayerColor::init() {
    return initWithColor({0, 0, 0, 0});
}

bool LayerColor::initWithColor(Color4B color) {
    Size s = Director::instance().getWinSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    // Layer::init sets the window's size, so it has to run before the requested size is set.
    if (!Layer::init()) return false;
    setContentSize({width, height});
    setColor({color.r, color.g, color.b});
    // Alpha is kept as the node's opacity, not in the colour, so fading the node or its parents
    // fades the fill.
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) {
    Size s = getContentSize();
    Color3B c = getColor();
    Color4B col{c.r, c.g, c.b, displayedOpacity};
    Vertex v[4];
    // Corners go bottom left, bottom right, top left, top right. Transforming them one by one lets
    // the rectangle turn and scale with the node; the null texture means plain colour.
    v[0].position = nodeToWorld.apply({0, 0});
    v[1].position = nodeToWorld.apply({s.width, 0});
    v[2].position = nodeToWorld.apply({0, s.height});
    v[3].position = nodeToWorld.apply({s.width, s.height});
    for (auto& x : v)
        x.color = col;
    renderer.drawQuad(nullptr, v);
}

}  // namespace engine

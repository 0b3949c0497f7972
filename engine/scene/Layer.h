// Layers: full-window nodes that can take touches, tilts and keys through overridable handlers,
// and the solid-colour layer.
#pragma once

#include <vector>

#include "engine/input/Events.h"
#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;

    enum class TouchMode { AllAtOnce, OneByOne };
    // Switching touches on attaches a listener calling the handlers below; off detaches it.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setSwallowsTouches(bool swallow);

    virtual void onTouchesBegan(const std::vector<Touch*>& /*touches*/) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& /*touches*/) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& /*touches*/) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches) { onTouchesEnded(touches); }
    virtual bool onTouchBegan(Touch* /*touch*/) { return false; }
    virtual void onTouchMoved(Touch* /*touch*/) {}
    virtual void onTouchEnded(Touch* /*touch*/) {}
    virtual void onTouchCancelled(Touch* touch) { onTouchEnded(touch); }

    void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return accelListener_ != nullptr; }
    virtual void onAcceleration(const Acceleration& /*acceleration*/) {}

    void setKeyboardEnabled(bool enabled);
    virtual void onKeyPressed(KeyCode /*key*/) {}
    virtual void onKeyReleased(KeyCode /*key*/) {}

  private:
    void attachTouchListener();
    EventListener* touchListener_ = nullptr;
    EventListener* accelListener_ = nullptr;
    EventListener* keyListener_ = nullptr;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    bool swallow_ = false;
};

class LayerColor : public Layer {
  public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    bool init() override;
    bool initWithColor(Color4B color);
    bool initWithColor(Color4B color, float width, float height);
    void draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) override;
};

}  // namespace engine

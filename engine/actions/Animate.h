// The action that plays a frame animation on a sprite: frame i shows from i * delay until the
// next, over every loop, and the original frame comes back at the end when the animation says so.
#pragma once

#include "engine/actions/Action.h"
#include "engine/content/Animation.h"

namespace engine {

class Sprite;

class Animate : public ActionInterval {
  public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;
    Animation* getAnimation() const { return animation_.get(); }

    Animate() : ActionInterval(0) {}

  private:
    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;  // the target, when it is a sprite
    RefPtr<SpriteFrame> original_;
    int shown_ = -1;
};

}  // namespace engine

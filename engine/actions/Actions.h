// The ready-made actions: moves, rotations, scales, fades, tints, delays, calls, visibility,
// sequences, parallel groups, repeats and eases.
#pragma once

#include <array>
#include <span>

#include "engine/actions/Action.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Function.h"
#include "engine/core/Geometry.h"

namespace engine {

// Moves by a delta. Changes made to the position by others while it runs are kept (the move
// adds its own displacement on top of them).
class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(double duration, Vec2 delta);
    bool init(double duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  public:
    // The duration stays 0 until init() sets the real one.
    MoveBy() : ActionInterval(0) {}

  protected:
    // The whole displacement at full progress; init() sets it here, startWithTarget() in MoveTo.
    Vec2 delta_;
    // Where the move counts from; it shifts along with movement made by others.
    Vec2 start_;
    // The position last written by update(), against which outside movement is measured.
    Vec2 previous_;
};

// Turns the destination into a delta when it starts. As it then runs as a MoveBy, a push by others
// during the run shifts the end point by the same amount.
class MoveTo : public MoveBy {
  public:
    static MoveTo* create(double duration, Vec2 destination);
    bool init(double duration, Vec2 destination);
    void startWithTarget(Node* target) override;

  private:
    Vec2 destination_;
};

// Turns by an amount that may exceed a full circle, as the delta is used unreduced.
class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(double duration, float deltaDegrees);
    bool init(double duration, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  public:
    RotateBy() : ActionInterval(0) {}

  protected:
    float delta_ = 0;
    float start_ = 0;
};

// Turns at most half a circle. The rotation it ends on can differ from the one asked for by full
// turns: from 350 to 10 it ends at 370.
class RotateTo : public RotateBy {
  public:
    static RotateTo* create(double duration, float degrees);
    bool init(double duration, float degrees);
    void startWithTarget(Node* target) override;

  private:
    float destination_ = 0;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(double duration, float scale);
    static ScaleTo* create(double duration, float scaleX, float scaleY);
    bool init(double duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  public:
    ScaleTo() : ActionInterval(0) {}

  protected:
    // Set by init() here, but recomputed at each start in ScaleBy.
    float endX_ = 1, endY_ = 1;
    float startX_ = 1, startY_ = 1;
};

// Multiplies the scale at start by the factors.
class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(double duration, float factor);
    static ScaleBy* create(double duration, float factorX, float factorY);
    bool init(double duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;

  private:
    // Kept apart from the end scale because that depends on the scale found at each start.
    float factorX_ = 1, factorY_ = 1;
};

// Fades from the opacity found at the start; the duration is the same however small the
// difference.
class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(double duration, uint8_t opacity);
    bool init(double duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  public:
    FadeTo() : ActionInterval(0) {}

  protected:
    uint8_t to_ = 255;
    uint8_t from_ = 255;
};

// A FadeTo with the target 255; it does not set the node to 0 first.
class FadeIn : public FadeTo {
  public:
    static FadeIn* create(double duration);
};

// A FadeTo with the target 0. It leaves the visible flag alone, so follow it with Hide where that
// matters.
class FadeOut : public FadeTo {
  public:
    static FadeOut* create(double duration);
};

// Blends from the color the node has at the start, so a repeated tint has nothing left to change
// after its first pass unless something else recolors the node.
class TintTo : public ActionInterval {
  public:
    static TintTo* create(double duration, Color3B color);
    bool init(double duration, Color3B color);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  public:
    TintTo() : ActionInterval(0) {}

  private:
    Color3B to_;
    Color3B from_;
};

// Does nothing to the node; its duration alone holds back the steps after it in a Sequence.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(double duration);
    bool init(double duration);
    void update(double) override {}

  public:
    DelayTime() : ActionInterval(0) {}

  private:
};

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(Function<void()> fn);
    // The callback receives the action's target.
    static CallFunc* create(Function<void(Node*)> fn);
    bool init(Function<void()> fn);
    bool init(Function<void(Node*)> fn);
    void update(double t) override;

  private:
    // init() sets one of these two; if both are empty, update() does nothing.
    Function<void()> call_;
    Function<void(Node*)> callWithTarget_;
};

// Acts in update() rather than at the start, so in a Spawn it takes effect at the first update.
class Show : public ActionInstant {
  public:
    static Show* create();
    bool init() { return true; }
    void update(double t) override;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    bool init() { return true; }
    void update(double t) override;
};

// Steps one after another; instant steps run in the frame their turn comes.
class Sequence : public ActionInterval {
  public:
    static Sequence* create(std::span<FiniteTimeAction* const> actions);
    // The arguments must convert to FiniteTimeAction*, so a RepeatForever does not compile here.
    // The array lives just for this call, which is enough because init() copies the pointers into
    // its steps.
    template <typename... A>
    static Sequence* create(A*... actions) {
        const std::array<FiniteTimeAction*, sizeof...(A)> list{actions...};
        return create(std::span<FiniteTimeAction* const>(list));
    }
    bool init(std::span<FiniteTimeAction* const> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

  public:
    Sequence() : ActionInterval(0) {}

  private:
    // Times are seconds from the start of the sequence, and a step begins exactly where the one
    // before it ends. The stored inverse saves a division per frame.
    struct Step {
        RefPtr<FiniteTimeAction> action;
        double begin, end, invDuration;  // invDuration 0 for instant steps
    };
    PooledVector<Step> steps_;
    // The step whose turn it is; equal to the number of steps once all have ended.
    size_t current_ = 0;
    // True between a step's startWithTarget() and its stop(), so stop() knows whether there is
    // something to stop.
    bool currentStarted_ = false;
};

// Runs its actions together; it lasts as long as the longest.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(std::span<FiniteTimeAction* const> actions);
    // Takes the same kinds of arguments as Sequence::create, null pointers included, which init()
    // leaves out.
    template <typename... A>
    static Spawn* create(A*... actions) {
        const std::array<FiniteTimeAction*, sizeof...(A)> list{actions...};
        return create(std::span<FiniteTimeAction* const>(list));
    }
    bool init(std::span<FiniteTimeAction* const> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

  public:
    Spawn() : ActionInterval(0) {}

  private:
    PooledVector<RefPtr<FiniteTimeAction>> actions_;
    // One flag per action, true once it has been brought to its end and stopped, so it is not
    // updated or stopped again.
    PooledVector<bool> finished_;
};

// Runs one action object several times over, stopping and restarting it between passes, so
// relative actions add up: a MoveBy of 10 run 3 times moves 30.
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

  public:
    Repeat() : ActionInterval(0) {}

  private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    // Passes ended so far, from 0 up to times_.
    unsigned completed_ = 0;
};

// Derives from Action directly, as it has no duration: it cannot be put in a Sequence, Spawn,
// Repeat or ease, and its step() does not mark it done. It runs until stopped.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

  public:
    RepeatForever() = default;

  private:
    RefPtr<FiniteTimeAction> inner_;
    double elapsed_ = 0;  // within the current pass
};

// Eases re-map the progress of the action they wrap.
class EaseAction : public ActionInterval {
  public:
    bool init(FiniteTimeAction* action, float rate);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;
    // Must give 1 at t = 1, as a wrapped container finishes its remaining steps only at full
    // progress. The eases below do so for rates above 0.
    virtual double ease(double t) const = 0;

  public:
    EaseAction() : ActionInterval(0) {}

  protected:
    RefPtr<FiniteTimeAction> inner_;
    // The exponent of the curve; 1 leaves progress unchanged in the eases below.
    float rate_ = 1;
};

// t^rate
class EaseIn : public EaseAction {
  public:
    static EaseIn* create(FiniteTimeAction* action, float rate);
    double ease(double t) const override;
};

// t^(1/rate)
class EaseOut : public EaseAction {
  public:
    static EaseOut* create(FiniteTimeAction* action, float rate);
    double ease(double t) const override;
};

// (2t)^rate / 2 on the first half, mirrored on the second.
class EaseInOut : public EaseAction {
  public:
    static EaseInOut* create(FiniteTimeAction* action, float rate);
    double ease(double t) const override;
};

}  // namespace engine

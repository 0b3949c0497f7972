// Base classes of timed actions. An interval action of duration d is driven by its elapsed game
// time; it finishes in the first frame at or after d, and containers hand the time left over
// to the next step, so long chains keep exact time.
#pragma once

#include "engine/core/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called when the action finishes or is stopped; the target is forgotten.
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds of game time.
    virtual void step(float dt) = 0;
    // Set by step() when the action has run its course.
    bool isDone() const { return done_; }
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

  protected:
    Action() = default;
    Node* target_ = nullptr;
    bool done_ = false;

  private:
    int tag_ = kInvalidTag;
};

// An action with a known duration that can be driven by its progress t in [0, 1].
class FiniteTimeAction : public Action {
  public:
    double getDuration() const { return duration_; }
    // Progress 0..1; containers call this directly.
    virtual void update(double t) = 0;

  protected:
    explicit FiniteTimeAction(double duration = 0) : duration_(duration) {}
    double duration_;
};

class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    double getElapsed() const { return elapsed_; }

    // Tolerance for "at or after d": a sum of 1/60 s steps that lands a rounding error short of
    // d still counts as d.
    static constexpr double kTimeEpsilon = 1e-7;

  protected:
    explicit ActionInterval(double duration) : FiniteTimeAction(duration) {}
    double elapsed_ = 0;
};

// Instant actions complete in the step after they start (or at once inside a container).
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;

  protected:
    ActionInstant() : FiniteTimeAction(0) {}
};

}  // namespace engine

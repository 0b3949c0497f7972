// The ready-made actions.
#include "engine/actions/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {
namespace {
// Added to the elapsed time before it is compared with an end, so a sum of frame times that lands
// just short of the end still counts as reaching it.
constexpr double kEps = ActionInterval::kTimeEpsilon;

// The product and sum are done in double and narrowed once. At t = 1 the result is a + (b - a) in
// rounded arithmetic, which can differ from b in the last bit.
float lerp(float a, float b, double t) {
    return static_cast<float>(a + (b - a) * t);
}
// Halfway from 255 to 0 gives 255 - 127.5 + 0.5 = 128. t has to stay in [0, 1], or the sum can
// leave the range of a byte.
uint8_t lerpByte(uint8_t a, uint8_t b, double t) {
    // Values stay within 0..255, so adding a half and truncating rounds.
    return static_cast<uint8_t>(a + (static_cast<double>(b) - a) * t + 0.5);
}
}  // namespace

// --- MoveBy / MoveTo -------------------------------------------------------

MoveBy* MoveBy::create(double duration, Vec2 delta) {
    return makeAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(double duration, Vec2 delta) {
    duration_ = duration;
    delta_ = delta;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start equal, so the first update() sees no outside movement.
    start_ = previous_ = target->getPosition();
}

// Sets the position from the start plus a share of the whole delta rather than adding small steps,
// so rounding does not build up over a long move.
void MoveBy::update(double t) {
    if (!target_) return;
    // Keep whatever others did to the position since our last step.
    Vec2 current = target_->getPosition();
    // Anything that moved the node since our last write shifts the start by as much. With a delta
    // of 100, a node put at 50 and pushed to 53 gets a start of 3, and at t = 0.6 it is placed at
    // 63. This also lets two moves in one Spawn add up.
    start_ += current - previous_;
    Vec2 p(start_.x + static_cast<float>(delta_.x * t),
           start_.y + static_cast<float>(delta_.y * t));
    target_->setPosition(p);
    previous_ = p;
}

MoveTo* MoveTo::create(double duration, Vec2 destination) {
    return makeAutoreleased<MoveTo>(duration, destination);
}

bool MoveTo::init(double duration, Vec2 destination) {
    duration_ = duration;
    destination_ = destination;
    return true;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Measured when the move starts, not when it is created, so a MoveTo later in a Sequence sets
    // out from where the earlier steps left the node.
    delta_ = destination_ - target->getPosition();
}

// --- RotateBy / RotateTo ---------------------------------------------------

RotateBy* RotateBy::create(double duration, float deltaDegrees) {
    return makeAutoreleased<RotateBy>(duration, deltaDegrees);
}

bool RotateBy::init(double duration, float deltaDegrees) {
    duration_ = duration;
    delta_ = deltaDegrees;
    return true;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

// Always computed from the rotation at the start, so a rotation set by others during the run is
// overwritten, unlike the position in MoveBy.
void RotateBy::update(double t) {
    if (target_) target_->setRotation(lerp(start_, start_ + delta_, t));
}

RotateTo* RotateTo::create(double duration, float degrees) {
    return makeAutoreleased<RotateTo>(duration, degrees);
}

bool RotateTo::init(double duration, float degrees) {
    duration_ = duration;
    destination_ = degrees;
    return true;
}

void RotateTo::startWithTarget(Node* target) {
    // Must come first: it fills start_, which the difference below is measured from.
    RotateBy::startWithTarget(target);
    // The short way round.
    float diff = std::fmod(destination_ - start_, 360.0f);
    // fmod keeps the sign of its first argument, so diff lies between -360 and 360. From 350 to 10
    // it is -340, which becomes +20; from 10 to 350 it is 340, which becomes -20. Exactly half a
    // turn is left as it is, in either direction.
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    delta_ = diff;
}

// --- ScaleTo / ScaleBy -----------------------------------------------------

ScaleTo* ScaleTo::create(double duration, float scale) {
    return makeAutoreleased<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(double duration, float scaleX, float scaleY) {
    return makeAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(double duration, float scaleX, float scaleY) {
    duration_ = duration;
    endX_ = scaleX;
    endY_ = scaleY;
    return true;
}

// Reads the scale at the start of the run, so a repeated pass sets out from the scale the pass
// before it left.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(double t) {
    if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(double duration, float factor) {
    return makeAutoreleased<ScaleBy>(duration, factor, factor);
}

ScaleBy* ScaleBy::create(double duration, float factorX, float factorY) {
    return makeAutoreleased<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(double duration, float factorX, float factorY) {
    duration_ = duration;
    factorX_ = factorX;
    factorY_ = factorY;
    return true;
}

// The end can be computed only after the base class has read the current scale. From scale 2 a
// factor of 1.5 ends at 3. Under Repeat the factor compounds, 1 to 1.5 to 2.25, as the end is
// worked out again for each pass.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// --- Fades and tint --------------------------------------------------------

FadeTo* FadeTo::create(double duration, uint8_t opacity) {
    return makeAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(double duration, uint8_t opacity) {
    duration_ = duration;
    to_ = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade begins at the opacity the node has now, so a FadeIn on a fully opaque node changes
    // nothing.
    from_ = target->getOpacity();
}

void FadeTo::update(double t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(double duration) {
    return static_cast<FadeIn*>(makeAutoreleased<FadeIn>(duration, 255));
}
FadeOut* FadeOut::create(double duration) {
    return static_cast<FadeOut*>(makeAutoreleased<FadeOut>(duration, 0));
}

TintTo* TintTo::create(double duration, Color3B color) {
    return makeAutoreleased<TintTo>(duration, color);
}

bool TintTo::init(double duration, Color3B color) {
    duration_ = duration;
    to_ = color;
    return true;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

// The three channels are blended separately, each rounded to the nearest byte.
void TintTo::update(double t) {
    if (target_)
        target_->setColor({lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t),
                           lerpByte(from_.b, to_.b, t)});
}

// --- Delay, calls, visibility -----------------------------------------------

DelayTime* DelayTime::create(double duration) {
    return makeAutoreleased<DelayTime>(duration);
}

bool DelayTime::init(double duration) {
    duration_ = duration;
    return true;
}

CallFunc* CallFunc::create(Function<void()> fn) {
    return makeAutoreleased<CallFunc>(std::move(fn));
}

CallFunc* CallFunc::create(Function<void(Node*)> fn) {
    return makeAutoreleased<CallFunc>(std::move(fn));
}

// Fills one of the two callbacks and leaves the other empty; update() picks whichever is set.
bool CallFunc::init(Function<void()> fn) {
    call_ = std::move(fn);
    return true;
}

bool CallFunc::init(Function<void(Node*)> fn) {
    callWithTarget_ = std::move(fn);
    return true;
}

// Progress is ignored: every call with a target runs the callback, so containers call this once
// per pass. The callback may stop the action or its container, which is why the containers look at
// target_ again after each update(1.0).
void CallFunc::update(double) {
    if (!target_) return;
    if (call_)
        call_();
    else if (callWithTarget_)
        callWithTarget_(target_);
}

Show* Show::create() {
    return makeAutoreleased<Show>();
}
void Show::update(double) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    return makeAutoreleased<Hide>();
}
void Hide::update(double) {
    if (target_) target_->setVisible(false);
}

// --- Sequence ----------------------------------------------------------------

Sequence* Sequence::create(std::span<FiniteTimeAction* const> actions) {
    return makeAutoreleased<Sequence>(actions);
}

bool Sequence::init(std::span<FiniteTimeAction* const> actions) {
    double end = 0;
    steps_.reserve(actions.size());
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        double d = a->getDuration();
        steps_.push_back({a, end, end + d, d > 0 ? 1.0 / d : 0.0});
        end += d;
    }
    duration_ = end;
    return true;
}

// Starts no step yet; update() does that when a step's turn comes.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Steps before current_ were stopped as they ended and later ones have not started, so at most
    // one needs stopping. After the last step current_ equals the size, hence the bounds check.
    if (current_ < steps_.size() && currentStarted_) steps_[current_].action->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// Progress may jump over several steps but must not go back, since current_ only moves forward
// until the next start.
void Sequence::update(double t) {
    const double now = t * duration_;
    // currentStarted_ implies that current_ is a valid index. Full progress skips this path
    // because it has to finish all that is left.
    if (currentStarted_ && t < 1.0) {
        // Most frames fall inside the running step.
        const Step& step = steps_[current_];
        if (now + kEps < step.end) {
            // A step may begin up to kEps before its nominal time, which makes p slightly
            // negative, so it is held at 0.
            double p = (now - step.begin) * step.invDuration;
            step.action->update(p < 0 ? 0 : p);
            return;
        }
    }
    Node* target = target_;
    const size_t n = steps_.size();
    // Finish every step whose end has been reached, carrying the rest of the time on.
    while (current_ < n && (t >= 1.0 || now + kEps >= steps_[current_].end)) {
        FiniteTimeAction* a = steps_[current_].action.get();
        // A step that fits entirely between two frames is still started, brought to 1 and stopped,
        // so its final state and callbacks are not lost.
        if (!currentStarted_) a->startWithTarget(target);
        currentStarted_ = true;
        a->update(1.0);
        // stop() has already stopped the step and cleared the target; going on would start further
        // steps on a stopped sequence.
        if (!target_) return;  // a callback stopped us
        a->stop();
        ++current_;
        currentStarted_ = false;
    }
    if (current_ >= n) return;
    const Step& step = steps_[current_];
    if (!currentStarted_) {
        // Started only now, so it reads the position, scale or opacity its predecessor left.
        step.action->startWithTarget(target);
        currentStarted_ = true;
    }
    double p = (now - step.begin) * step.invDuration;
    step.action->update(p < 0 ? 0 : (p > 1 ? 1 : p));
}

// --- Spawn -------------------------------------------------------------------

Spawn* Spawn::create(std::span<FiniteTimeAction* const> actions) {
    return makeAutoreleased<Spawn>(actions);
}

bool Spawn::init(std::span<FiniteTimeAction* const> actions) {
    duration_ = 0;
    actions_.reserve(actions.size());
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        // finished_ is indexed like actions_, so nulls must be dropped before its size is set
        // below.
        actions_.emplace_back(a);
        duration_ = std::max(duration_, a->getDuration());
    }
    finished_.assign(actions_.size(), false);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Cleared at every start, since a Repeat around this group runs the same object again.
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_)
        a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(double t) {
    const double now = t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        double d = a->getDuration();
        // With durations 1 and 2, t = 0.25 is 0.5 seconds, giving progress 0.5 and 0.25; at t =
        // 0.75 the first has ended and the second is at 0.75.
        bool ends = t >= 1.0 || now + kEps >= d;
        a->update(ends || d <= 0 ? 1.0 : std::clamp(now / d, 0.0, 1.0));
        // A callback in this child stopped the group, and stop() has dealt with the other
        // children.
        if (!target_) return;
        if (ends) {
            a->stop();
            finished_[i] = true;
        }
    }
}

// --- Repeat / RepeatForever ------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return makeAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    inner_ = action;
    times_ = times;
    // Zero times gives a duration of 0, and the body is then not started at all.
    duration_ = action->getDuration() * times;
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // A pass is open while completed_ is below times_; after the last one the body is already
    // stopped.
    if (completed_ < times_) inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(double t) {
    Node* target = target_;
    const double d = inner_->getDuration();
    const double now = t * duration_;
    // With a body of 0.5 seconds run 3 times, 1.2 seconds ends the passes at 0.5 and 1.0, and the
    // third gets (1.2 - 1.0) / 0.5 = 0.4.
    while (completed_ < times_ && (t >= 1.0 || d <= 0 || now + kEps >= d * (completed_ + 1))) {
        inner_->update(1.0);
        if (!target_) return;
        inner_->stop();
        ++completed_;
        // Restarting makes the body read the node afresh, so a MoveBy goes on from where the last
        // pass ended.
        if (completed_ < times_) inner_->startWithTarget(target);
        // Short of full progress, a body without duration runs once per update; at full progress
        // all remaining passes run.
        if (t < 1.0 && d <= 0) break;
    }
    if (completed_ < times_ && d > 0)
        inner_->update(std::clamp((now - d * completed_) / d, 0.0, 1.0));
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return makeAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) return false;
    inner_ = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // step() leaves the body started on its normal way out, so a pass is open here.
    inner_->stop();
    Action::stop();
}

// With a body of 0.5 seconds and 1.1 seconds elapsed, two passes end in this call and the third
// continues at 0.1 / 0.5 = 0.2.
void RepeatForever::step(float dt) {
    Node* target = target_;
    const double d = inner_->getDuration();
    elapsed_ += dt;
    if (d <= kEps) {
        // An instant body runs once a frame rather than forever within one.
        inner_->update(1.0);
        if (!target_) return;
        inner_->stop();
        inner_->startWithTarget(target);
        elapsed_ = 0;
        return;
    }
    while (elapsed_ + kEps >= d) {
        // One pass of the body ends; the time past its end starts the next pass.
        inner_->update(1.0);
        if (!target_) return;
        inner_->stop();
        elapsed_ -= d;
        // A pass that ended within the tolerance leaves a tiny negative rest, which would give
        // negative progress.
        if (elapsed_ < 0) elapsed_ = 0;
        inner_->startWithTarget(target);
    }
    inner_->update(elapsed_ / d);
}

// --- Eases -------------------------------------------------------------------------

bool EaseAction::init(FiniteTimeAction* action, float rate) {
    if (!action) return false;
    inner_ = action;
    rate_ = rate;
    // The wrapped action's length is kept; easing changes the progress within it, not the time it
    // takes.
    duration_ = action->getDuration();
    return true;
}

void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseAction::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void EaseAction::update(double t) {
    // A wrapped container takes the eased value as its own time, so its inner steps are stretched
    // and squeezed too.
    inner_->update(ease(t));
}

EaseIn* EaseIn::create(FiniteTimeAction* action, float rate) {
    return makeAutoreleased<EaseIn>(action, rate);
}
// At rate 2, half the time gives a quarter of the way: a slow start.
double EaseIn::ease(double t) const {
    return std::pow(t, rate_);
}

EaseOut* EaseOut::create(FiniteTimeAction* action, float rate) {
    return makeAutoreleased<EaseOut>(action, rate);
}
// The inverse of EaseIn at the same rate: at rate 2, a quarter of the time gives half the way.
double EaseOut::ease(double t) const {
    return std::pow(t, 1.0 / rate_);
}

EaseInOut* EaseInOut::create(FiniteTimeAction* action, float rate) {
    return makeAutoreleased<EaseInOut>(action, rate);
}
// At rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875. Both halves meet at 0.5.
double EaseInOut::ease(double t) const {
    t *= 2;
    if (t < 1) return 0.5 * std::pow(t, rate_);
    return 1.0 - 0.5 * std::pow(2 - t, rate_);
}

}  // namespace engine

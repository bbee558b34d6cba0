/*
 * Applies timed changes to a node and combines them in order, side by side, repeated or with their
 * progress reshaped. startWithTarget() reads the node's state and works out the change, and
 * update(t) writes the state for progress t, so updates rely on the start before them. Leaf
 * actions write to the node, while containers and eases hand a progress of their own making to the
 * actions they hold. A callback may stop its own container from within update(), which is why the
 * containers look at target_ again while they run.
 */
#include "engine/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"

namespace engine {

namespace {
uint8_t clampByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

Vec2 cubic(const BezierConfig& c, float t) {
    float u = 1 - t;
    Vec2 p1 = c.controlPoint1, p2 = c.controlPoint2, p3 = c.endPosition;
    return p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + p3 * (t * t * t);
}
}  // namespace

// --- move ---

Ptr<MoveBy> MoveBy::create(float duration, const Vec2& delta) {
    return Ptr<MoveBy>(new MoveBy(duration, delta));
}
Ptr<Action> MoveBy::clone() const {
    return create(duration_, delta_);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since our last frame is kept: moves add up.
    Vec2 current = target_->getPosition();
    // Shifts the base by what others moved the node. With a delta of 100 and the node put at x =
    // 10, an outside push to 15 makes start_ 5, so t = 0.2 gives 5 + 20 = 25.
    start_ += current - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

Ptr<MoveTo> MoveTo::create(float duration, const Vec2& position) {
    return Ptr<MoveTo>(new MoveTo(duration, position));
}
// Passes the end point and not delta_, which depends on where the node stood when this action
// started.
Ptr<Action> MoveTo::clone() const {
    return create(duration_, end_);
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

// --- rotate ---

Ptr<RotateBy> RotateBy::create(float duration, float delta) {
    return Ptr<RotateBy>(new RotateBy(duration, delta));
}
Ptr<Action> RotateBy::clone() const {
    return create(duration_, delta_);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

Ptr<RotateTo> RotateTo::create(float duration, float degrees) {
    return Ptr<RotateTo>(new RotateTo(duration, degrees));
}
Ptr<Action> RotateTo::clone() const {
    return create(duration_, end_);
}
void RotateTo::startWithTarget(Node* target) {
    RotateBy::startWithTarget(target);
    // fmod leaves a turn between -360 and 360, so one correction gives the short way round. From
    // 10 to 350 the 340 becomes -20, and the node ends at -10, the same direction as 350. An exact
    // half turn keeps its sign. start_ must already be set by the call above.
    float d = std::fmod(end_ - start_, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    delta_ = d;
}

// --- scale ---

Ptr<ScaleTo> ScaleTo::create(float duration, float s) {
    return create(duration, s, s);
}
Ptr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) {
    return Ptr<ScaleTo>(new ScaleTo(duration, sx, sy));
}
Ptr<Action> ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

Ptr<ScaleBy> ScaleBy::create(float duration, float s) {
    return create(duration, s, s);
}
Ptr<ScaleBy> ScaleBy::create(float duration, float sx, float sy) {
    return Ptr<ScaleBy>(new ScaleBy(duration, sx, sy));
}
Ptr<Action> ScaleBy::clone() const {
    return create(duration_, endX_, endY_);
}
// Starts ActionInterval directly, since endX_ and endY_ hold factors here and need another delta
// than in ScaleTo. From a scale of 2, a factor of 1.5 gives a delta of 3 - 2 = 1.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// --- fade ---

Ptr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    return Ptr<FadeTo>(new FadeTo(duration, opacity));
}
Ptr<Action> FadeTo::clone() const {
    return create(duration_, to_);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(clampByte(from_ + (float(to_) - float(from_)) * t));
}

Ptr<FadeIn> FadeIn::create(float duration) {
    return Ptr<FadeIn>(new FadeIn(duration));
}
Ptr<Action> FadeIn::clone() const {
    return create(duration_);
}
Ptr<FadeOut> FadeOut::create(float duration) {
    return Ptr<FadeOut>(new FadeOut(duration));
}
Ptr<Action> FadeOut::clone() const {
    return create(duration_);
}

// --- tint ---

Ptr<TintTo> TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return Ptr<TintTo>(new TintTo(duration, r, g, b));
}
Ptr<Action> TintTo::clone() const {
    return Ptr<TintTo>(new TintTo(duration_, r_, g_, b_));
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& c = target->getColor();
    fromR_ = c.r, fromG_ = c.g, fromB_ = c.b;
    dR_ = r_ - fromR_, dG_ = g_ - fromG_, dB_ = b_ - fromB_;
}
void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(
        Color3B{clampByte(fromR_ + dR_ * t), clampByte(fromG_ + dG_ * t), clampByte(fromB_ + dB_ * t)});
}

Ptr<TintBy> TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return Ptr<TintBy>(new TintBy(duration, dr, dg, db));
}
Ptr<Action> TintBy::clone() const {
    return Ptr<TintBy>(new TintBy(duration_, r_, g_, b_));
}
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& c = target->getColor();
    fromR_ = c.r, fromG_ = c.g, fromB_ = c.b;
    dR_ = r_, dG_ = g_, dB_ = b_;
}

// --- Bézier ---

Ptr<BezierBy> BezierBy::create(float duration, const BezierConfig& c) {
    return Ptr<BezierBy>(new BezierBy(duration, c));
}
Ptr<Action> BezierBy::clone() const {
    return create(duration_, config_);
}
void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void BezierBy::update(float t) {
    if (!target_) return;
    Vec2 current = target_->getPosition();
    start_ += current - previous_;
    Vec2 p = start_ + cubic(config_, t);
    target_->setPosition(p);
    previous_ = p;
}

Ptr<BezierTo> BezierTo::create(float duration, const BezierConfig& c) {
    return Ptr<BezierTo>(new BezierTo(duration, c));
}
Ptr<Action> BezierTo::clone() const {
    return create(duration_, to_);
}
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 s = target->getPosition();
    // Rebuilt from the absolute to_ at each start, so a repeated run from another place still
    // heads for the same point. A node at x = 10 bound for 110 gets a relative end of 100.
    config_ = {to_.endPosition - s, to_.controlPoint1 - s, to_.controlPoint2 - s};
}

// --- delay ---

Ptr<DelayTime> DelayTime::create(float duration) {
    return Ptr<DelayTime>(new DelayTime(duration));
}
Ptr<Action> DelayTime::clone() const {
    return create(duration_);
}

// --- sequence ---

Sequence::Sequence(std::vector<Ptr<FiniteTimeAction>> actions) {
    // The running sum gives each step its start: lengths 1, 0 and 2 give starts 0, 1 and 1 and a
    // total of 3. Lengths are read once here, so changing a step's duration later does not move
    // the steps behind it.
    float t = 0;
    for (auto& a : actions) {
        if (!a) continue;
        steps_.push_back({a, t});
        t += a->getDuration();
    }
    setDuration(t);
}

Ptr<Sequence> Sequence::create(std::vector<Ptr<FiniteTimeAction>> actions) {
    return Ptr<Sequence>(new Sequence(std::move(actions)));
}

Ptr<Action> Sequence::clone() const {
    std::vector<Ptr<FiniteTimeAction>> copies;
    for (auto& s : steps_)
        copies.push_back(s.action->cloneFinite());
    return create(std::move(copies));
}

// No step is started yet. update() starts each one when its turn comes, so that it reads the node
// as the steps before it left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the current step can be running: earlier ones were stopped as they finished, later ones
    // have not started. After the last step current_ equals the size.
    if (currentStarted_ && current_ < steps_.size()) steps_[current_].action->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // Progress of 1 or more finishes every remaining step, whatever rounding does to now. Finished
    // steps are not run back if an ease lets the progress fall again.
    const bool toEnd = t >= 1.0f;
    const float now = t * duration_;
    // Finish every step this time has passed, in order, then bring the current one up to date.
    // A step may stop us (a callback that stops the node's actions): stop at once then.
    while (target_ && current_ < steps_.size()) {
        const Step& s = steps_[current_];
        FiniteTimeAction* a = s.action.get();
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        float d = a->getDuration();
        // With steps of 1, 0 and 2 seconds, t = 0.5 gives now = 1.5: the first finishes, the
        // instant starts and finishes in the same pass, and the third gets (1.5 - 1) / 2 = 0.25. A
        // step of no length passes once now reaches its start, ahead of the division below.
        if (toEnd || now >= s.start + d) {
            a->update(1);
            // Our stop() ran inside that call and has already stopped this step, as current_ still
            // pointed at it.
            if (!target_) return;
            a->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        a->update((now - s.start) / d);
        break;
    }
}

// --- spawn ---

Spawn::Spawn(std::vector<Ptr<FiniteTimeAction>> actions) {
    std::erase_if(actions, [](const Ptr<FiniteTimeAction>& a) { return !a; });
    actions_ = std::move(actions);
    float d = 0;
    for (auto& a : actions_)
        d = std::max(d, a->getDuration());
    setDuration(d);
    done_.assign(actions_.size(), 0);
}

Ptr<Spawn> Spawn::create(std::vector<Ptr<FiniteTimeAction>> actions) {
    return Ptr<Spawn>(new Spawn(std::move(actions)));
}

Ptr<Action> Spawn::clone() const {
    std::vector<Ptr<FiniteTimeAction>> copies;
    for (auto& a : actions_)
        copies.push_back(a->cloneFinite());
    return create(std::move(copies));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_.assign(actions_.size(), 0);
    for (auto& a : actions_)
        a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!done_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const float now = t * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (done_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        float d = a->getDuration();
        // Children of 1 and 4 seconds at t = 0.5 see now = 2: the first finishes, the second gets
        // 0.5. A child of no length finishes at the first update with t of 0 or more, ahead of the
        // division.
        if (t >= 1.0f || now >= d) {
            done_[i] = 1;
            a->update(1);
            if (target_) a->stop();
        } else {
            a->update(now / d);
        }
    }
}

// --- repeat ---

Repeat::Repeat(Ptr<FiniteTimeAction> action, unsigned times)
    : inner_(std::move(action)), times_(inner_ ? times : 0) {
    // A missing action forces times_ to 0, so a times_ above 0 means inner_ is set. Starting,
    // stopping and updating lean on that instead of testing inner_.
    setDuration(inner_ ? inner_->getDuration() * static_cast<float>(times_) : 0);
}

Ptr<Repeat> Repeat::create(Ptr<FiniteTimeAction> action, unsigned times) {
    if (!action) log("Repeat: no action to repeat");
    return Ptr<Repeat>(new Repeat(std::move(action), times));
}

Ptr<Action> Repeat::clone() const {
    return create(inner_ ? inner_->cloneFinite() : nullptr, times_);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (completed_ < times_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (times_ == 0) return;
    const float d = inner_->getDuration();
    const float now = std::max(0.0f, t * duration_);
    unsigned finished = times_;
    // now was clamped to 0 or more because converting a negative float to unsigned is undefined.
    // Three rounds of 2 seconds at t = 0.75 give now = 4.5 and finished = 2, and the third round
    // gets (4.5 - 4) / 2 = 0.25. Rounds of no length are all finished at once, so the last line
    // does not divide by zero.
    if (t < 1.0f && d > 0) finished = std::min(times_, static_cast<unsigned>(now / d));
    // Rounds the time has passed: each ends properly (so "by" actions add up) before the next starts.
    while (target_ && completed_ < finished) {
        // completed_ goes up only after the round is over, so a stop() coming from within this
        // update still sees the inner action as running and stops it.
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        ++completed_;
        if (completed_ < times_) inner_->startWithTarget(target_);
    }
    if (target_ && completed_ < times_) inner_->update((now - static_cast<float>(completed_) * d) / d);
}

// --- repeat forever ---

Ptr<RepeatForever> RepeatForever::create(Ptr<ActionInterval> action) {
    if (!action) log("RepeatForever: no action to repeat");
    return Ptr<RepeatForever>(new RepeatForever(std::move(action)));
}

Ptr<Action> RepeatForever::clone() const {
    return create(inner_ ? inner_->cloneInterval() : nullptr);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_ && inner_->getTarget()) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!inner_) return;
    // With an inner action of 1 second and a first frame of 2.5 seconds, the first round leaves
    // 1.5, the second 0.5, and the third is left halfway, where stepCarry() returns -1 and ends
    // the loop.
    float carry = inner_->stepCarry(dt);
    // A long frame runs as many rounds as it covers, bounded so that a tiny inner action cannot
    // stall the frame; a round of no length restarts once per frame.
    for (int rounds = 0; carry >= 0 && target_; ++rounds) {
        inner_->stop();
        inner_->startWithTarget(target_);
        // Breaking after the restart leaves the inner action ready for the next frame. At the
        // bound, the rest of the carried time is dropped.
        if (inner_->getDuration() <= 0 || rounds >= 1000) break;
        carry = inner_->stepCarry(carry);
    }
}

// --- instants ---

Ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return Ptr<CallFunc>(new CallFunc(std::move(fn)));
}
Ptr<Action> CallFunc::clone() const {
    return create(fn_);
}
void CallFunc::update(float) {
    if (!fn_) return;
    auto fn = fn_;  // the call may release the last owner of this action
    fn();
}

Ptr<RemoveSelf> RemoveSelf::create() {
    return make<RemoveSelf>();
}
Ptr<Action> RemoveSelf::clone() const {
    return create();
}
void RemoveSelf::update(float) {
    // A cleaned-up node removes its actions, so this can stop the very container that is calling;
    // containers check target_ after an update for this reason.
    if (target_) target_->removeFromParent(true);
}

Ptr<Show> Show::create() {
    return make<Show>();
}
Ptr<Action> Show::clone() const {
    return create();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Ptr<Hide> Hide::create() {
    return make<Hide>();
}
Ptr<Action> Hide::clone() const {
    return create();
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

// --- eases ---

ActionEase::ActionEase(Ptr<ActionInterval> inner, float param)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(std::move(inner)), param_(param) {}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (inner_ && target_) inner_->update(ease(t));
}

namespace ease {

float sineIn(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float sineOut(float t) {
    return std::sin(t * kPi / 2);
}
float sineInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1);
}

float exponentialIn(float t) {
    // The formula gives 2^-10, about 0.001, at t = 0, so the start is pinned to 0.
    // exponentialOut() pins its end to 1 for the same reason.
    return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
float exponentialOut(float t) {
    return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
float exponentialInOut(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

constexpr float kBackOvershoot = 1.70158f;
// Falls below 0 first, to about -0.1 near t = 0.42, so the inner action sets out backwards.
// backOut() is the mirror image and rises to about 1.1.
float backIn(float t) {
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}
float backOut(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}
float backInOut(float t) {
    const float s = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

// The shift by a quarter period puts the sine at -1 where the power is 1, so the curve arrives at
// 1. A period of 0 or less cannot be divided by and is replaced.
float elasticIn(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = 0.3f;
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}
float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = 0.3f;
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}
float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = 0.45f;
    float s = period / 4;
    t = 2 * t - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

// Four parabolas of equal steepness, joined where they reach 1. The first gets there at t =
// 1/2.75, about 0.36; the others dip to 0.75, 0.9375 and 0.984375 and come back to 1, the last at
// t = 1.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(float t) {
    return 1 - bounceOut(1 - t);
}
float bounceInOut(float t) {
    if (t < 0.5f) return 0.5f * bounceIn(t * 2);
    return 0.5f * bounceOut(t * 2 - 1) + 0.5f;
}

}  // namespace ease

// expr is pasted into the body of ease(), so it has to use the parameter's name, t. The 0 fills
// param_, which these curves do not read.
#define ENGINE_EASE_DEFINE(Name, expr)                             \
    Ptr<Name> Name::create(Ptr<ActionInterval> action) {           \
        return Ptr<Name>(new Name(std::move(action), 0));          \
    }                                                              \
    Ptr<Action> Name::clone() const {                              \
        return create(inner_ ? inner_->cloneInterval() : nullptr); \
    }                                                              \
    float Name::ease(float t) const {                              \
        return expr;                                               \
    }
#define ENGINE_EASE_DEFINE_PARAM(Name, expr)                               \
    Ptr<Name> Name::create(Ptr<ActionInterval> action, float p) {          \
        return Ptr<Name>(new Name(std::move(action), p));                  \
    }                                                                      \
    Ptr<Action> Name::clone() const {                                      \
        return create(inner_ ? inner_->cloneInterval() : nullptr, param_); \
    }                                                                      \
    float Name::ease(float t) const {                                      \
        return expr;                                                       \
    }

// Negative progress is cut to 0, as pow() of a negative base with a fractional rate is NaN. At
// rate 2 and t = 0.25, EaseIn gives 0.0625, EaseOut 0.5 and EaseInOut 0.5 * 0.25 = 0.125.
ENGINE_EASE_DEFINE_PARAM(EaseIn, std::pow(std::max(t, 0.0f), param_))
ENGINE_EASE_DEFINE_PARAM(EaseOut, std::pow(std::max(t, 0.0f), 1 / param_))
ENGINE_EASE_DEFINE_PARAM(EaseInOut, (t * 2 < 1 ? 0.5f * std::pow(std::max(t * 2, 0.0f), param_)
                                               : 1 - 0.5f * std::pow(std::max(2 - t * 2, 0.0f), param_)))
ENGINE_EASE_DEFINE(EaseSineIn, ease::sineIn(t))
ENGINE_EASE_DEFINE(EaseSineOut, ease::sineOut(t))
ENGINE_EASE_DEFINE(EaseSineInOut, ease::sineInOut(t))
ENGINE_EASE_DEFINE(EaseExponentialIn, ease::exponentialIn(t))
ENGINE_EASE_DEFINE(EaseExponentialOut, ease::exponentialOut(t))
ENGINE_EASE_DEFINE(EaseExponentialInOut, ease::exponentialInOut(t))
ENGINE_EASE_DEFINE(EaseBackIn, ease::backIn(t))
ENGINE_EASE_DEFINE(EaseBackOut, ease::backOut(t))
ENGINE_EASE_DEFINE(EaseBackInOut, ease::backInOut(t))
ENGINE_EASE_DEFINE_PARAM(EaseElasticIn, ease::elasticIn(t, param_))
ENGINE_EASE_DEFINE_PARAM(EaseElasticOut, ease::elasticOut(t, param_))
ENGINE_EASE_DEFINE_PARAM(EaseElasticInOut, ease::elasticInOut(t, param_))
ENGINE_EASE_DEFINE(EaseBounceIn, ease::bounceIn(t))
ENGINE_EASE_DEFINE(EaseBounceOut, ease::bounceOut(t))
ENGINE_EASE_DEFINE(EaseBounceInOut, ease::bounceInOut(t))

}  // namespace engine

/*
 * Declares building blocks for animating a node, from single changes of position, angle, scale or
 * colour to containers that time other actions. Related absolute and relative variants share one
 * update() and differ in how startWithTarget() works out the change, so a start must come before
 * the updates. Containers and eases hold references to their inner actions and drive them through
 * startWithTarget(), update() and stop(), except the endless repeat, which steps its inner action
 * by time. Running state lives in the action object itself, so an object serves one run at a time,
 * and clone() gives a fresh one for another.
 */
#pragma once
// The concrete actions: moves, rotations, scales, fades, tints, Bézier paths, delays, the containers
// (sequence, spawn, repeat, repeat-forever), instants (call a function, remove self, show, hide) and the
// eases. Each is made with create(...). "By" actions add to what other actions do at the same time.

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/action.h"
#include "engine/geometry.h"

namespace engine {

class MoveBy : public ActionInterval {
  public:
    static Ptr<MoveBy> create(float duration, const Vec2& delta);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), delta_(delta) {}
    // Fixed for MoveBy, but worked out again by MoveTo at each start.
    Vec2 delta_;
    Vec2 previous_;  // where this action last put the target
    Vec2 start_;
};

// Only the distance is worked out at the start; the inherited update() does the rest. Movement
// that others add during the run therefore also shifts where the node ends up.
class MoveTo : public MoveBy {
  public:
    static Ptr<MoveTo> create(float duration, const Vec2& position);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;

  private:
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, Vec2()), end_(position) {}
    Vec2 end_;
};

// The angle is worked out from start_ alone, unlike a move, so a rotation set elsewhere between
// two updates is replaced by the next one.
class RotateBy : public ActionInterval {
  public:
    static Ptr<RotateBy> create(float duration, float deltaDegrees);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    RotateBy(float duration, float delta) : ActionInterval(duration), delta_(delta) {}
    float delta_;
    float start_ = 0;
};

// Turns the short way round to the given angle.
class RotateTo : public RotateBy {
  public:
    static Ptr<RotateTo> create(float duration, float degrees);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;

  private:
    RotateTo(float duration, float degrees) : RotateBy(duration, 0), end_(degrees) {}
    float end_;
};

class ScaleTo : public ActionInterval {
  public:
    static Ptr<ScaleTo> create(float duration, float scale);
    static Ptr<ScaleTo> create(float duration, float sx, float sy);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    // End scales for ScaleTo but factors for ScaleBy, which is why each has its own
    // startWithTarget().
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
    float deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale at the start by the factor.
class ScaleBy : public ScaleTo {
  public:
    static Ptr<ScaleBy> create(float duration, float scale);
    static Ptr<ScaleBy> create(float duration, float sx, float sy);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;

  private:
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy) {}
};

class FadeTo : public ActionInterval {
  public:
    static Ptr<FadeTo> create(float duration, uint8_t opacity);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), to_(opacity) {}
    uint8_t to_;
    uint8_t from_ = 255;
};

// Rises from the opacity the node has at the start, not from 0, so a node already at 255 shows no
// change.
class FadeIn : public FadeTo {
  public:
    static Ptr<FadeIn> create(float duration);
    Ptr<Action> clone() const override;

  private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

class FadeOut : public FadeTo {
  public:
    static Ptr<FadeOut> create(float duration);
    Ptr<Action> clone() const override;

  private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public ActionInterval {
  public:
    static Ptr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    // Takes floats so that TintBy can pass negative changes through the same fields.
    TintTo(float duration, float r, float g, float b) : ActionInterval(duration), r_(r), g_(g), b_(b) {}
    float r_, g_, b_;  // the end colour (TintTo) or the change (TintBy)
    float fromR_ = 255, fromG_ = 255, fromB_ = 255;
    float dR_ = 0, dG_ = 0, dB_ = 0;
};

// The stored values are used as changes without subtracting the start colour. A channel at 200
// with +100 reaches 250 halfway, and the end value of 300 is written as 255 by the clamp in
// update().
class TintBy : public TintTo {
  public:
    static Ptr<TintBy> create(float duration, int16_t dr, int16_t dg, int16_t db);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;

  private:
    TintBy(float duration, float r, float g, float b) : TintTo(duration, r, g, b) {}
};

// BezierTo fills this by position, end first and then the control points, so the field order has
// to stay.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

// A cubic Bézier path from the start position; the points are relative to it.
class BezierBy : public ActionInterval {
  public:
    static Ptr<BezierBy> create(float duration, const BezierConfig& config);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    BezierBy(float duration, const BezierConfig& c) : ActionInterval(duration), config_(c) {}
    BezierConfig config_;
    Vec2 start_, previous_;
};

// The points are absolute.
class BezierTo : public BezierBy {
  public:
    static Ptr<BezierTo> create(float duration, const BezierConfig& config);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;

  private:
    BezierTo(float duration, const BezierConfig& c) : BezierBy(duration, c), to_(c) {}
    // The absolute points as given, also used for clones; config_ is overwritten with relative
    // ones at each start.
    BezierConfig to_;
};

// Has no update() of its own. Its length is what counts: in a Sequence it pushes back the start of
// the steps behind it.
class DelayTime : public ActionInterval {
  public:
    static Ptr<DelayTime> create(float duration);
    Ptr<Action> clone() const override;

  private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

// Runs its steps one after the other. A long frame finishes every step it covers, in order, in that
// same frame (instants included), and starts the next with what is left.
class Sequence : public ActionInterval {
  public:
    static Ptr<Sequence> create(std::vector<Ptr<FiniteTimeAction>> actions);
    // Converts each pointer to the common base, so a call can mix types, such as a MoveTo followed
    // by a CallFunc, without casts. A call with no arguments gives a sequence of zero length.
    template <typename... A>
    static Ptr<Sequence> create(Ptr<A>... actions) {
        return create(std::vector<Ptr<FiniteTimeAction>>{Ptr<FiniteTimeAction>(actions)...});
    }
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    explicit Sequence(std::vector<Ptr<FiniteTimeAction>> actions);
    // Holds a reference to the caller's action, not a copy. The same object must not run elsewhere
    // at the same time, since its target and progress would be shared.
    struct Step {
        Ptr<FiniteTimeAction> action;
        float start;  // seconds from the sequence's start
    };
    std::vector<Step> steps_;
    size_t current_ = 0;
    // True from a step's start until it finishes or is stopped, so update() starts it once and
    // stop() knows whether there is one to stop.
    bool currentStarted_ = false;
};

// Runs its actions together; it lasts as long as the longest.
class Spawn : public ActionInterval {
  public:
    static Ptr<Spawn> create(std::vector<Ptr<FiniteTimeAction>> actions);
    template <typename... A>
    static Ptr<Spawn> create(Ptr<A>... actions) {
        return create(std::vector<Ptr<FiniteTimeAction>>{Ptr<FiniteTimeAction>(actions)...});
    }
    Ptr<Action> clone() const override;
    // Starts all children before updating any, so each reads the node as it was before the spawn
    // changed it. It also clears done_, without which a repeated spawn would do nothing.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    explicit Spawn(std::vector<Ptr<FiniteTimeAction>> actions);
    std::vector<Ptr<FiniteTimeAction>> actions_;
    // One flag per child, by index; a set flag keeps update() from running that child again in the
    // same run.
    std::vector<char> done_;
};

// Runs an action times times in a row.
class Repeat : public ActionInterval {
  public:
    static Ptr<Repeat> create(Ptr<FiniteTimeAction> action, unsigned times);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    Repeat(Ptr<FiniteTimeAction> action, unsigned times);
    // Must stay declared before times_: the constructor sets times_ from inner_, and members are
    // initialised in the order of declaration.
    Ptr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;
};

// Runs an action again and again; a long frame carries its remainder into the next round.
class RepeatForever : public Action {
  public:
    static Ptr<RepeatForever> create(Ptr<ActionInterval> action);
    Ptr<Action> clone() const override;
    // It goes on until it is stopped from outside. Not being a FiniteTimeAction, it has no length
    // and does not fit into a Sequence or Spawn.
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

  private:
    explicit RepeatForever(Ptr<ActionInterval> action) : inner_(std::move(action)) {}
    Ptr<ActionInterval> inner_;
};

// An empty function is skipped. A clone holds its own copy of the function, so captured values are
// copied, while captured pointers still lead to the same objects.
class CallFunc : public ActionInstant {
  public:
    static Ptr<CallFunc> create(std::function<void()> fn);
    Ptr<Action> clone() const override;
    void update(float t) override;

  private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// Removes the target from its parent (with cleanup).
class RemoveSelf : public ActionInstant {
  public:
    static Ptr<RemoveSelf> create();
    Ptr<Action> clone() const override;
    void update(float t) override;
};

class Show : public ActionInstant {
  public:
    static Ptr<Show> create();
    Ptr<Action> clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
  public:
    static Ptr<Hide> create();
    Ptr<Action> clone() const override;
    void update(float t) override;
};

// --- eases: run the inner action with its progress reshaped ---

class ActionEase : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;
    void stop() override;
    // Hands ease(t) straight to the inner update(), so the inner action's own clock is not used.
    // The value may lie outside 0..1, and the inner action must accept that.
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }
    virtual float ease(float t) const = 0;

  protected:
    // Takes its length from the inner action, or 0 when there is none. The base is initialised
    // first, so the length is read before the pointer is moved into inner_.
    ActionEase(Ptr<ActionInterval> inner, float param);
    Ptr<ActionInterval> inner_;
    float param_;  // rate or period, for the eases that have one
};

namespace ease {
// These curves lead from 0 at t = 0 to 1 at t = 1. The sine, exponential and bounce ones stay
// within that range on the way, while back and elastic leave it for a while.
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
}  // namespace ease

// The constructor takes p even though these curves have no parameter, because ActionEase expects
// one; create() passes 0.
#define ENGINE_EASE_CLASS(Name)                                               \
    class Name : public ActionEase {                                          \
      public:                                                                 \
        static Ptr<Name> create(Ptr<ActionInterval> action);                  \
        Ptr<Action> clone() const override;                                   \
        float ease(float t) const override;                                   \
                                                                              \
      private:                                                                \
        Name(Ptr<ActionInterval> a, float p) : ActionEase(std::move(a), p) {} \
    };
// Param only names the argument of create(); the value ends up in param_. The elastic defaults
// used below equal the periods their curves fall back to when given 0 or less.
#define ENGINE_EASE_CLASS_PARAM(Name, Param, Default)                               \
    class Name : public ActionEase {                                                \
      public:                                                                       \
        static Ptr<Name> create(Ptr<ActionInterval> action, float Param = Default); \
        Ptr<Action> clone() const override;                                         \
        float ease(float t) const override;                                         \
                                                                                    \
      private:                                                                      \
        Name(Ptr<ActionInterval> a, float p) : ActionEase(std::move(a), p) {}       \
    };

// t^rate, and its mirror images.
ENGINE_EASE_CLASS_PARAM(EaseIn, rate, 2.0f)
ENGINE_EASE_CLASS_PARAM(EaseOut, rate, 2.0f)
ENGINE_EASE_CLASS_PARAM(EaseInOut, rate, 2.0f)
ENGINE_EASE_CLASS(EaseSineIn)
ENGINE_EASE_CLASS(EaseSineOut)
ENGINE_EASE_CLASS(EaseSineInOut)
ENGINE_EASE_CLASS(EaseExponentialIn)
ENGINE_EASE_CLASS(EaseExponentialOut)
ENGINE_EASE_CLASS(EaseExponentialInOut)
ENGINE_EASE_CLASS(EaseBackIn)
ENGINE_EASE_CLASS(EaseBackOut)
ENGINE_EASE_CLASS(EaseBackInOut)
ENGINE_EASE_CLASS_PARAM(EaseElasticIn, period, 0.3f)
ENGINE_EASE_CLASS_PARAM(EaseElasticOut, period, 0.3f)
ENGINE_EASE_CLASS_PARAM(EaseElasticInOut, period, 0.45f)
ENGINE_EASE_CLASS(EaseBounceIn)
ENGINE_EASE_CLASS(EaseBounceOut)
ENGINE_EASE_CLASS(EaseBounceInOut)

#undef ENGINE_EASE_CLASS
#undef ENGINE_EASE_CLASS_PARAM

}  // namespace engine

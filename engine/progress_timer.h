#pragma once
// Shows part of a sprite by a percentage: as a bar that grows from its midpoint along the axes of the
// bar change rate, or as a radial sweep clockwise from twelve o'clock round the midpoint.

#include "engine/action.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {

class ProgressTimer : public Node {
  public:
    enum class Type { Radial, Bar };

    // A null sprite makes a timer that draws nothing.
    static Ptr<ProgressTimer> create(Ptr<Sprite> sprite);

    Type getType() const { return type_; }
    void setType(Type t) { type_ = t; }
    // 0..100, clamped.
    float getPercentage() const { return percentage_; }
    void setPercentage(float p);
    // Normalised point the bar grows from, or the radial centre.
    const Vec2& getMidpoint() const { return midpoint_; }
    void setMidpoint(const Vec2& m);
    // Per axis, 0 shows the full extent and 1 grows that axis with the percentage (bars only).
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setBarChangeRate(const Vec2& r);
    // Radial sweeps go anticlockwise.
    bool isReverseDirection() const { return reverse_; }
    void setReverseDirection(bool r) { reverse_ = r; }

    Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(Ptr<Sprite> sprite);

    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // The visible shape in normalised (0..1) sprite coordinates, as a triangle fan or a rectangle;
    // for tests and hit checks.
    std::vector<Vec2> visibleOutline() const;

  private:
    Ptr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
};

// Moves a progress timer's percentage from its value at the start (or a given value) to a target.
class ProgressTo : public ActionInterval {
  public:
    static Ptr<ProgressTo> create(float duration, float percent);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    ProgressTo(float duration, float to) : ActionInterval(duration), to_(to) {}
    float from_ = 0, to_ = 0;
    ProgressTimer* timer_ = nullptr;  // not owned: the target
};

class ProgressFromTo : public ProgressTo {
  public:
    static Ptr<ProgressFromTo> create(float duration, float fromPercent, float toPercent);
    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;

  private:
    ProgressFromTo(float duration, float from, float to) : ProgressTo(duration, to), start_(from) {}
    float start_;
};

}  // namespace engine

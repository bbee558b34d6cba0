/*
 * Draws part of a sprite according to a percentage, as a bar or as a radial sweep, and animates
 * that percentage with actions. visibleOutline works in unit coordinates, with (0,0) at the bottom
 * left and (1,1) at the top right of the sprite. draw maps those points onto the sprite's quad and
 * sends them as triangles. The actions only change the percentage, so the shape is worked out
 * afresh at each draw.
 */
#include "engine/progress_timer.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer.h"

namespace engine {

Ptr<ProgressTimer> ProgressTimer::create(Ptr<Sprite> sprite) {
    Ptr<ProgressTimer> p = make<ProgressTimer>();
    p->setAnchorPoint(Vec2(0.5f, 0.5f));
    p->setSprite(std::move(sprite));
    return p;
}

void ProgressTimer::setSprite(Ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    // The size is copied at this moment; without a sprite it is empty.
    setContentSize(sprite_ ? sprite_->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float p) {
    if (!(p >= 0)) p = 0;  // NaN too
    percentage_ = std::min(p, 100.0f);
}

void ProgressTimer::setMidpoint(const Vec2& m) {
    // The radial sweep needs its centre inside the unit square, or the ray to the border could
    // miss.
    midpoint_ = Vec2(std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    barChangeRate_ = Vec2(std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f));
}

std::vector<Vec2> ProgressTimer::visibleOutline() const {
    std::vector<Vec2> out;
    float alpha = percentage_ / 100.0f;
    if (alpha <= 0) return out;
    if (type_ == Type::Bar) {
        // Per axis: the visible extent shrinks with the rate and stays pinned at the midpoint.
        float fx = 1 - barChangeRate_.x * (1 - alpha), fy = 1 - barChangeRate_.y * (1 - alpha);
        // With rate (1, 0), midpoint x 0.5 and 25 percent, fx is 0.25 and x0 is 0.375, so the
        // middle quarter shows at full height. A rate of 0 leaves that axis whole.
        float x0 = midpoint_.x * (1 - fx), y0 = midpoint_.y * (1 - fy);
        out = {Vec2(x0, y0), Vec2(x0 + fx, y0), Vec2(x0 + fx, y0 + fy), Vec2(x0, y0 + fy)};
        return out;
    }
    // Radial, as a fan: centre, twelve o'clock, the corners passed, the sweep's end. Worked out clockwise
    // in a mirrored space for reverse sweeps.
    Vec2 m = midpoint_;
    // Mirroring twice gives the point back, so the same function leads into the mirrored space and
    // out again.
    auto mirror = [&](Vec2 p) { return reverse_ ? Vec2(1 - p.x, p.y) : p; };
    Vec2 c = mirror(m);
    float sweep = alpha * 2 * kPi;
    auto angleOf = [&](Vec2 p) {
        float a = std::atan2(p.x - c.x, p.y - c.y);  // clockwise from up
        return a < 0 ? a + 2 * kPi : a;
    };
    out.push_back(mirror(c));
    Vec2 start(c.x, 1);
    out.push_back(mirror(start));
    // Clockwise from the top right, so the passed corners join the fan in sweep order.
    const Vec2 corners[4] = {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)};
    for (const Vec2& k : corners) {
        float a = angleOf(k);
        // With the midpoint on the left or right edge, the start is itself a corner and must not
        // be added twice.
        if (k.x == start.x && k.y == start.y) continue;
        if (a < sweep) out.push_back(mirror(k));
    }
    // A full sweep ends where it began, so the fan is closed there without casting a ray.
    if (alpha >= 1) {
        out.push_back(mirror(start));
        return out;
    }
    Vec2 d(std::sin(sweep), std::cos(sweep));
    // Finds the nearest border along the sweep direction. Near-zero components are skipped to
    // avoid huge quotients; the other one is then close to 1, so t is always reduced. At 25
    // percent around the centre, the corner (1,1) is passed and the ray ends at (1, 0.5).
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (0 - c.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (0 - c.y) / d.y);
    out.push_back(mirror(c + d * t));
    return out;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& t) {
    if (!sprite_ || !sprite_->hasContent() || percentage_ <= 0) return;
    std::vector<Vec2> outline = visibleOutline();
    if (outline.size() < 3) return;
    Quad q = sprite_->localQuad();
    // Colour: the sprite's own times the timer's; opacity likewise.
    const Color3B& sc = sprite_->getDisplayedColor();
    const Color3B& tc = getDisplayedColor();
    // Dividing by 255 keeps full brightness full, while 128 times 128 gives 64.
    Color3B rgb{uint8_t(sc.r * tc.r / 255), uint8_t(sc.g * tc.g / 255), uint8_t(sc.b * tc.b / 255)};
    uint8_t op = uint8_t(sprite_->getDisplayedOpacity() * getDisplayedOpacity() / 255);
    Color4B c = premultiply(rgb, op);
    // Positions and texture coordinates bilinear over the sprite's quad (exact for rotated frames too).
    auto vertex = [&](Vec2 n) {
        auto lerp2 = [&](const V2F_C4B_T2F& b0, const V2F_C4B_T2F& b1, const V2F_C4B_T2F& t0,
                         const V2F_C4B_T2F& t1) {
            float u0 = b0.u + (b1.u - b0.u) * n.x, v0 = b0.v + (b1.v - b0.v) * n.x;
            float u1 = t0.u + (t1.u - t0.u) * n.x, v1 = t0.v + (t1.v - t0.v) * n.x;
            Vec2 p0 = b0.pos.lerp(b1.pos, n.x), p1 = t0.pos.lerp(t1.pos, n.x);
            return V2F_C4B_T2F{t.apply(p0.lerp(p1, n.y)), c, u0 + (u1 - u0) * n.y, v0 + (v1 - v0) * n.y};
        };
        return lerp2(q.bl, q.br, q.tl, q.tr);
    };
    std::vector<V2F_C4B_T2F> v;
    std::vector<uint16_t> idx;
    v.reserve(outline.size());
    for (const Vec2& n : outline)
        v.push_back(vertex(n));
    if (type_ == Type::Bar) {
        idx = {0, 1, 2, 0, 2, 3};
    } else {
        // A fan around point 0: five points give the triangles 0-1-2, 0-2-3 and 0-3-4.
        for (size_t i = 1; i + 1 < v.size(); ++i)
            idx.insert(idx.end(), {0, uint16_t(i), uint16_t(i + 1)});
    }
    renderer.drawTriangles(sprite_->getTexture(), v.data(), v.size(), idx.data(), idx.size(),
                           sprite_->getBlendFunc());
}

Ptr<ProgressTo> ProgressTo::create(float duration, float percent) {
    return Ptr<ProgressTo>(new ProgressTo(duration, percent));
}

Ptr<Action> ProgressTo::clone() const {
    return create(getDuration(), to_);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    timer_ = dynamic_cast<ProgressTimer*>(target);
    // Read at the start, not at creation, so the run continues from the current percentage. On a
    // target that is no ProgressTimer, update does nothing.
    from_ = timer_ ? timer_->getPercentage() : 0;
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.25 gives 35. Results outside 0 to 100 are limited by setPercentage.
    if (timer_) timer_->setPercentage(from_ + (to_ - from_) * t);
}

Ptr<ProgressFromTo> ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    return Ptr<ProgressFromTo>(new ProgressFromTo(duration, fromPercent, toPercent));
}

Ptr<Action> ProgressFromTo::clone() const {
    return create(getDuration(), start_, to_);
}

void ProgressFromTo::startWithTarget(Node* target) {
    ProgressTo::startWithTarget(target);
    // Must follow the base call, which sets from_ to the timer's current percentage.
    from_ = start_;
}

}  // namespace engine

#pragma once
// Shapes kept in the node's own space and drawn in one call: lines and segments with a width, dashed
// lines, polygons (filled and outlined, convex or not), circles, dots. Colours are straight alpha.
// CustomDrawNode is the draw hook: a node whose draw runs a callback with the renderer.

#include <functional>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

class DrawNode : public Node {
  public:
    static Ptr<DrawNode> create();

    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color) { drawSegment(from, to, 1, color); }
    // width is the full width in points.
    void drawSegment(const Vec2& from, const Vec2& to, float width, const Color4F& color);
    void drawDashedLine(const Vec2& from, const Vec2& to, float dashLength, float width,
                        const Color4F& color);
    void drawPolygon(const Vec2* points, size_t count, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor) {
        drawPolygon(points.data(), points.size(), fill, borderWidth, borderColor);
    }
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4F& fill) {
        drawPolygon(points, fill, 0, {});
    }
    void drawPoly(const std::vector<Vec2>& points, bool closed, const Color4F& color, float width = 1);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color, float width = 1);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& fill);
    void drawCircle(const Vec2& center, float radius, int segments, const Color4F& color, float width = 1);
    void drawSolidCircle(const Vec2& center, float radius, int segments, const Color4F& fill);
    void drawDot(const Vec2& center, float radius, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& fill);
    void clear() { shapes_.clear(); }
    bool isEmpty() const { return shapes_.empty(); }

    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    TriangleList shapes_;  // node space, premultiplied colours
    TriangleList world_;   // scratch for drawing
    BlendFunc blend_;
};

class CustomDrawNode : public Node {
  public:
    using DrawCallback = std::function<void(Renderer& renderer, const AffineTransform& transform)>;
    static Ptr<CustomDrawNode> create(DrawCallback callback);
    void setCallback(DrawCallback cb) { callback_ = std::move(cb); }
    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    DrawCallback callback_;
};

}  // namespace engine

/*
 * Collects shapes as triangles in node space and sends them to the renderer in one call. The draw
 * functions append to shapes_ with premultiplied colours; draw copies the vertices into world_,
 * applying the transform and opacity there. The stored shapes stay unchanged between frames until
 * more are added or clear is called.
 */
#include "engine/draw_node.h"

namespace engine {

namespace {
// Passed when shapes are recorded, because the node's transform is applied only in draw.
const AffineTransform kIdentity;
}

Ptr<DrawNode> DrawNode::create() {
    return make<DrawNode>();
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float width, const Color4F& color) {
    shapes::segment(shapes_, kIdentity, from, to, width, premultiply(color));
}

void DrawNode::drawDashedLine(const Vec2& from, const Vec2& to, float dashLength, float width,
                              const Color4F& color) {
    shapes::dashedLine(shapes_, kIdentity, from, to, dashLength, width, premultiply(color));
}

void DrawNode::drawPolygon(const Vec2* points, size_t count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
    shapes::polygon(shapes_, kIdentity, points, count, premultiply(fill), borderWidth,
                    premultiply(borderColor));
}

void DrawNode::drawPoly(const std::vector<Vec2>& points, bool closed, const Color4F& color, float width) {
    shapes::polyline(shapes_, kIdentity, points.data(), points.size(), width, premultiply(color), closed);
}

// The two points are opposite corners: (0,0) and (4,2) give (0,0), (4,0), (4,2), (0,2), and
// closing the line adds the last side.
void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color, float width) {
    std::vector<Vec2> pts = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawPoly(pts, true, color, width);
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& fill) {
    std::vector<Vec2> pts = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawPolygon(pts, fill, 0, {});
}

// The transparent fill leaves only the outline.
void DrawNode::drawCircle(const Vec2& center, float radius, int segments, const Color4F& color, float width) {
    shapes::circle(shapes_, kIdentity, center, radius, segments, {0, 0, 0, 0}, width, premultiply(color));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, int segments, const Color4F& fill) {
    shapes::circle(shapes_, kIdentity, center, radius, segments, premultiply(fill), 0, {});
}

void DrawNode::drawDot(const Vec2& center, float radius, const Color4F& color) {
    shapes::dot(shapes_, kIdentity, center, radius, premultiply(color));
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& fill) {
    Vec2 pts[3] = {a, b, c};
    drawPolygon(pts, 3, fill, 0, {});
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& t) {
    if (shapes_.empty()) return;
    // The scratch list is a member so that its storage can be reused from frame to frame.
    world_.verts.resize(shapes_.verts.size());
    uint8_t op = getDisplayedOpacity();
    for (size_t i = 0; i < shapes_.verts.size(); ++i) {
        V2F_C4B_T2F v = shapes_.verts[i];
        v.pos = t.apply(v.pos);
        // Colours are premultiplied, so opacity must scale all four channels: at opacity 128 a
        // channel of 200 becomes 100. Working on a copy keeps the fade from compounding each
        // frame.
        if (op != 255) {
            v.color = {uint8_t(v.color.r * op / 255), uint8_t(v.color.g * op / 255),
                       uint8_t(v.color.b * op / 255), uint8_t(v.color.a * op / 255)};
        }
        world_.verts[i] = v;
    }
    // Vertices keep their order in world_, so the indices of shapes_ still fit.
    renderer.drawTriangles(nullptr, world_.verts.data(), world_.verts.size(), shapes_.indices.data(),
                           shapes_.indices.size(), blend_);
}

Ptr<CustomDrawNode> CustomDrawNode::create(DrawCallback callback) {
    Ptr<CustomDrawNode> n = make<CustomDrawNode>();
    n->callback_ = std::move(callback);
    return n;
}

void CustomDrawNode::draw(Renderer& renderer, const AffineTransform& transform) {
    if (callback_) callback_(renderer, transform);
}

}  // namespace engine

#include "tools/check_levels/level_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace check_levels {
namespace {

// Edge ends closer than this are the same vertex (chains are built from one vertex list, so shared ends are
// equal up to float rounding).
constexpr float kSameVertex = 1e-4f;

float distanceToSegment(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b) {
    const b2Vec2 ab = b - a;
    const float len2 = b2Dot(ab, ab);
    float t = len2 > 0 ? b2Dot(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return b2Distance(p, a + t * ab);
}

// Even-odd rule over a set of closed loops.
bool insideLoops(const std::vector<std::pair<b2Vec2, b2Vec2>>& edges, const b2Vec2& p) {
    bool inside = false;
    for (const auto& [a, b] : edges) {
        if ((a.y > p.y) != (b.y > p.y)) {
            const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > p.x) inside = !inside;
        }
    }
    return inside;
}

b2Vec2 edgeStart(const b2Fixture& f) {
    const auto* e = static_cast<const b2EdgeShape*>(f.GetShape());
    return f.GetBody()->GetWorldPoint(e->m_vertex1);
}
b2Vec2 edgeEnd(const b2Fixture& f) {
    const auto* e = static_cast<const b2EdgeShape*>(f.GetShape());
    return f.GetBody()->GetWorldPoint(e->m_vertex2);
}

// Distance from p to the boundary of one solid fixture, and whether p is inside it.
float fixtureDepth(const b2Fixture& f, const b2Vec2& p) {
    const b2Transform& xf = f.GetBody()->GetTransform();
    switch (f.GetType()) {
        case b2Shape::e_circle: {
            const auto* c = static_cast<const b2CircleShape*>(f.GetShape());
            const float d = b2Distance(p, b2Mul(xf, c->m_p));
            return d < c->m_radius ? c->m_radius - d : 0;
        }
        case b2Shape::e_polygon: {
            const auto* poly = static_cast<const b2PolygonShape*>(f.GetShape());
            if (!f.TestPoint(p)) return 0;
            float depth = std::numeric_limits<float>::max();
            for (int i = 0; i < poly->m_count; ++i) {
                const b2Vec2 a = b2Mul(xf, poly->m_vertices[i]);
                const b2Vec2 b = b2Mul(xf, poly->m_vertices[(i + 1) % poly->m_count]);
                depth = std::min(depth, distanceToSegment(p, a, b));
            }
            return depth;
        }
        default:
            return 0;
    }
}

bool segmentsCross(const b2Vec2& a, const b2Vec2& b, const b2Vec2& c, const b2Vec2& d, float slop) {
    // Proper crossings only: segments that meet at an end or run along each other touch, and so do ones that
    // cross within `slop` of an end (an edge laid over the seam between two grounds).
    const b2Vec2 r = b - a, s = d - c;
    const float den = b2Cross(r, s);
    if (std::fabs(den) < 1e-9f) return false;
    const float t = b2Cross(c - a, s) / den;
    const float u = b2Cross(c - a, r) / den;
    if (t <= 0 || t >= 1 || u <= 0 || u >= 1) return false;
    const b2Vec2 p = a + t * r;
    return std::min(b2Distance(p, a), b2Distance(p, b)) > slop &&
           std::min(b2Distance(p, c), b2Distance(p, d)) > slop;
}

// Penetration of two solid shapes from Box2D's own narrow phase: the most negative separation of the
// manifold, with the polygons' skin radius taken back out so that shapes laid edge to edge read 0.
float manifoldDepth(const b2Fixture& fa, const b2Fixture& fb) {
    const b2Transform& xa = fa.GetBody()->GetTransform();
    const b2Transform& xb = fb.GetBody()->GetTransform();
    const b2Shape* sa = fa.GetShape();
    const b2Shape* sb = fb.GetShape();
    b2Manifold m;
    m.pointCount = 0;
    bool swapped = false;
    using T = b2Shape::Type;
    auto collide = [&](const b2Shape* a, const b2Transform& xfa, const b2Shape* b, const b2Transform& xfb) {
        const T ka = a->GetType(), kb = b->GetType();
        if (ka == T::e_polygon && kb == T::e_polygon)
            b2CollidePolygons(&m, static_cast<const b2PolygonShape*>(a), xfa,
                              static_cast<const b2PolygonShape*>(b), xfb);
        else if (ka == T::e_polygon && kb == T::e_circle)
            b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(a), xfa,
                                      static_cast<const b2CircleShape*>(b), xfb);
        else if (ka == T::e_circle && kb == T::e_circle)
            b2CollideCircles(&m, static_cast<const b2CircleShape*>(a), xfa,
                             static_cast<const b2CircleShape*>(b), xfb);
        else if (ka == T::e_edge && kb == T::e_polygon)
            b2CollideEdgeAndPolygon(&m, static_cast<const b2EdgeShape*>(a), xfa,
                                    static_cast<const b2PolygonShape*>(b), xfb);
        else if (ka == T::e_edge && kb == T::e_circle)
            b2CollideEdgeAndCircle(&m, static_cast<const b2EdgeShape*>(a), xfa,
                                   static_cast<const b2CircleShape*>(b), xfb);
        else
            return false;
        return true;
    };
    if (!collide(sa, xa, sb, xb)) {
        if (!collide(sb, xb, sa, xa)) return 0;
        swapped = true;
    }
    if (m.pointCount == 0) return 0;
    b2WorldManifold wm;
    if (swapped)
        wm.Initialize(&m, xb, sb->m_radius, xa, sa->m_radius);
    else
        wm.Initialize(&m, xa, sa->m_radius, xb, sb->m_radius);
    // Box2D measures between the skins; shapes laid edge to edge read 0 with the skins taken back out.
    float worst = 0;
    for (int i = 0; i < m.pointCount; ++i)
        worst = std::min(worst, wm.separations[i] + sa->m_radius + sb->m_radius);
    return -worst;
}

}  // namespace

std::vector<std::pair<b2Vec2, b2Vec2>> closedLoopEdges(const b2Body* body) {
    std::vector<std::pair<b2Vec2, b2Vec2>> edges;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (f->GetType() == b2Shape::e_edge && !f->IsSensor()) edges.emplace_back(edgeStart(*f), edgeEnd(*f));
    if (edges.size() < 3) return {};
    // Every end must meet another edge's end.
    std::vector<b2Vec2> ends;
    for (const auto& [a, b] : edges) {
        ends.push_back(a);
        ends.push_back(b);
    }
    std::vector<bool> paired(ends.size(), false);
    for (size_t i = 0; i < ends.size(); ++i) {
        if (paired[i]) continue;
        for (size_t j = i + 1; j < ends.size(); ++j)
            if (!paired[j] && b2Distance(ends[i], ends[j]) < kSameVertex) {
                paired[i] = paired[j] = true;
                break;
            }
        if (!paired[i]) return {};
    }
    return edges;
}

float depthInside(const b2Body* body, const b2Vec2& point) {
    float depth = 0;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (!f->IsSensor()) depth = std::max(depth, fixtureDepth(*f, point));
    const auto loops = closedLoopEdges(body);
    if (!loops.empty() && insideLoops(loops, point)) {
        float d = std::numeric_limits<float>::max();
        for (const auto& [a, b] : loops)
            d = std::min(d, distanceToSegment(point, a, b));
        depth = std::max(depth, d);
    }
    return depth;
}

float clearance(const b2Body* body, const b2Vec2& point) {
    const float inside = depthInside(body, point);
    if (inside > 0) return -inside;
    float d = std::numeric_limits<float>::max();
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        const b2Transform& xf = body->GetTransform();
        switch (f->GetType()) {
            case b2Shape::e_circle: {
                const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
                d = std::min(d, b2Distance(point, b2Mul(xf, c->m_p)) - c->m_radius);
                break;
            }
            case b2Shape::e_polygon: {
                const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
                for (int i = 0; i < poly->m_count; ++i)
                    d = std::min(d, distanceToSegment(point, b2Mul(xf, poly->m_vertices[i]),
                                                      b2Mul(xf, poly->m_vertices[(i + 1) % poly->m_count])));
                break;
            }
            case b2Shape::e_edge:
                d = std::min(d, distanceToSegment(point, edgeStart(*f), edgeEnd(*f)));
                break;
            default:
                break;
        }
    }
    return d;
}

Crossing crossingDepth(const b2Body* a, const b2Body* b, float slop) {
    Crossing out;
    float depth = 0;
    for (const b2Fixture* fa = a->GetFixtureList(); fa; fa = fa->GetNext()) {
        if (fa->IsSensor()) continue;
        for (const b2Fixture* fb = b->GetFixtureList(); fb; fb = fb->GetNext()) {
            if (fb->IsSensor()) continue;
            if (!b2TestOverlap(fa->GetAABB(0), fb->GetAABB(0))) continue;
            if (fa->GetType() == b2Shape::e_edge && fb->GetType() == b2Shape::e_edge) {
                if (segmentsCross(edgeStart(*fa), edgeEnd(*fa), edgeStart(*fb), edgeEnd(*fb), slop))
                    out.edgesCross = true;
                continue;
            }
            depth = std::max(depth, manifoldDepth(*fa, *fb));
        }
    }
    // A shape wholly inside the other's closed outline touches none of its edges.
    auto buried = [](const b2Body* inner, const b2Body* outer) {
        float d = 0;
        for (const b2Fixture* f = inner->GetFixtureList(); f; f = f->GetNext()) {
            if (f->IsSensor() || f->GetType() == b2Shape::e_edge) continue;
            b2MassData md;
            f->GetShape()->ComputeMass(&md, 1);
            d = std::max(d, depthInside(outer, inner->GetWorldPoint(md.center)));
        }
        return d;
    };
    if (!closedLoopEdges(b).empty()) depth = std::max(depth, buried(a, b));
    if (!closedLoopEdges(a).empty()) depth = std::max(depth, buried(b, a));
    out.depth = depth;
    return out;
}

bool bodyBounds(const b2Body* body, b2AABB& out) {
    bool any = false;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* s = f->GetShape();
        for (int c = 0; c < s->GetChildCount(); ++c) {
            b2AABB box;
            s->ComputeAABB(&box, body->GetTransform(), c);
            if (!any)
                out = box;
            else
                out.Combine(box);
            any = true;
        }
    }
    return any;
}

bool firstHit(const b2World& world, const b2Vec2& from, const b2Vec2& to,
              const std::function<bool(const b2Fixture&)>& accept, b2Vec2& hit) {
    struct Callback : b2RayCastCallback {
        const std::function<bool(const b2Fixture&)>* accept = nullptr;
        bool any = false;
        b2Vec2 point{0, 0};
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2&, float fraction) override {
            if (!(*accept)(*f)) return -1;  // not a surface: go on through it
            any = true;
            point = p;
            return fraction;  // keep the nearest
        }
    } cb;
    cb.accept = &accept;
    if (b2DistanceSquared(from, to) <= 0) return false;
    world.RayCast(&cb, from, to);
    if (cb.any) hit = cb.point;
    return cb.any;
}

}  // namespace check_levels

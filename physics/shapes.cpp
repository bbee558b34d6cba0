/*
 * Turns raw points and sizes into Box2D shapes, or refuses them with a reason. Each maker runs its
 * checks first and writes to out last, so a false answer leaves the caller's shape as it was. A
 * box takes the polygon path: its turned corners go through the same welding, hull and area tests
 * as points from data.
 */
#include "physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

// Answers false whatever the reason, so a check can report and leave in one return; why may be
// null.
bool fail(const char** why, const char* reason) {
    if (why) *why = reason;
    return false;
}

// Twice the signed area of triangle o, a, b, above 0 for a left turn: (0,0), (1,0), (0,1) gives 1.
double cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

}  // namespace

bool isFiniteVec(const b2Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool isPlaceable(const b2Vec2& v) {
    return isFiniteVec(v) && std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate;
}

bool makePolygon(const b2Vec2* points, int count, b2PolygonShape& out, const char** why) {
    if (count < 3) return fail(why, "fewer than 3 vertices");
    if (count > b2_maxPolygonVertices) return fail(why, "more than 8 vertices");
    b2Vec2 ps[b2_maxPolygonVertices];
    int n = 0;
    const float weld = 0.5f * b2_linearSlop;
    for (int i = 0; i < count; ++i) {
        if (!isPlaceable(points[i])) return fail(why, "vertex not finite or out of range");
        bool unique = true;
        for (int j = 0; j < n; ++j) {
            if (b2DistanceSquared(points[i], ps[j]) < weld * weld) {
                unique = false;
                break;
            }
        }
        if (unique) ps[n++] = points[i];
    }
    if (n < 3) return fail(why, "vertices too close together");

    // Monotone chain: always terminates, and drops collinear points (cross <= 0).
    for (int i = 1; i < n; ++i) {  // insertion sort by x then y; at most 8 points
        for (int j = i; j > 0 && (ps[j].x < ps[j - 1].x || (ps[j].x == ps[j - 1].x && ps[j].y < ps[j - 1].y));
             --j)
            std::swap(ps[j], ps[j - 1]);
    }
    b2Vec2 hull[2 * b2_maxPolygonVertices];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        while (m >= 2 && cross(hull[m - 2], hull[m - 1], ps[i]) <= 0)
            --m;
        hull[m++] = ps[i];
    }
    // The upper chain runs back from right to left. Starting the limit at m + 1 keeps its pops
    // from eating into the finished lower chain: for a unit square the lower chain is (0,0),
    // (1,0), (1,1), and (1,0) is pushed again untested, then popped when (0,1) arrives.
    for (int i = n - 2, lower = m + 1; i >= 0; --i) {
        while (m >= lower && cross(hull[m - 2], hull[m - 1], ps[i]) <= 0)
            --m;
        hull[m++] = ps[i];
    }
    --m;  // the last point repeats the first
    if (m < 3) return fail(why, "collinear vertices");

    // Area and centroid the way Box2D computes them (triangles fanned from the first vertex).
    const b2Vec2 s = hull[0];
    double area = 0, cx = 0, cy = 0;
    for (int i = 1; i + 1 < m; ++i) {
        const double e1x = double(hull[i].x) - s.x, e1y = double(hull[i].y) - s.y;
        const double e2x = double(hull[i + 1].x) - s.x, e2y = double(hull[i + 1].y) - s.y;
        const double a = 0.5 * (e1x * e2y - e1y * e2x);
        area += a;
        cx += a * (e1x + e2x) / 3.0;
        cy += a * (e1y + e2y) / 3.0;
    }
    // Negated so that a NaN area is refused as well.
    if (!(area > kMinPolygonArea)) return fail(why, "area too small");
    // Welding only merges points closer than half a slop, so a pair between half and one slop
    // apart gets this far and is refused here.
    for (int i = 0; i < m; ++i) {
        const b2Vec2 edge = hull[(i + 1) % m] - hull[i];
        if (edge.LengthSquared() < kMinEdgeLength * kMinEdgeLength) return fail(why, "edge too short");
    }

    out.m_count = m;
    for (int i = 0; i < m; ++i) {
        out.m_vertices[i] = hull[i];
        // Crossing with 1 turns the edge clockwise, which points outward on a counter-clockwise
        // hull: a bottom edge (1,0) gives (0,-1).
        b2Vec2 normal = b2Cross(hull[(i + 1) % m] - hull[i], 1.0f);
        normal.Normalize();
        out.m_normals[i] = normal;
    }
    out.m_centroid.Set(float(cx / area) + s.x, float(cy / area) + s.y);
    out.m_radius = b2_polygonRadius;
    return true;
}

// The centre has no check of its own, since makePolygon tests the finished corners. A zero half
// extent fails there too: the corners weld down to two points or fewer.
bool makeBox(float hw, float hh, const b2Vec2& centre, float angle, b2PolygonShape& out, const char** why) {
    if (!std::isfinite(hw) || !std::isfinite(hh) || !std::isfinite(angle))
        return fail(why, "size not finite");
    if (hw > kMaxLength || hh > kMaxLength) return fail(why, "size out of range");
    b2Rot q(angle);
    const b2Vec2 corners[4] = {b2Vec2(-hw, -hh), b2Vec2(hw, -hh), b2Vec2(hw, hh), b2Vec2(-hw, hh)};
    b2Vec2 pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = b2Mul(q, corners[i]) + centre;
    return makePolygon(pts, 4, out, why);
}

bool makeEdge(const b2Vec2& a, const b2Vec2& b, b2EdgeShape& out, const char** why) {
    if (!isPlaceable(a) || !isPlaceable(b)) return fail(why, "vertex not finite or out of range");
    if (b2DistanceSquared(a, b) < kMinEdgeLength * kMinEdgeLength) return fail(why, "edge too short");
    out.SetTwoSided(a, b);  // sets both vertices and makes it two-sided
    return true;
}

bool makeCircle(const b2Vec2& centre, float radius, b2CircleShape& out, const char** why) {
    if (!isPlaceable(centre)) return fail(why, "centre not finite or out of range");
    if (!std::isfinite(radius) || radius < 0) return fail(why, "radius not finite or negative");
    if (radius > kMaxLength) return fail(why, "radius out of range");
    out.m_p = centre;
    out.m_radius = radius;
    return true;
}

}  // namespace physics

#include "physics/buoyancy.h"

#include <algorithm>
#include <cmath>

#include "physics/world.h"

namespace physics {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A circle's centre at depth l below the surface: the part under it is a circular segment (or all of it).
float submergedCircle(const b2CircleShape& circle, const b2Vec2& normal, float offset, const b2Transform& xf,
                      b2Vec2* centroid) {
    const double r = circle.m_radius;
    if (!(r > 0)) return 0;
    const b2Vec2 p = b2Mul(xf, circle.m_p);
    const double l = double(offset) - double(b2Dot(normal, p));
    if (l < -r + double(b2_epsilon)) return 0;  // dry
    if (l > r) {
        if (centroid) *centroid = p;
        return float(kPi * r * r);
    }
    const double chord2 = std::max(0.0, r * r - l * l);  // (half chord)^2
    const double area = r * r * (std::asin(std::clamp(l / r, -1.0, 1.0)) + kPi / 2) + l * std::sqrt(chord2);
    if (!(area > 0)) return 0;
    // The dry cap's first moment about the centre is 2/3 (r^2 - l^2)^1.5; the wet part balances it on the
    // other side of the centre.
    const double shift = -2.0 / 3.0 * std::pow(chord2, 1.5) / area;
    if (centroid) *centroid = p + float(shift) * normal;
    return float(area);
}

// The wet part of a convex polygon is the polygon cut by the surface line: from the point where the outline
// dives under, along the wet vertices, to the point where it comes out; its area is summed as a fan of
// triangles from the dive point.
float submergedPolygon(const b2PolygonShape& poly, const b2Vec2& normal, float offset, const b2Transform& xf,
                       b2Vec2* centroid) {
    const int n = poly.m_count;
    if (n < 3 || n > b2_maxPolygonVertices) return 0;
    const b2Vec2* v = poly.m_vertices;
    // The plane in the polygon's own coordinates.
    const b2Vec2 normalL = b2MulT(xf.q, normal);
    const float offsetL = offset - b2Dot(normal, xf.p);

    float depth[b2_maxPolygonVertices];
    int crossings = 0, into = -1, out = -1;
    bool lastUnder = false;
    for (int i = 0; i < n; ++i) {
        depth[i] = b2Dot(normalL, v[i]) - offsetL;
        const bool under = depth[i] < -b2_epsilon;
        if (i > 0) {
            if (under && !lastUnder) {
                into = i - 1;
                ++crossings;
            } else if (!under && lastUnder) {
                out = i - 1;
                ++crossings;
            }
        }
        lastUnder = under;
    }
    if (crossings == 0) {
        if (!lastUnder) return 0;
        b2MassData md;
        poly.ComputeMass(&md, 1);
        if (centroid) *centroid = b2Mul(xf, md.center);
        return md.mass;
    }
    if (crossings == 1) {
        // The other crossing is on the closing edge, from the last vertex back to the first.
        if (into == -1)
            into = n - 1;
        else
            out = n - 1;
    }
    if (into < 0 || out < 0) return 0;  // not convex: cannot happen for a Box2D polygon

    const int into2 = (into + 1) % n, out2 = (out + 1) % n;
    const float intoLambda = -depth[into] / (depth[into2] - depth[into]);
    const float outLambda = -depth[out] / (depth[out2] - depth[out]);
    const b2Vec2 intoVec = (1 - intoLambda) * v[into] + intoLambda * v[into2];
    const b2Vec2 outVec = (1 - outLambda) * v[out] + outLambda * v[out2];

    float area = 0;
    b2Vec2 centre(0, 0);
    b2Vec2 p2 = v[into2];
    for (int i = into2; i != out2;) {
        i = (i + 1) % n;
        const b2Vec2 p3 = i == out2 ? outVec : v[i];
        const float a = 0.5f * b2Cross(p2 - intoVec, p3 - intoVec);
        area += a;
        centre += (a / 3.0f) * (intoVec + p2 + p3);
        p2 = p3;
    }
    if (!(area > 0)) return 0;
    if (centroid) *centroid = b2Mul(xf, (1.0f / area) * centre);
    return area;
}

}  // namespace

float computeSubmergedArea(const b2Shape& shape, const b2Vec2& normal, float offset, const b2Transform& xf,
                           b2Vec2* centroid) {
    switch (shape.GetType()) {
        case b2Shape::e_circle:
            return submergedCircle(static_cast<const b2CircleShape&>(shape), normal, offset, xf, centroid);
        case b2Shape::e_polygon:
            return submergedPolygon(static_cast<const b2PolygonShape&>(shape), normal, offset, xf, centroid);
        default:
            return 0;  // edges and chains hold no water
    }
}

BuoyancyController::BuoyancyController(const BuoyancyControllerDef& def) : settings(def) {}

bool BuoyancyController::addBody(b2Body* body) {
    if (!body || index_.count(body)) return false;
    index_.emplace(body, bodies_.size());
    bodies_.push_back(body);
    return true;
}

bool BuoyancyController::removeBody(b2Body* body) {
    auto it = index_.find(body);
    if (it == index_.end()) return false;
    const size_t at = it->second;
    index_.erase(it);
    if (at + 1 != bodies_.size()) {
        bodies_[at] = bodies_.back();
        index_[bodies_[at]] = at;
    }
    bodies_.pop_back();
    return true;
}

void BuoyancyController::clear() {
    bodies_.clear();
    index_.clear();
}

void BuoyancyController::bodyDestroyed(b2Body* body) {
    removeBody(body);
}

void BuoyancyController::step(World& world, float) {
    if (bodies_.empty()) return;
    const b2Vec2 g = settings.takeWorldGravity ? world.get().GetGravity() : settings.ownGravity;
    for (b2Body* body : bodies_)
        applyTo(body, g);
}

void BuoyancyController::applyTo(b2Body* body, const b2Vec2& g) const {
    if (!body || !body->IsAwake() || !body->GetFixtureList()) return;
    const b2Transform& xf = body->GetTransform();
    float area = 0, mass = 0;
    b2Vec2 areaMoment(0, 0), massMoment(0, 0);
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2Vec2 c(0, 0);
        const float a =
            computeSubmergedArea(*f->GetShape(), settings.surfaceNormal, settings.surfaceOffset, xf, &c);
        if (!(a > 0)) continue;
        const float w = settings.weighByDensity ? f->GetDensity() : 1.0f;
        area += a;
        areaMoment += a * c;
        mass += w * a;
        massMoment += (w * a) * c;
    }
    if (area < kMinArea || body->GetType() != b2_dynamicBody) return;
    const b2Vec2 areaCentroid = (1.0f / area) * areaMoment;
    // Fixtures of density 0 weigh nothing: the lift then acts at the wet part's centre.
    const b2Vec2 massCentroid = mass > 0 ? (1.0f / mass) * massMoment : areaCentroid;
    body->SetAwake(true);

    const b2Vec2 lift = (-settings.fluidDensity * area) * g;
    body->ApplyForce(lift, massCentroid, false);

    b2Vec2 drag = body->GetLinearVelocityFromWorldPoint(areaCentroid) - settings.flowVelocity;
    drag *= -settings.linearDragFactor * area;
    body->ApplyForce(drag, areaCentroid, false);

    // b2Body::GetInertia is about the body's origin, as the damping wants.
    const float m = body->GetMass();
    if (m > 0)
        body->ApplyTorque(
            -body->GetInertia() / m * area * body->GetAngularVelocity() * settings.angularDragFactor, false);
}

}  // namespace physics

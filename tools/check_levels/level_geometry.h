#pragma once
// Geometry questions the level check asks of a built world: is a point inside solid ground, how deep do two
// static shapes cross, where is the first surface under a point. All in metres, Box2D's axes (y up).

#include <box2d/box2d.h>

#include <functional>
#include <vector>

namespace check_levels {

// A body's edge fixtures that close into loops (a closed chain outlines solid ground). Empty when any edge
// end is left open: an open chain is a line, with no inside.
std::vector<std::pair<b2Vec2, b2Vec2>> closedLoopEdges(const b2Body* body);

// How far inside the body's solid the point lies (metres, > 0), or 0 when it is outside or on the boundary.
// Polygons and circles are solid; so is the inside of closed edge loops. Sensor fixtures are not solid.
float depthInside(const b2Body* body, const b2Vec2& point);

// Distance from the point to the nearest non-sensor shape of the body (edges included); negative, the depth,
// when the point is inside its solid.
float clearance(const b2Body* body, const b2Vec2& point);

// How far the two bodies' non-sensor shapes cross each other (metres, > 0; 0 when they at most touch), and
// whether edges of theirs cross (edges have no depth: a crossing counts unless it lies within `slop` of an
// edge's end).
struct Crossing {
    float depth = 0;
    bool edgesCross = false;
};
Crossing crossingDepth(const b2Body* a, const b2Body* b, float slop);

// The world AABB of the body's fixtures; false when it has none.
bool bodyBounds(const b2Body* body, b2AABB& out);

// The first non-sensor fixture the segment from `from` to `to` hits (with `accept` to leave bodies out), as a
// fraction of the way; false when nothing is hit.
bool firstHit(const b2World& world, const b2Vec2& from, const b2Vec2& to,
              const std::function<bool(const b2Fixture&)>& accept, b2Vec2& hit);

}  // namespace check_levels

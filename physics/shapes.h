#pragma once
// Shapes checked before they reach Box2D. Box2D trusts its input: a polygon of more than 8 points overruns
// its buffers, a collinear or tiny one divides by a zero area, and non-finite or huge numbers poison the
// broad phase. Every shape the game makes from data goes through these makers; each answers false with a
// short reason when the shape cannot be built, and the caller skips it.

#include <box2d/box2d.h>

namespace physics {

// Largest |coordinate| in metres we hand Box2D (about 100 km): beyond it float contacts lose all precision.
constexpr float kMaxCoordinate = 1.0e5f;
// Largest length (radius, half extent) in metres.
constexpr float kMaxLength = 1.0e4f;
// Largest fixture density (kg per square metre); the game's are near 1. Beyond it masses overflow.
constexpr float kMaxDensity = 1.0e6f;
// Smallest polygon area in square metres; far above the zero-area limit Box2D divides by, far below any
// piece of a level (one file unit squared is about 1e-3).
constexpr float kMinPolygonArea = 1.0e-5f;
// Shortest edge, as Box2D's own welding tolerance.
constexpr float kMinEdgeLength = b2_linearSlop;

bool isFiniteVec(const b2Vec2& v);
// Finite and within kMaxCoordinate on both axes.
bool isPlaceable(const b2Vec2& v);

// Convex hull of the points (3 to b2_maxPolygonVertices of them), counter-clockwise, close points welded
// and collinear ones dropped; the shape is filled in directly so Box2D's asserting Set is never reached.
bool makePolygon(const b2Vec2* points, int count, b2PolygonShape& out, const char** why = nullptr);
// Axis-aligned box of half extents hw, hh around centre, turned by angle (radians).
bool makeBox(float hw, float hh, const b2Vec2& centre, float angle, b2PolygonShape& out,
             const char** why = nullptr);
// Two-sided edge from a to b.
bool makeEdge(const b2Vec2& a, const b2Vec2& b, b2EdgeShape& out, const char** why = nullptr);
// Circle around centre; a radius of 0 is allowed (a point that still collides with polygons).
bool makeCircle(const b2Vec2& centre, float radius, b2CircleShape& out, const char** why = nullptr);

}  // namespace physics

/*
 * Checks the functions that fill Box2D shapes from plain numbers: usable input must give a shape
 * the solver can work with, anything else must return false. Polygons go through a table of cases.
 * A refused case ends once its reason has been checked, while an accepted one has its corners,
 * normals, centroid and mass examined. Edges, circles and boxes are tried with direct calls in one
 * test.
 */
#include "physics/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Every ordered comparison with NaN is false, so a check of the form "x < low or x > high" lets it
// pass. That is why NaN has cases of its own beside infinity.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct PolygonCase {
    const char* what;
    std::vector<b2Vec2> points;
    bool ok;
    int hullCount;  // when ok
};

class PolygonCases : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(PolygonCases, BuildsOnlyWhatBox2DCanUse) {
    const PolygonCase& c = GetParam();
    b2PolygonShape shape;
    // Starts as null so that the refused branch proves makePolygon itself supplied a reason.
    const char* why = nullptr;
    const bool ok = physics::makePolygon(c.points.data(), int(c.points.size()), shape, &why);
    ASSERT_EQ(ok, c.ok) << c.what << (why ? std::string(": ") + why : std::string());
    if (!ok) {
        EXPECT_NE(why, nullptr);
        return;
    }
    ASSERT_EQ(shape.m_count, c.hullCount);
    // Counter-clockwise, convex, unit normals pointing out, centroid inside: what Box2D's solver assumes.
    for (int i = 0; i < shape.m_count; ++i) {
        // Indices wrap around: with three vertices, i = 2 gives a = vertex 2, b = vertex 0 and
        // next = vertex 1.
        const b2Vec2 a = shape.m_vertices[i], b = shape.m_vertices[(i + 1) % shape.m_count];
        const b2Vec2 next = shape.m_vertices[(i + 2) % shape.m_count];
        // A left turn at every corner means counter-clockwise and convex. In the plain triangle
        // the edges (1, 0) and (-1, 1) give 1 * 1 - 0 * -1 = 1.
        EXPECT_GT(b2Cross(b - a, next - b), 0.0f) << c.what;
        EXPECT_NEAR(shape.m_normals[i].Length(), 1.0f, 1e-5f);
        // Normal i belongs to the edge that starts at a. The centroid lies on the inner side, so
        // an outward normal gives a negative product: (0, -1) with (1/3, 1/3) is -1/3.
        EXPECT_LT(b2Dot(shape.m_normals[i], shape.m_centroid - a), 0.0f) << c.what;
    }
    // Box2D's own mass computation must agree (it asserts on a zero area).
    b2MassData md;
    shape.ComputeMass(&md, 1.0f);
    EXPECT_GT(md.mass, 0.0f);
    EXPECT_TRUE(std::isfinite(md.I));
}

// Refused cases carry a hull count of 0, which is not read. Eight and nine vertices sit on either
// side of Box2D's usual limit of 8 per polygon.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PolygonCases,
    ::testing::Values(
        PolygonCase{"triangle", {{0, 0}, {1, 0}, {0, 1}}, true, 3},
        PolygonCase{"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true, 4},
        PolygonCase{"non-convex becomes its hull", {{0, 0}, {2, 0}, {1, 0.2f}, {2, 2}, {0, 2}}, true, 4},
        PolygonCase{
            "eight vertices",
            {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}},
            true,
            8},
        PolygonCase{"collinear point dropped", {{0, 0}, {1, 0}, {2, 0}, {0, 1}}, true, 3},
        PolygonCase{"two vertices", {{0, 0}, {1, 0}}, false, 0},
        PolygonCase{"nine vertices",
                    {{1, 0},
                     {0.7f, 0.7f},
                     {0, 1},
                     {-0.7f, 0.7f},
                     {-1, 0},
                     {-0.7f, -0.7f},
                     {0, -1},
                     {0.7f, -0.7f},
                     {0.9f, -0.3f}},
                    false,
                    0},
        PolygonCase{"all collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, false, 0},
        PolygonCase{"repeated vertices", {{0, 0}, {0, 0}, {1, 1}, {1, 1}}, false, 0},
        PolygonCase{"tiny", {{0, 0}, {0.003f, 0}, {0, 0.003f}}, false, 0},
        PolygonCase{"sliver", {{0, 0}, {10, 0}, {5, 0.000001f}}, false, 0},
        PolygonCase{"NaN vertex", {{0, 0}, {1, 0}, {kNaN, 1}}, false, 0},
        PolygonCase{"infinite vertex", {{0, 0}, {1, 0}, {0, kInf}}, false, 0},
        PolygonCase{"far away", {{0, 0}, {1e9f, 0}, {0, 1e9f}}, false, 0}));

TEST(Shapes, EdgesAndCirclesRefuseWhatWouldBreakContacts) {
    b2EdgeShape edge;
    EXPECT_TRUE(physics::makeEdge({0, 0}, {1, 0}, edge));
    EXPECT_EQ(edge.m_vertex2, b2Vec2(1, 0));
    // Points that coincide or nearly do are refused: such an edge has no dependable direction to
    // derive a normal from.
    EXPECT_FALSE(physics::makeEdge({0, 0}, {0, 0}, edge));
    EXPECT_FALSE(physics::makeEdge({0, 0}, {0.001f, 0}, edge));
    EXPECT_FALSE(physics::makeEdge({0, 0}, {kNaN, 0}, edge));

    b2CircleShape circle;
    EXPECT_TRUE(physics::makeCircle({1, 2}, 0.5f, circle));
    EXPECT_FLOAT_EQ(circle.m_radius, 0.5f);
    // A radius of zero is accepted, so the lower limit is inclusive; only negative radii are
    // refused.
    EXPECT_TRUE(physics::makeCircle({0, 0}, 0, circle));
    EXPECT_FALSE(physics::makeCircle({0, 0}, -1, circle));
    EXPECT_FALSE(physics::makeCircle({0, 0}, kNaN, circle));
    EXPECT_FALSE(physics::makeCircle({0, 0}, 1e30f, circle));
    EXPECT_FALSE(physics::makeCircle({kInf, 0}, 1, circle));

    b2PolygonShape box;
    EXPECT_TRUE(physics::makeBox(1, 0.5f, {2, 0}, 0.3f, box));
    // The angle turns the box about its own centre. Turned about the origin, the centroid would
    // move to x = 2 * cos(0.3), about 1.91.
    EXPECT_NEAR(box.m_centroid.x, 2.0f, 1e-5f);
    EXPECT_FALSE(physics::makeBox(0, 1, {0, 0}, 0, box));
}

}  // namespace

#include "physics/buoyancy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "physics/shapes.h"
#include "physics/world.h"

namespace {

constexpr float kPi = 3.14159265358979f;

b2Transform placed(b2Vec2 at, float angle) {
    return b2Transform(at, b2Rot(angle));
}

// The wet part of a circle of radius r whose centre lies l below the surface, from the circular segment's
// own formulas: a segment of central angle t has area r^2 (t - sin t) / 2 and its centroid
// 4 r sin^3(t/2) / (3 (t - sin t)) from the centre.
struct Wet {
    float area, below;  // below: how far the wet part's centroid lies under the centre
};
Wet wetCircle(double r, double l) {
    auto segment = [r](double t, double& area, double& dist) {
        area = r * r * (t - std::sin(t)) / 2;
        dist = area > 0 ? 4 * r * std::pow(std::sin(t / 2), 3) / (3 * (t - std::sin(t))) : 0;
    };
    if (l <= -r) return {0, 0};
    if (l >= r) return {float(kPi * r * r), 0};
    double area, dist;
    if (l <= 0) {  // the wet part is the segment under the chord
        segment(2 * std::acos(-l / r), area, dist);
        return {float(area), float(dist)};
    }
    // The whole circle less the dry segment above: the wet part's moment balances the dry one's.
    segment(2 * std::acos(l / r), area, dist);
    const double wet = kPi * r * r - area;
    return {float(wet), float(area * dist / wet)};
}

TEST(SubmergedArea, CirclesAtEveryDepthMatchTheSegmentFormulas) {
    struct Case {
        float r, l;  // radius, depth of the centre below the surface
    };
    const Case cases[] = {{1, 0},     {2, 0},       {0.5f, 0}, {1, 0.5f}, {1, -0.5f}, {1, 0.99f},
                          {1, -0.9f}, {0.3f, 0.1f}, {1, 1},    {1, 1.5f}, {1, -1.5f}, {1, -0.999f}};
    for (const Case& c : cases) {
        for (b2Vec2 normal : {b2Vec2(0, 1), b2Vec2(std::sqrt(0.5f), std::sqrt(0.5f)), b2Vec2(1, 0)}) {
            SCOPED_TRACE(testing::Message()
                         << "r " << c.r << " l " << c.l << " normal " << normal.x << "," << normal.y);
            b2CircleShape circle;
            circle.m_radius = c.r;
            circle.m_p.Set(0.25f, -0.5f);  // off the body's origin, so the transform counts
            const b2Transform xf = placed({3, 2}, 0.7f);
            const b2Vec2 centre = b2Mul(xf, circle.m_p);
            const float offset = b2Dot(normal, centre) + c.l;
            const b2Vec2 untouched(-99, -99);
            b2Vec2 centroid = untouched;
            const float area = physics::computeSubmergedArea(circle, normal, offset, xf, &centroid);
            const Wet want = wetCircle(c.r, c.l);
            EXPECT_NEAR(area, want.area, 2e-5f * c.r * c.r);
            if (want.area == 0) {
                EXPECT_EQ(centroid, untouched);
                continue;
            }
            const b2Vec2 expected = centre - want.below * normal;
            EXPECT_NEAR(centroid.x, expected.x, 2e-5f * c.r);
            EXPECT_NEAR(centroid.y, expected.y, 2e-5f * c.r);
        }
    }
}

TEST(SubmergedArea, HalfAGroundedBallIsHalfItsDiscWithTheCentroidFourRThirdPiBelow) {
    b2CircleShape ball;
    ball.m_radius = 0.6f;
    b2Vec2 centroid;
    const float area = physics::computeSubmergedArea(ball, {0, 1}, 5, placed({1, 5}, 0), &centroid);
    EXPECT_NEAR(area, 0.6f * 0.6f * kPi / 2, 1e-6f);
    EXPECT_NEAR(centroid.x, 1, 1e-6f);
    EXPECT_NEAR(centroid.y, 5 - 4 * 0.6f / (3 * kPi), 1e-6f);
}

TEST(SubmergedArea, PolygonsAgainstTheirClosedForms) {
    b2PolygonShape box, square, triangle;
    ASSERT_TRUE(physics::makeBox(1, 0.5f, {0, 0}, 0, box));        // 2 x 1
    ASSERT_TRUE(physics::makeBox(0.5f, 0.5f, {0, 0}, 0, square));  // 1 x 1
    const b2Vec2 tri[] = {{-1, 1}, {1, 1}, {0, -1}};               // apex down, area 2
    ASSERT_TRUE(physics::makePolygon(tri, 3, triangle));
    const float d = std::sqrt(0.5f);  // half diagonal of the unit square
    struct Case {
        const char* what;
        const b2PolygonShape* shape;
        b2Vec2 at;
        float angle, surface;  // surface: height of the water line (normal straight up)
        float area;
        b2Vec2 centroid;
    };
    const Case cases[] = {
        {"box half under", &box, {0, 0}, 0, 0, 1, {0, -0.25f}},
        {"box three quarters under", &box, {0, 0}, 0, 0.25f, 1.5f, {0, -0.125f}},
        {"box a quarter under", &box, {0, 0}, 0, -0.25f, 0.5f, {0, -0.375f}},
        {"box wholly under uses its own centroid", &box, {0, 0}, 0, 0.75f, 2, {0, 0}},
        {"box just dry", &box, {0, 0}, 0, -0.75f, 0, {0, 0}},
        {"box moved and half under", &box, {3, 2}, 0, 2, 1, {3, 1.75f}},
        {"box on its end, half under", &box, {0, 0}, kPi / 2, 0, 1, {0, -0.5f}},
        {"box upside down", &box, {0, 0}, kPi, 0, 1, {0, -0.25f}},
        {"diamond half under", &square, {0, 0}, kPi / 4, 0, 0.5f, {0, -d / 3}},
        {"diamond tip under", &square, {0, 0}, kPi / 4, -d / 2, 0.125f, {0, -d + d / 3}},
        {"triangle tip under", &triangle, {0, 0}, 0, 0, 0.5f, {0, -1.0f / 3}},
        {"triangle moved, all but a strip under", &triangle, {1, 1}, 0, 1.5f, 1.125f, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b2Vec2 centroid(-99, -99);
        const float area =
            physics::computeSubmergedArea(*c.shape, {0, 1}, c.surface, placed(c.at, c.angle), &centroid);
        EXPECT_NEAR(area, c.area, 1e-5f);
        if (c.area == 0) {
            EXPECT_EQ(centroid, b2Vec2(-99, -99));
            continue;
        }
        EXPECT_NEAR(centroid.x, c.centroid.x, 1e-5f);
        EXPECT_NEAR(centroid.y, c.centroid.y, 1e-5f);
    }
}

// Whatever the polygon, its vertex order and the plane, the wet part and the dry part (the same plane seen
// from the other side) make up the whole polygon, in area and in moment. This walks the cases where the
// water line crosses the edge that closes the outline, which a fixed table may miss.
TEST(SubmergedArea, WetAndDryPartsMakeUpTheWholePolygon) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    int cut = 0;
    for (int round = 0; round < 400; ++round) {
        b2Vec2 pts[8];
        const int n = 3 + round % 6;
        for (int i = 0; i < n; ++i)
            pts[i].Set(u(rng) * 2, u(rng));
        b2PolygonShape poly;
        if (!physics::makePolygon(pts, n, poly)) continue;
        b2MassData whole;
        poly.ComputeMass(&whole, 1);
        const float angle = u(rng) * kPi;
        const b2Vec2 normal(std::cos(angle), std::sin(angle));
        const b2Transform xf = placed({u(rng) * 5, u(rng) * 5}, u(rng) * kPi);
        const float offset = b2Dot(normal, b2Mul(xf, whole.center)) + u(rng);
        b2Vec2 wetC(0, 0), dryC(0, 0);
        const float wet = physics::computeSubmergedArea(poly, normal, offset, xf, &wetC);
        const float dry = physics::computeSubmergedArea(poly, -normal, -offset, xf, &dryC);
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_GE(wet, 0);
        EXPECT_GE(dry, 0);
        EXPECT_NEAR(wet + dry, whole.mass, 2e-4f * whole.mass + 1e-5f);
        const b2Vec2 moment = wet * wetC + dry * dryC;
        const b2Vec2 wholeMoment = whole.mass * b2Mul(xf, whole.center);
        EXPECT_NEAR(moment.x, wholeMoment.x, 2e-3f);
        EXPECT_NEAR(moment.y, wholeMoment.y, 2e-3f);
        if (wet > 0 && dry > 0) ++cut;
    }
    EXPECT_GT(cut, 100);  // most planes really cut the polygon
}

TEST(SubmergedArea, EdgesHoldNoWater) {
    b2EdgeShape edge;
    ASSERT_TRUE(physics::makeEdge({-1, -1}, {1, -1}, edge));
    b2Vec2 centroid(5, 5);
    EXPECT_EQ(physics::computeSubmergedArea(edge, {0, 1}, 10, placed({0, 0}, 0), &centroid), 0);
    EXPECT_EQ(centroid, b2Vec2(5, 5));
}

// ---------- the controller in a world ----------

struct Pool {
    explicit Pool(b2Vec2 gravity = {0, -10}, physics::BuoyancyControllerDef def = water()) : world(gravity) {
        controller = static_cast<physics::BuoyancyController*>(
            world.addController(std::make_unique<physics::BuoyancyController>(def)));
    }
    static physics::BuoyancyControllerDef water() {
        physics::BuoyancyControllerDef def;
        def.fluidDensity = 0.7f;
        def.linearDragFactor = 5;
        def.angularDragFactor = 2;
        return def;  // surface at y = 0
    }
    b2Body* box(b2Vec2 at, float density, float hw = 0.5f, float hh = 0.5f) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = at;
        b2Body* body = world.createBody(def);
        b2PolygonShape shape;
        physics::makeBox(hw, hh, {0, 0}, 0, shape);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = density;
        world.createFixture(body, fd);
        return body;
    }
    void run(float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i)
            world.step(1.0f / 60, 8, 3);
    }
    physics::World world;
    physics::BuoyancyController* controller = nullptr;
};

TEST(Buoyancy, ABodyFloatsWithItsShareOfDensityUnderWaterAndAHeavyOneSinks) {
    struct Case {
        float density;
        float restingY;  // the box is 1 m tall; the water line is at 0
    };
    // Every fixture weighs as density 1 in the water: a box of density 0.35 in a fluid of 0.7 floats half
    // under, one of 0.525 three quarters under; one of 1 keeps sinking.
    const Case cases[] = {{0.35f, 0}, {0.525f, -0.25f}, {0.175f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        Pool pool;
        b2Body* box = pool.box({0, 2}, c.density);
        ASSERT_TRUE(pool.controller->addBody(box));
        pool.run(10);
        EXPECT_NEAR(box->GetPosition().y, c.restingY, 0.02f);
        EXPECT_NEAR(box->GetLinearVelocity().y, 0, 0.02f);
        EXPECT_TRUE(box->IsAwake());  // lifted every step: a floating body does not fall asleep
    }
    Pool pool;
    b2Body* stone = pool.box({0, 2}, 1);
    pool.controller->addBody(stone);
    pool.run(5);
    // Wholly under: weight 10 N against a lift of 7 N, held back by the drag at 5 N per m/s.
    EXPECT_LT(stone->GetPosition().y, -3);
    EXPECT_NEAR(stone->GetLinearVelocity().y, -0.6f, 0.01f);
}

TEST(Buoyancy, TheForceActsInTheSameStepAndNotBelowTheSurfaceContactArea) {
    // No world gravity: only the controller's own gravity can move the box, and the lift it computes from it
    // pushes up. The box rests on the water line with a sliver of depth under it.
    physics::BuoyancyControllerDef def = Pool::water();
    def.takeWorldGravity = false;
    def.ownGravity.Set(0, -10);
    def.linearDragFactor = 0;
    struct Case {
        float depth;  // of the box's bottom under the water line, metres
        bool lifted;
    };
    // The box is 2 m wide: a depth of 3e-5 m wets 6e-5 m^2 (below the 7e-5 threshold), 5e-5 m wets 1e-4.
    for (const Case& c : {Case{3e-5f, false}, Case{5e-5f, true}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.depth);
        Pool pool({0, 0}, def);
        b2Body* box = pool.box({0, 0.5f - c.depth}, 1, 1, 0.5f);
        pool.controller->addBody(box);
        const float dt = 1.0f / 60;
        pool.world.step(dt, 8, 3);
        const float expected = c.lifted ? 0.7f * 2 * c.depth * 10 / box->GetMass() * dt : 0;
        EXPECT_NEAR(box->GetLinearVelocity().y, expected, 1e-4f * expected + 1e-7f);
        EXPECT_NEAR(box->GetAngularVelocity(), 0, 1e-6f);  // lifted at the wet part's centre: no spin
    }
}

TEST(Buoyancy, TheFlowCarriesAFloatingBodyAndTheWaterDampsItsSpin) {
    physics::BuoyancyControllerDef def = Pool::water();
    def.flowVelocity.Set(1.5f, 0);
    Pool river(b2Vec2(0, -10), def);
    b2Body* log = river.box({0, 0}, 0.35f);
    river.controller->addBody(log);
    river.run(6);
    EXPECT_GT(log->GetPosition().x, 4);
    EXPECT_NEAR(log->GetLinearVelocity().x, 1.5f, 0.05f);

    // The same spin in the water and in the air: the water takes most of it away.
    Pool pond({0, 0});
    b2Body* wet = pond.box({0, 0}, 0.35f);
    b2Body* dry = pond.box({5, 5}, 0.35f);
    for (b2Body* b : {wet, dry}) {
        b->SetAngularVelocity(3);
        pond.controller->addBody(b);
    }
    pond.run(1);
    EXPECT_NEAR(dry->GetAngularVelocity(), 3, 1e-4f);
    EXPECT_LT(std::fabs(wet->GetAngularVelocity()), 1.0f);
}

TEST(Buoyancy, ASleepingBodyGetsNoLiftUntilSomethingWakesIt) {
    Pool pool({0, 0}, [] {
        physics::BuoyancyControllerDef def = Pool::water();
        def.takeWorldGravity = false;
        def.ownGravity.Set(0, -10);
        return def;
    }());
    b2Body* box = pool.box({0, 0}, 0.35f);
    box->SetAwake(false);
    pool.controller->addBody(box);
    pool.run(0.5f);
    EXPECT_FALSE(box->IsAwake());
    EXPECT_EQ(box->GetPosition(), b2Vec2(0, 0));
    box->SetAwake(true);
    pool.world.step(1.0f / 60, 8, 3);
    EXPECT_GT(box->GetLinearVelocity().y, 0);
}

TEST(Buoyancy, BodiesAttachOnceAndDetachOnlyWhenAttached) {
    Pool pool;
    b2Body* a = pool.box({0, 0}, 1);
    b2Body* b = pool.box({3, 0}, 1);
    EXPECT_TRUE(pool.controller->addBody(a));
    EXPECT_FALSE(pool.controller->addBody(a));  // a second link would lift it twice
    EXPECT_FALSE(pool.controller->addBody(nullptr));
    EXPECT_TRUE(pool.controller->addBody(b));
    EXPECT_EQ(pool.controller->bodyCount(), 2u);
    EXPECT_TRUE(pool.controller->removeBody(a));
    EXPECT_FALSE(pool.controller->removeBody(a));
    EXPECT_FALSE(pool.controller->isAttached(a));
    EXPECT_TRUE(pool.controller->isAttached(b));
    EXPECT_EQ(pool.controller->bodies(), std::vector<b2Body*>{b});
    pool.controller->clear();
    EXPECT_EQ(pool.controller->bodyCount(), 0u);
}

// Run under the sanitizer build: any step that still reached a destroyed body would read freed memory.
TEST(Buoyancy, ADestroyedBodyLeavesEveryWaterFirst) {
    Pool pool;
    auto* second = static_cast<physics::BuoyancyController*>(
        pool.world.addController(std::make_unique<physics::BuoyancyController>(Pool::water())));
    std::vector<b2Body*> boxes;
    for (int i = 0; i < 6; ++i) {
        boxes.push_back(pool.box({float(i) * 2, 0}, 0.35f));
        pool.controller->addBody(boxes.back());
    }
    second->addBody(boxes[0]);  // in two waters at once
    second->addBody(boxes[4]);
    pool.run(0.1f);

    // Through the wrapper, now and from inside a step (queued until the step ends).
    pool.world.destroyBody(boxes[0]);
    struct Destroyer : b2ContactListener {
        physics::World* world;
        b2Body* victim;
        void PreSolve(b2Contact*, const b2Manifold*) override {
            if (victim) world->destroyBody(victim);
            victim = nullptr;
        }
    } destroyer;
    destroyer.world = &pool.world;
    destroyer.victim = boxes[1];
    b2Body* floor = pool.world.createBody(b2BodyDef());
    b2PolygonShape slab;
    physics::makeBox(0.5f, 0.5f, {2, -0.4f}, 0, slab);  // just under boxes[1]
    b2FixtureDef fd;
    fd.shape = &slab;
    pool.world.createFixture(floor, fd);
    pool.world.setContactListener(&destroyer);
    pool.run(0.2f);
    pool.world.setContactListener(nullptr);

    // Straight through Box2D, behind the wrapper's back: the fixtures' goodbye still detaches it.
    b2Body* stray = boxes[4];
    delete physics::record(stray);
    stray->GetUserData().pointer = 0;
    pool.world.get().DestroyBody(stray);

    EXPECT_EQ(pool.controller->bodyCount(), 3u);
    EXPECT_EQ(second->bodyCount(), 0u);
    for (b2Body* gone : {boxes[0], boxes[1], boxes[4]})
        EXPECT_FALSE(pool.controller->isAttached(gone));
    pool.run(0.5f);  // the survivors float on
    for (size_t i : {2u, 3u, 5u})
        EXPECT_NEAR(boxes[i]->GetPosition().y, 0, 0.3f);
}

TEST(Buoyancy, AWorldGoesWithBodiesStillInItsWater) {
    auto pool = std::make_unique<Pool>();
    for (int i = 0; i < 3; ++i)
        pool->controller->addBody(pool->box({float(i), 0}, 0.35f));
    pool->run(0.1f);
    pool.reset();  // under the sanitizer: nothing freed twice, nothing read after it went
}

}  // namespace

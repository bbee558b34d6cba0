#include "physics/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "engine/log.h"
#include "physics/shapes.h"

namespace {

// hw and hh are half sizes, so the defaults give a 1 by 1 box, of mass 1 when dynamic. The shape
// may be a local variable because Box2D clones it when the fixture is created.
b2Body* makeBox(physics::World& w, b2BodyType type, b2Vec2 at, float hw = 0.5f, float hh = 0.5f) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    b2Body* body = w.createBody(def);
    b2PolygonShape shape;
    EXPECT_TRUE(physics::makeBox(hw, hh, {0, 0}, 0, shape));
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = 1;
    w.createFixture(body, fd);
    return body;
}

// Touches the world from inside the step, as the game's contact rules and objects are tempted to.
class MeddlingListener : public b2ContactListener {
  public:
    explicit MeddlingListener(physics::World& w) : world(w) {}
    void BeginContact(b2Contact* contact) override {
        ++begins;
        b2Body* a = contact->GetFixtureA()->GetBody();
        b2Body* b = contact->GetFixtureB()->GetBody();
        // The test lets one dynamic box fall on a static floor. Box2D may report the two in either
        // order, so the box is picked by its type.
        b2Body* victim = a->GetType() == b2_dynamicBody ? a : b;
        world.destroyBody(victim);
        world.destroyBody(victim);  // twice: must stay harmless
        madeInside = world.createBody(b2BodyDef());
        // The lambda holds a pointer to this listener, which must therefore still exist when the
        // world runs the deferred work.
        world.defer([this] { madeAfter = world.createBody(b2BodyDef()); });
        lockedInside = world.isLocked();
    }
    physics::World& world;
    int begins = 0;
    bool lockedInside = false;
    // A marker that is not null and is never dereferenced. Finding null here later proves that
    // createBody was called and refused, not that the callback never ran.
    b2Body* madeInside = reinterpret_cast<b2Body*>(1);
    b2Body* madeAfter = nullptr;
};

TEST(World, BodiesCarryARecordWithTheDefaultFlags) {
    physics::World w(b2Vec2(0, -15));
    b2Body* body = w.createBody(b2BodyDef());
    ASSERT_NE(body, nullptr);
    physics::BodyRecord* r = physics::record(body);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->body, body);
    EXPECT_EQ(physics::spriteOf(body), nullptr);
    EXPECT_FALSE(r->oneSide || r->isSteelPlank || r->isSphere || r->isDeadly || r->isStep || r->isHurting ||
                 r->isBullet || r->isMute);
    EXPECT_EQ(r->surfaceSpeed, 0.0f);
    // These three start out true, unlike the flags above, so a record filled with zeros would not
    // have the default state.
    EXPECT_TRUE(r->enemyGround && r->liveContact && r->crushContact);
    EXPECT_EQ(physics::record(nullptr), nullptr);
}

TEST(World, ChangesAskedForInsideAStepHappenAfterIt) {
    physics::World w(b2Vec2(0, -10));
    MeddlingListener listener(w);
    w.setContactListener(&listener);
    // The floor's top is at 0.5 and the box's underside at 1.2 - 0.5 = 0.7. Falling 0.2 under
    // gravity 10 takes about 0.2 seconds, some 12 steps, so the limit of 60 leaves ample room.
    b2Body* floor = makeBox(w, b2_staticBody, {0, 0}, 5, 0.5f);
    makeBox(w, b2_dynamicBody, {0, 1.2f});
    ASSERT_EQ(w.bodyCount(), 2);

    engine::LogCapture log;
    for (int i = 0; i < 60 && listener.begins == 0; ++i)
        w.step(1.0f / 60, 8, 3);
    ASSERT_EQ(listener.begins, 1);
    EXPECT_TRUE(listener.lockedInside);
    EXPECT_EQ(listener.madeInside, nullptr);
    EXPECT_TRUE(log.contains("not created inside a world step"));
    ASSERT_NE(listener.madeAfter, nullptr);
    EXPECT_NE(physics::record(listener.madeAfter), nullptr);
    // The falling box is gone (Box2D may reuse its memory for the new one), the deferred body exists.
    EXPECT_EQ(w.bodyCount(), 2);
    for (b2Body* b = w->GetBodyList(); b; b = b->GetNext())
        EXPECT_TRUE(b == floor || b == listener.madeAfter);
    // The deferred body was made from a bare definition. Having no fixtures tells it from the old
    // box even if it sits at the same address.
    EXPECT_EQ(listener.madeAfter->GetFixtureList(), nullptr);
    // One more step would run into any contact or body left over from the destroyed box.
    w.step(1.0f / 60, 8, 3);
}

// The level's caps on shapes read these tallies instead of walking the world, so every way a fixture goes
// must take it off, by the type its body had when the fixture was made.
TEST(World, FixtureTalliesFollowEveryWayAFixtureComesAndGoes) {
    physics::World w(b2Vec2(0, -10));
    auto tallies = [&] { return std::pair(w.fixtureCount(), w.movingFixtureCount()); };
    b2Body* floor = makeBox(w, b2_staticBody, {0, 0}, 5, 0.5f);
    b2Body* box = makeBox(w, b2_dynamicBody, {0, 2});
    b2Body* other = makeBox(w, b2_kinematicBody, {3, 2});
    b2PolygonShape extra;
    ASSERT_TRUE(physics::makeBox(0.2f, 0.2f, {0.3f, 0}, 0, extra));
    b2FixtureDef fd;
    fd.shape = &extra;
    fd.density = 1;
    w.createFixture(box, fd);
    EXPECT_EQ(tallies(), std::pair(4, 3));

    // A static body turned dynamic keeps counting as static for the fixtures it already had.
    floor->SetType(b2_dynamicBody);
    EXPECT_EQ(tallies(), std::pair(4, 3));
    w.destroyFixture(box->GetFixtureList());
    EXPECT_EQ(tallies(), std::pair(3, 2));
    w.destroyBody(floor);
    EXPECT_EQ(tallies(), std::pair(2, 2));

    // Destroyed inside a step: gone from the tallies once it is really gone.
    struct Killer : b2ContactListener {
        physics::World* world;
        b2Body* victim;
        void BeginContact(b2Contact*) override { world->destroyBody(victim); }
    };
    makeBox(w, b2_staticBody, {0, 0}, 5, 0.5f);
    Killer killer;
    killer.world = &w;
    killer.victim = box;
    w.setContactListener(&killer);
    for (int i = 0; i < 120 && w.bodyCount() == 3; ++i)
        w.step(1.0f / 60, 8, 3);
    w.setContactListener(nullptr);
    EXPECT_EQ(w.bodyCount(), 2);
    EXPECT_EQ(tallies(), std::pair(2, 1));

    // A body destroyed behind the wrapper's back still takes its fixtures off the tallies (its record,
    // which the wrapper would have freed, is freed here).
    std::unique_ptr<physics::BodyRecord> orphan(physics::record(other));
    w->DestroyBody(other);
    EXPECT_EQ(tallies(), std::pair(1, 0));
}

TEST(World, DefinitionsWithBadNumbersAreRefused) {
    physics::World w(b2Vec2(0, -10));
    engine::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    b2BodyDef def;
    def.position.Set(nan, 0);
    EXPECT_EQ(w.createBody(def), nullptr);
    // Starting from a fresh definition leaves one bad value per attempt, so each refusal has a
    // single cause.
    def = b2BodyDef();
    // This value is finite, so a test for NaN and infinity alone would accept it; a limit on the
    // distance is needed too.
    def.position.Set(1e20f, 0);
    EXPECT_EQ(w.createBody(def), nullptr);
    def = b2BodyDef();
    def.linearDamping = -1;
    EXPECT_EQ(w.createBody(def), nullptr);
    EXPECT_EQ(w.bodyCount(), 0);

    b2Body* body = w.createBody(b2BodyDef());
    b2CircleShape circle;
    circle.m_radius = 1;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = nan;
    EXPECT_EQ(w.createFixture(body, fd), nullptr);
    fd.density = 1;
    fd.shape = nullptr;
    EXPECT_EQ(w.createFixture(body, fd), nullptr);
    // Three bodies and two fixtures were refused, and each refusal has to leave a line in the log.
    EXPECT_GE(log.count("physics:"), 5);
}

TEST(World, JointsAreCheckedBeforeBox2DSeesThem) {
    physics::World w(b2Vec2(0, -10));
    engine::LogCapture log;
    b2Body* ground = w.createBody(b2BodyDef());
    b2Body* a = makeBox(w, b2_dynamicBody, {0, 2});
    b2Body* b = makeBox(w, b2_dynamicBody, {3, 2});

    // A joint needs two different bodies; Box2D asserts on one that names the same body twice.
    b2RevoluteJointDef same;
    same.Initialize(a, a, {0, 2});
    EXPECT_EQ(w.createJoint(same), nullptr);

    b2WeldJointDef weld;
    weld.Initialize(ground, a, {0, 2});
    b2Joint* welded = w.createJoint(weld);
    ASSERT_NE(welded, nullptr);
    b2RevoluteJointDef rev;
    rev.Initialize(ground, b, {3, 2});
    b2Joint* hinge = w.createJoint(rev);
    ASSERT_NE(hinge, nullptr);
    // Box2D's gears accept revolute and prismatic joints only. The hinge is a proper one, which
    // leaves the weld as the sole reason for refusal.
    b2GearJointDef gear;
    gear.bodyA = a;
    gear.bodyB = b;
    gear.joint1 = welded;  // a weld cannot drive a gear
    gear.joint2 = hinge;
    EXPECT_EQ(w.createJoint(gear), nullptr);

    b2PulleyJointDef pulley;
    // Initialize asserts on a ratio of zero itself, so it gets a valid one and the bad value is
    // written afterwards.
    pulley.Initialize(a, b, {0, 5}, {3, 5}, a->GetPosition(), b->GetPosition(), 1);
    pulley.ratio = 0;
    EXPECT_EQ(w.createJoint(pulley), nullptr);
    EXPECT_EQ(w.jointCount(), 2);
    // One line each for the joint on a single body, the gear and the pulley.
    EXPECT_EQ(log.count("physics: joint not created"), 3);
}

TEST(World, GearJointsGoBeforeTheJointsTheyDrive) {
    physics::World w(b2Vec2(0, -10));
    std::vector<b2Joint*> gone;
    w.setJointGoodbye([&](b2Joint* j) { gone.push_back(j); });
    b2Body* ground = w.createBody(b2BodyDef());
    b2Body* wheel = makeBox(w, b2_dynamicBody, {0, 2});
    b2Body* slider = makeBox(w, b2_dynamicBody, {3, 2});
    b2RevoluteJointDef rev;
    rev.Initialize(ground, wheel, {0, 2});
    b2Joint* hinge = w.createJoint(rev);
    b2PrismaticJointDef pri;
    pri.Initialize(ground, slider, {3, 2}, {0, 1});
    b2Joint* rail = w.createJoint(pri);
    b2GearJointDef gd;
    gd.bodyA = wheel;
    gd.bodyB = slider;
    gd.joint1 = hinge;
    gd.joint2 = rail;
    gd.ratio = 2;
    b2Joint* gear = w.createJoint(gd);
    ASSERT_NE(gear, nullptr);

    w.destroyJoint(rail);  // the gear must not be left pointing at it
    ASSERT_EQ(gone.size(), 2u);
    // A gear keeps pointers to the two joints it drives, so it has to be gone before either of
    // them.
    EXPECT_EQ(gone[0], gear);
    EXPECT_EQ(gone[1], rail);
    EXPECT_EQ(w.jointCount(), 1);

    // A body whose joint drives a gear: gear first, then the body's own joints.
    pri.Initialize(ground, slider, {3, 2}, {0, 1});
    rail = w.createJoint(pri);
    // The old rail was destroyed, so the definition must get the new pointer before it is used
    // again. The hinge in joint1 still exists.
    gd.joint2 = rail;
    gear = w.createJoint(gd);
    gone.clear();
    w.destroyBody(wheel);
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0], gear);
    EXPECT_EQ(gone[1], hinge);
    // The rail joins the ground and the slider, so it outlives the wheel.
    EXPECT_EQ(w.jointCount(), 1);
    for (int i = 0; i < 10; ++i)
        w.step(1.0f / 60, 8, 3);
}

TEST(World, JointQueuedForDestructionGoesWithItsBodyOnlyOnce) {
    physics::World w(b2Vec2(0, -10));
    b2Body* ground = w.createBody(b2BodyDef());
    b2Body* box = makeBox(w, b2_dynamicBody, {0, 2});
    b2RevoluteJointDef rev;
    rev.Initialize(ground, box, {0, 2});
    b2Joint* hinge = w.createJoint(rev);
    int goodbyes = 0;
    w.setJointGoodbye([&](b2Joint*) { ++goodbyes; });
    {
        // While this scope is open, destruction is only queued, which is why both bodies are still
        // counted inside it. Closing the block carries the queue out.
        physics::World::DeferScope hold(w);
        w.destroyBody(box);
        w.destroyJoint(hinge);  // queued after its body: must not be freed twice
        EXPECT_EQ(w.bodyCount(), 2);
    }
    EXPECT_EQ(w.bodyCount(), 1);
    EXPECT_EQ(w.jointCount(), 0);
    // The joint goes along with its body, and its own queued request must then find nothing left
    // to do, not even a second goodbye.
    EXPECT_EQ(goodbyes, 1);
}

class CountingController : public physics::Controller {
  public:
    void step(physics::World& w, float dt) override {
        ++steps;
        lastDt = dt;
        unlocked = !w.isLocked();
        if (body) bodyYBefore.push_back(body->GetPosition().y);
        // Leaves the world's list while the world is calling its controllers. It is the last
        // statement, so no member is touched after the removal.
        if (removeSelf) w.removeController(this);
    }
    int steps = 0;
    float lastDt = 0;
    bool unlocked = false;
    bool removeSelf = false;
    b2Body* body = nullptr;
    std::vector<float> bodyYBefore;
};

TEST(World, ControllersRunBeforeEachStepAndMayLeaveDuringIt) {
    physics::World w(b2Vec2(0, -10));
    // The world takes ownership and c is only a borrowed pointer. It must not be used once the
    // controller has removed itself, so the end of the test asks the world alone.
    auto* c = static_cast<CountingController*>(w.addController(std::make_unique<CountingController>()));
    c->body = makeBox(w, b2_dynamicBody, {0, 10});
    w.step(0.02f, 8, 3);
    w.step(0.02f, 8, 3);
    EXPECT_EQ(c->steps, 2);
    EXPECT_FLOAT_EQ(c->lastDt, 0.02f);
    EXPECT_TRUE(c->unlocked);
    // Seen before the step: the first call sees the start position.
    ASSERT_EQ(c->bodyYBefore.size(), 2u);
    EXPECT_FLOAT_EQ(c->bodyYBefore[0], 10.0f);
    // The first step gives a speed of 10 * 0.02 = 0.2 and moves the box by 0.2 * 0.02 = 0.004, so
    // the second call sees about 9.996.
    EXPECT_LT(c->bodyYBefore[1], 10.0f);
    c->removeSelf = true;
    w.step(0.02f, 8, 3);
    EXPECT_EQ(w.controllerCount(), 0u);
    w.step(0.02f, 8, 3);
}

}  // namespace

#include "physics/world.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "physics/shapes.h"

namespace physics {

namespace {

bool finite(float v) {
    return std::isfinite(v);
}
bool finiteNonNegative(float v) {
    return std::isfinite(v) && v >= 0;
}
bool anchorsOk(const b2Vec2& a, const b2Vec2& b) {
    return isPlaceable(a) && isPlaceable(b);
}

// The two joint kinds a gear joint can be attached to. Null answers false, so callers may pass an
// unchecked pointer.
bool isDriver(const b2Joint* j) {
    return j && (j->GetType() == e_revoluteJoint || j->GetType() == e_prismaticJoint);
}

// Numbers of each joint kind the game makes; Box2D asserts on or divides by the bad ones.
const char* checkJoint(const b2JointDef& def) {
    // Null means the definition may go to Box2D; a string is the reason createJoint logs. The
    // casts below trust def.type, so it must match the real structure.
    if (!def.bodyA || !def.bodyB) return "missing body";
    if (def.bodyA == def.bodyB) return "both ends on the same body";
    switch (def.type) {
        case e_revoluteJoint: {
            auto& d = static_cast<const b2RevoluteJointDef&>(def);
            if (!anchorsOk(d.localAnchorA, d.localAnchorB) || !finite(d.referenceAngle) ||
                !finite(d.lowerAngle) || !finite(d.upperAngle) || !finite(d.motorSpeed) ||
                !finiteNonNegative(d.maxMotorTorque))
                return "revolute joint numbers not finite";
            if (d.lowerAngle > d.upperAngle) return "revolute joint limits the wrong way round";
            return nullptr;
        }
        case e_prismaticJoint: {
            auto& d = static_cast<const b2PrismaticJointDef&>(def);
            if (!anchorsOk(d.localAnchorA, d.localAnchorB) || !isFiniteVec(d.localAxisA) ||
                !finite(d.referenceAngle) || !finite(d.lowerTranslation) || !finite(d.upperTranslation) ||
                !finite(d.motorSpeed) || !finiteNonNegative(d.maxMotorForce))
                return "prismatic joint numbers not finite";
            // The joint normalises this axis, and a vector this short has no usable direction.
            if (d.localAxisA.LengthSquared() < b2_epsilon) return "prismatic axis of zero length";
            if (d.lowerTranslation > d.upperTranslation) return "prismatic joint limits the wrong way round";
            return nullptr;
        }
        case e_distanceJoint: {
            auto& d = static_cast<const b2DistanceJointDef&>(def);
            if (!anchorsOk(d.localAnchorA, d.localAnchorB) || !finiteNonNegative(d.length) ||
                !finiteNonNegative(d.minLength) || !finiteNonNegative(d.maxLength) ||
                !finiteNonNegative(d.stiffness) || !finiteNonNegative(d.damping))
                return "distance joint numbers not finite";
            // The bound is the one used for shape sizes, so a definition that uses a huge number
            // to mean "no upper limit" is refused.
            if (d.maxLength > kMaxLength) return "distance joint length out of range";
            return nullptr;
        }
        case e_pulleyJoint: {
            auto& d = static_cast<const b2PulleyJointDef&>(def);
            if (!anchorsOk(d.localAnchorA, d.localAnchorB) || !anchorsOk(d.groundAnchorA, d.groundAnchorB) ||
                !finiteNonNegative(d.lengthA) || !finiteNonNegative(d.lengthB) || !finite(d.ratio))
                return "pulley joint numbers not finite";
            if (d.ratio <= b2_epsilon) return "pulley ratio not above 0";
            return nullptr;
        }
        case e_gearJoint: {
            auto& d = static_cast<const b2GearJointDef&>(def);
            // Must come first: isDriver turns away null joints, so the GetBodyB calls below have
            // something to work on.
            if (!isDriver(d.joint1) || !isDriver(d.joint2))
                return "gear joint needs two revolute or prismatic joints";
            // Box2D asserts that the driven side of both joints moves.
            if (d.joint1->GetBodyB()->GetType() != b2_dynamicBody ||
                d.joint2->GetBodyB()->GetType() != b2_dynamicBody)
                return "gear joint needs dynamic bodies on the driven side of both joints";
            if (!finite(d.ratio)) return "gear ratio not finite";
            return nullptr;
        }
        case e_weldJoint: {
            auto& d = static_cast<const b2WeldJointDef&>(def);
            if (!anchorsOk(d.localAnchorA, d.localAnchorB) || !finite(d.referenceAngle) ||
                !finiteNonNegative(d.stiffness) || !finiteNonNegative(d.damping))
                return "weld joint numbers not finite";
            return nullptr;
        }
        case e_wheelJoint: {
            auto& d = static_cast<const b2WheelJointDef&>(def);
            if (!anchorsOk(d.localAnchorA, d.localAnchorB) || !isFiniteVec(d.localAxisA) ||
                d.localAxisA.LengthSquared() < b2_epsilon)
                return "wheel joint numbers not finite";
            // Negated so that a NaN limit fails as well, because a comparison with NaN is false.
            if (!(d.lowerTranslation <= d.upperTranslation)) return "wheel joint limits the wrong way round";
            return nullptr;
        }
        case e_mouseJoint:
        case e_frictionJoint:
        case e_motorJoint:
            return nullptr;
        // A plain b2JointDef whose type was never set ends up here.
        default:
            return "unknown joint type";
    }
}

// Null means the shape passes. Only the kind, the vertex count and the coordinates are looked at,
// not convexity, area or edge length; those are settled by the makers in shapes.cpp.
const char* checkShape(const b2Shape* shape) {
    if (!shape) return "no shape";
    switch (shape->GetType()) {
        case b2Shape::e_circle: {
            auto* c = static_cast<const b2CircleShape*>(shape);
            if (!isPlaceable(c->m_p) || !finiteNonNegative(c->m_radius)) return "circle not finite";
            return nullptr;
        }
        case b2Shape::e_polygon: {
            auto* p = static_cast<const b2PolygonShape*>(shape);
            // The count is tested before the loop so that it cannot read past the fixed vertex
            // array.
            if (p->m_count < 3 || p->m_count > b2_maxPolygonVertices) return "polygon vertex count";
            for (int i = 0; i < p->m_count; ++i)
                if (!isPlaceable(p->m_vertices[i])) return "polygon not finite";
            return nullptr;
        }
        case b2Shape::e_edge: {
            auto* e = static_cast<const b2EdgeShape*>(shape);
            if (!isPlaceable(e->m_vertex1) || !isPlaceable(e->m_vertex2)) return "edge not finite";
            return nullptr;
        }
        case b2Shape::e_chain:
            return nullptr;  // b2ChainShape::CreateChain checks its own spacing
        default:
            return "unknown shape";
    }
}

// Box2D recomputes a dynamic body's rotational inertia about its centre of mass in float, as the inertia
// about the origin minus mass times the squared centre distance, and asserts that the result stays above 0.
// For a small shape far from its body's origin the two terms are nearly equal and rounding can break that, so
// such a shape is refused while there is a comfortable margin.
bool massStaysPositive(const b2Body* body, const b2FixtureDef& def) {
    // Box2D does no such inertia subtraction for these: the body is not dynamic, the fixture adds
    // no mass, or rotation is fixed.
    if (body->GetType() != b2_dynamicBody || def.density <= 0 || body->IsFixedRotation()) return true;
    bool hasMass = false;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        hasMass |= f->GetDensity() > 0;
    b2MassData added;
    def.shape->ComputeMass(&added, def.density);
    // Until the division below, cx and cy hold mass times centre, so the shape's share and the
    // body's can simply be added.
    double mass = added.mass, cx = double(added.mass) * added.center.x,
           cy = double(added.mass) * added.center.y;
    double inertiaAtOrigin = added.I;
    // A body without a dense fixture contributes nothing here, whatever mass it reports.
    // GetInertia is about the body's origin, like added.I, so the two sum directly.
    if (hasMass) {
        const double m0 = body->GetMass();
        mass += m0;
        cx += m0 * body->GetLocalCenter().x;
        cy += m0 * body->GetLocalCenter().y;
        inertiaAtOrigin += body->GetInertia();
    }
    // Two cases leave here: no mass, as with an edge shape, is accepted because there is no
    // inertia to go wrong; an infinite inertia with real mass is refused.
    if (!(mass > 0) || !std::isfinite(inertiaAtOrigin)) return std::isfinite(inertiaAtOrigin) || mass <= 0;
    cx /= mass;
    cy /= mass;
    const double inertiaAtCentre = inertiaAtOrigin - mass * (cx * cx + cy * cy);
    // On an empty body, a circle of radius 0.1 placed 5 m out keeps 0.005 / 25.005, about 2e-4 of
    // its inertia, and passes; at 10 m it keeps about 5e-5 and is refused.
    return inertiaAtCentre > 1.0e-4 * inertiaAtOrigin;
}

}  // namespace

// Box2D calls this for joints that die with a body, while the joint is still readable. Taking it
// off the pending set turns a destruction already queued for it into a no-op.
void World::Goodbye::SayGoodbye(b2Joint* joint) {
    world_.pendingJoints_.erase(joint);
    if (world_.jointGoodbye_) world_.jointGoodbye_(joint);
}

void World::Goodbye::SayGoodbye(b2Fixture* fixture) {
    // b2World::DestroyBody says goodbye to each fixture of the body it destroys.
    if (!fixture) return;
    world_.detachFromControllers(fixture->GetBody());
    // A body destroyed behind the wrapper's back still has its record: its fixtures leave the tallies here.
    if (BodyRecord* r = record(fixture->GetBody()))
        world_.uncountFixtures(r, 1, r->movingFixtures > 0 ? 1 : 0);
}

World::World(const b2Vec2& gravity) : world_(gravity) {
    world_.SetDestructionListener(&goodbye_);
}

World::~World() {
    // Take every record off, let the world free its bodies and joints wholesale (its destructor calls no
    // listener), and only then release the records and the sprites they hold: a sprite's owner going away
    // must not find a half-destroyed world. Destroying body by body here would also trip over gear joints.
    for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext()) {
        // The records move to dying_, which must be declared before world_ to outlive it, as
        // members are destroyed in reverse order.
        if (BodyRecord* r = record(b)) dying_.emplace_back(r);
        // From here on record() answers null for this body, so later teardown code cannot reach
        // its record.
        b->GetUserData().pointer = 0;
    }
    world_.SetDestructionListener(nullptr);
    world_.SetContactListener(nullptr);
    controllers_.clear();
}

b2Body* World::createBody(const b2BodyDef& def) {
    if (isLocked()) {
        engine::log("physics: body not created inside a world step");
        return nullptr;
    }
    if (!isPlaceable(def.position) || !finite(def.angle) || !isFiniteVec(def.linearVelocity) ||
        !finite(def.angularVelocity) || !finiteNonNegative(def.linearDamping) ||
        !finiteNonNegative(def.angularDamping) || !finite(def.gravityScale) ||
        (def.type != b2_staticBody && def.type != b2_kinematicBody && def.type != b2_dynamicBody)) {
        engine::log("physics: body not created, its definition is not finite or out of range");
        return nullptr;
    }
    // The caller's definition is const, and its user data is not kept: the slot belongs to the
    // record.
    b2BodyDef copy = def;
    auto* r = new BodyRecord();
    copy.userData.pointer = reinterpret_cast<uintptr_t>(r);
    b2Body* body = world_.CreateBody(&copy);
    if (!body) {
        delete r;
        return nullptr;
    }
    // The back pointer can only be set now, so record->body is valid from the moment the caller
    // sees the body.
    r->body = body;
    return body;
}

b2Fixture* World::createFixture(b2Body* body, const b2FixtureDef& def) {
    if (!body) return nullptr;
    if (isLocked()) {
        engine::log("physics: fixture not created inside a world step");
        return nullptr;
    }
    if (const char* why = checkShape(def.shape)) {
        engine::log("physics: fixture not created: %s", why);
        return nullptr;
    }
    if (!finiteNonNegative(def.density) || !finiteNonNegative(def.friction) || !finite(def.restitution) ||
        !finiteNonNegative(def.restitutionThreshold) || def.density > kMaxDensity) {
        engine::log("physics: fixture not created, its material is not finite, negative or out of range");
        return nullptr;
    }
    if (!massStaysPositive(body, def)) {
        engine::log("physics: fixture not created, too far from its body's origin for its size");
        return nullptr;
    }
    b2Fixture* f = body->CreateFixture(&def);
    if (BodyRecord* r = record(body); f && r) {
        const bool moving = body->GetType() != b2_staticBody;
        ++r->fixtures;
        ++fixtures_;
        if (moving) {
            ++r->movingFixtures;
            ++movingFixtures_;
        }
    }
    return f;
}

void World::destroyFixture(b2Fixture* fixture) {
    if (!fixture) return;
    if (isLocked()) {
        engine::log("physics: fixture not destroyed inside a world step");
        return;
    }
    b2Body* body = fixture->GetBody();
    if (BodyRecord* r = record(body)) uncountFixtures(r, 1, r->movingFixtures > 0 ? 1 : 0);
    body->DestroyFixture(fixture);
}

void World::uncountFixtures(BodyRecord* r, int fixtures, int moving) {
    fixtures = std::min(fixtures, r->fixtures);
    moving = std::min(moving, r->movingFixtures);
    r->fixtures -= fixtures;
    r->movingFixtures -= moving;
    fixtures_ -= fixtures;
    movingFixtures_ -= moving;
}

b2Joint* World::createJoint(const b2JointDef& def) {
    if (isLocked()) {
        engine::log("physics: joint not created inside a world step");
        return nullptr;
    }
    if (const char* why = checkJoint(def)) {
        engine::log("physics: joint not created: %s", why);
        return nullptr;
    }
    return world_.CreateJoint(&def);
}

void World::destroyBody(b2Body* body) {
    if (!body) return;
    if (!isLocked()) {
        // Cancels a destruction queued earlier for the same body, for instance when another
        // deferred function destroys it first; the queued lambda then finds nothing to erase.
        pendingBodies_.erase(body);
        destroyBodyNow(body);
        return;
    }
    // A second request during the same step stops here, so the body is queued once however many
    // contacts ask for it.
    if (!pendingBodies_.insert(body).second) return;
    deferred_.push_back([this, body] {
        if (pendingBodies_.erase(body)) destroyBodyNow(body);
    });
}

void World::destroyJoint(b2Joint* joint) {
    if (!joint) return;
    if (!isLocked()) {
        pendingJoints_.erase(joint);
        destroyJointNow(joint);
        return;
    }
    if (!pendingJoints_.insert(joint).second) return;
    deferred_.push_back([this, joint] {
        // Gone already if its body was destroyed first (Goodbye took it off the pending set).
        if (pendingJoints_.erase(joint)) destroyJointNow(joint);
    });
}

// Outside a step fn runs before this returns; inside one it waits its turn in the same queue as
// the destructions. An empty function is dropped, since calling it would throw.
void World::defer(std::function<void()> fn) {
    if (!fn) return;
    if (isLocked())
        deferred_.push_back(std::move(fn));
    else
        fn();
}

// A gear joint keeps pointers to the two joints it couples, so it has to go before either of them.
// The scan restarts after each removal because the list has changed under it, and it ends because
// every restart has one gear fewer.
void World::destroyGearsOn(b2Joint* joint) {
    if (!isDriver(joint)) return;
    for (bool again = true; again;) {
        again = false;
        for (b2Joint* j = world_.GetJointList(); j; j = j->GetNext()) {
            if (j->GetType() != e_gearJoint) continue;
            auto* gear = static_cast<b2GearJoint*>(j);
            if (gear->GetJoint1() == joint || gear->GetJoint2() == joint) {
                destroyJointNow(gear);
                again = true;
                break;
            }
        }
    }
}

// The order matters: gears first, then the callback while the joint can still be read, then the
// joint. Box2D tells its listener nothing about joints destroyed directly, so the callback is made
// here. For a gear the first call returns at once, as a gear is not a driver.
void World::destroyJointNow(b2Joint* joint) {
    destroyGearsOn(joint);
    pendingJoints_.erase(joint);
    if (jointGoodbye_) jointGoodbye_(joint);
    world_.DestroyJoint(joint);
}

void World::destroyBodyNow(b2Body* body) {
    for (bool again = true; again;) {
        again = false;
        for (b2JointEdge* e = body->GetJointList(); e; e = e->next) {
            b2Joint* j = e->joint;
            bool driven = false;
            for (b2Joint* g = world_.GetJointList(); g && isDriver(j); g = g->GetNext()) {
                if (g->GetType() == e_gearJoint && (static_cast<b2GearJoint*>(g)->GetJoint1() == j ||
                                                    static_cast<b2GearJoint*>(g)->GetJoint2() == j))
                    driven = true;
            }
            if (driven) {
                destroyGearsOn(j);
                again = true;
                break;
            }
        }
    }
    detachFromControllers(body);  // also bodies without fixtures, which get no fixture goodbye
    BodyRecord* r = record(body);
    if (r) uncountFixtures(r, r->fixtures, r->movingFixtures);
    body->GetUserData().pointer = 0;
    world_.DestroyBody(body);  // the remaining joints say goodbye here
    delete r;
}

void World::runDeferred() {
    while (!deferred_.empty()) {
        // Swapping the queue out keeps the loop valid if a function queues more work: that lands
        // in deferred_, not in the vector being walked, and the outer loop picks it up.
        std::vector<std::function<void()>> batch;
        batch.swap(deferred_);
        for (auto& fn : batch)
            fn();
    }
}

void World::step(float dt, int velocityIterations, int positionIterations) {
    if (isLocked()) {
        engine::log("physics: world step asked for inside a step; ignored");
        return;
    }
    // A dt of 0 is allowed. A refused step does nothing at all, so controllers do not run and
    // queued work stays queued.
    if (!std::isfinite(dt) || dt < 0) {
        engine::log("physics: world step of %f s ignored", double(dt));
        return;
    }
    stepping_ = true;
    // Walked by index with the size read afresh, because a controller may add others while it
    // runs; those are stepped in the same pass. Removed ones leave a null slot.
    for (size_t i = 0; i < controllers_.size(); ++i)
        if (controllers_[i]) controllers_[i]->step(*this, dt);
    stepping_ = false;
    // Controllers removed while they were being stepped.
    std::erase_if(controllers_, [](const std::unique_ptr<Controller>& c) { return !c; });
    // No controller is on the call stack any more, so those removed during the loop can be freed.
    retired_.clear();
    world_.Step(dt, velocityIterations, positionIterations);
    runDeferred();
}

void World::detachFromControllers(b2Body* body) {
    for (auto& c : controllers_)
        if (c) c->bodyDestroyed(body);
    for (auto& c : retired_)
        if (c) c->bodyDestroyed(body);
}

// Takes ownership; the returned pointer is only a handle for removeController. A null controller
// is not stored and comes back as null.
Controller* World::addController(std::unique_ptr<Controller> controller) {
    Controller* raw = controller.get();
    if (raw) controllers_.push_back(std::move(controller));
    return raw;
}

void World::removeController(Controller* controller) {
    for (auto& c : controllers_) {
        if (c.get() != controller) continue;
        // Moving the pointer out leaves a null slot, so the indices of the loop in step do not
        // shift.
        if (stepping_)
            retired_.push_back(std::move(c));  // may be the one stepping now: freed after the loop
        else
            std::erase_if(controllers_,
                          [&](const std::unique_ptr<Controller>& p) { return p.get() == controller; });
        // Needed right after the erase, which invalidates the iterators of this loop.
        return;
    }
}

}  // namespace physics

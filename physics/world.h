#pragma once
// Our wrapper of the Box2D world. It owns the world, the body records and the controllers, and is the one
// way the game changes the world:
//  - every body made here carries a physics::BodyRecord as its user data;
//  - changes wanted while the world is locked (inside a step, i.e. in a contact callback) are queued and
//    run right after the step, because Box2D silently refuses or corrupts itself otherwise;
//  - a body's record is taken off before the body is destroyed, and gear joints are destroyed before the
//    joints they drive (Box2D leaves them dangling);
//  - definitions with non-finite or absurd numbers are refused with a log line instead of reaching Box2D's
//    asserts.

#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "physics/body_record.h"
#include "physics/controller.h"

namespace physics {

class World {
  public:
    explicit World(const b2Vec2& gravity);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    b2World& get() { return world_; }
    const b2World& get() const { return world_; }
    b2World* operator->() { return &world_; }
    // Inside a step, or inside a DeferScope (queries and other callbacks that walk the world's trees).
    bool isLocked() const { return world_.IsLocked() || holds_ > 0; }

    // While one lives, changes are queued as inside a step; the last one to end runs them.
    class DeferScope {
      public:
        explicit DeferScope(World& w) : world_(w) { ++world_.holds_; }
        ~DeferScope() {
            if (--world_.holds_ == 0 && !world_.world_.IsLocked()) world_.runDeferred();
        }
        DeferScope(const DeferScope&) = delete;
        DeferScope& operator=(const DeferScope&) = delete;

      private:
        World& world_;
    };

    // A new body with a fresh record (flags at their defaults). Null, with a log line, when the definition
    // is not finite or out of range, or when the world is locked (use defer() from callbacks).
    b2Body* createBody(const b2BodyDef& def);
    // Null, with a log line, for a bad fixture definition, a missing shape, or a locked world.
    b2Fixture* createFixture(b2Body* body, const b2FixtureDef& def);
    // Refused, with a log line, inside a step.
    void destroyFixture(b2Fixture* fixture);
    // Null, with a log line, for missing or equal bodies, non-finite numbers, a gear joint not driven by two
    // revolute or prismatic joints, a pulley ratio of 0, or a locked world.
    b2Joint* createJoint(const b2JointDef& def);

    // Destroys now, or right after the step when called inside one. Destroying the same body twice while
    // queued is harmless. The record (and with it the sprite reference) goes first.
    void destroyBody(b2Body* body);
    void destroyJoint(b2Joint* joint);
    // Runs fn now when the world is unlocked, else right after the current step.
    void defer(std::function<void()> fn);

    // Controllers, then one world step, then the work queued during the step.
    void step(float dt, int velocityIterations, int positionIterations);

    // Owned; stepped in the order they were added. Removal inside a step waits for its end. A body is
    // detached from every controller before it is destroyed.
    Controller* addController(std::unique_ptr<Controller> controller);
    void removeController(Controller* controller);
    size_t controllerCount() const { return controllers_.size(); }

    // Told about every joint just before it goes, destroyed directly or with one of its bodies.
    void setJointGoodbye(std::function<void(b2Joint*)> fn) { jointGoodbye_ = std::move(fn); }
    // Not owned.
    void setContactListener(b2ContactListener* listener) { world_.SetContactListener(listener); }

    int bodyCount() const { return world_.GetBodyCount(); }
    int jointCount() const { return world_.GetJointCount(); }
    // The fixtures made through this wrapper that still exist, and of those the ones made on a moving
    // (dynamic or kinematic) body: what the level's caps on shapes count, without walking the world. A body
    // whose type changes later keeps being counted as it was when each fixture was made.
    int fixtureCount() const { return fixtures_; }
    int movingFixtureCount() const { return movingFixtures_; }

  private:
    class Goodbye : public b2DestructionListener {
      public:
        explicit Goodbye(World& w) : world_(w) {}
        void SayGoodbye(b2Joint* joint) override;
        // Also reached when a body is destroyed behind the wrapper's back (straight through b2World).
        void SayGoodbye(b2Fixture* fixture) override;

      private:
        World& world_;
    };

    void destroyBodyNow(b2Body* body);
    // Every controller lets go of the body (it is about to be destroyed).
    void detachFromControllers(b2Body* body);
    void destroyJointNow(b2Joint* joint);
    void destroyGearsOn(b2Joint* joint);
    void runDeferred();
    void uncountFixtures(BodyRecord* r, int fixtures, int moving);

    // Declared before the world so that they outlive it: filled by the destructor.
    std::vector<std::unique_ptr<BodyRecord>> dying_;
    b2World world_;
    Goodbye goodbye_{*this};
    std::function<void(b2Joint*)> jointGoodbye_;
    std::vector<std::unique_ptr<Controller>> controllers_;
    std::vector<std::unique_ptr<Controller>> retired_;
    std::vector<std::function<void()>> deferred_;
    std::unordered_set<b2Body*> pendingBodies_;
    std::unordered_set<b2Joint*> pendingJoints_;
    bool stepping_ = false;
    int holds_ = 0;
    int fixtures_ = 0;
    int movingFixtures_ = 0;
};

}  // namespace physics

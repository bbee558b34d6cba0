#pragma once
// Water for the physics world: a controller that, every step, lifts the submerged part of each body handed
// to it, drags that part toward the fluid's flow and damps the body's spin. The water object decides which
// bodies are in it (attach on entry, detach on leaving); the world detaches a body from every controller
// before it destroys the body, so a controller never holds a freed body.
//
// Also here: the exact area and centroid of the part of a circle or convex polygon below a plane, which the
// forces are computed from.

#include <box2d/box2d.h>

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "physics/controller.h"

namespace physics {

// Area (square metres) of the part of `shape`, placed by `xf`, below the plane {p : normal . p = offset},
// and, when it is above 0, that part's centroid in world coordinates. Circles and polygons are exact; edges
// and chains enclose nothing and answer 0. The centroid is left alone when the answer is 0.
float computeSubmergedArea(const b2Shape& shape, const b2Vec2& normal, float offset, const b2Transform& xf,
                           b2Vec2* centroid);

// The settings of a buoyancy controller.
struct BuoyancyControllerDef {
    b2Vec2 surfaceNormal{0, 1};  // outward normal of the fluid's surface (unit length)
    float surfaceOffset = 0;     // height of the surface along the normal, metres
    float fluidDensity = 0;
    b2Vec2 flowVelocity{0, 0};  // the fluid's velocity, m/s: the drag pulls toward it
    float linearDragFactor = 0;
    float angularDragFactor = 0;
    bool weighByDensity = false;   // false: every fixture weighs as density 1
    bool takeWorldGravity = true;  // else ownGravity
    b2Vec2 ownGravity{0, 0};
};

class BuoyancyController : public Controller {
  public:
    // Below this submerged area (square metres) a body is only touching the surface and gets no force.
    static constexpr float kMinArea = 0.00007f;

    explicit BuoyancyController(const BuoyancyControllerDef& def = {});

    // The settings, copied at creation and free to change afterwards.
    BuoyancyControllerDef settings;

    void step(World& world, float dt) override;
    void bodyDestroyed(b2Body* body) override;

    // False, changing nothing, when the body is null or already attached: a body is lifted once per water.
    bool addBody(b2Body* body);
    // False, changing nothing, when the body is not attached.
    bool removeBody(b2Body* body);
    void clear();
    bool isAttached(const b2Body* body) const { return index_.count(body) != 0; }
    size_t bodyCount() const { return bodies_.size(); }
    // The attached bodies; the list changes as bodies come and go.
    const std::vector<b2Body*>& bodies() const { return bodies_; }

    // The forces of one step on one body, as step() applies them (no-op for a body out of the fluid, asleep,
    // without fixtures or not dynamic). Kept public so a bare loop can be measured against the controller.
    void applyTo(b2Body* body, const b2Vec2& gravity) const;

  private:
    std::vector<b2Body*> bodies_;
    std::unordered_map<const b2Body*, size_t> index_;  // position in bodies_
};

}  // namespace physics

#pragma once
// Something that acts on bodies every physics step (water buoyancy). The world steps its controllers just
// before each world step, outside the step's lock, so a controller may apply forces freely.

class b2Body;

namespace physics {

class World;

class Controller {
  public:
    virtual ~Controller() = default;
    virtual void step(World& world, float dt) = 0;
    // The body is about to be destroyed: a controller that holds it must let go now.
    virtual void bodyDestroyed(b2Body*) {}
};

}  // namespace physics

#pragma once
// A pool or river: a sensor body from the level file drawn with an animated surface. Every dynamic body that
// touches it is handed to its buoyancy controller, which lifts, drags and steadies it each physics step; a
// body entering after the first frame splashes, and a live object whose body sinks below the water body's
// origin (the surface) drowns.

#include <string>
#include <vector>

#include "game/actors/game_object.h"
#include "physics/buoyancy.h"

class Water : public GameObject {
  public:
    // `current`: the flow along x, metres per second (a river; 0 for still water).
    Water(Level* level, const std::string& name, float current);
    ~Water() override;

    physics::BuoyancyController* controller = nullptr;  // owned by the level's world
    bool firstUpdate = true;                            // bodies that start in the water make no splash
    engine::Sprite* waves = nullptr;                    // the animated surface; held by the level layer
    std::string wavesAnimation;                         // "%s_%d_waves" of the name and the level number

    void update(float dt) override;

    // Physics constants of every water.
    static constexpr float kFluidDensity = 0.7f;
    static constexpr float kLinearDrag = 5;
    static constexpr float kAngularDrag = 2;

  private:
    // The sound and the drops of a body breaking the surface.
    void splash(const b2Body* entering);
    // Volume 2: the pool cut out of the front land strip, and its two edges recorded for the decor.
    void cutLand(const std::string& name, float current);

    std::vector<b2Body*> leaving_;  // scratch of update(), kept to spare an allocation each frame
};

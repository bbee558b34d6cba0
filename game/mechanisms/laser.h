#pragma once
// The laser hazards of the factory: a turret whose barrel sweeps to and fro between two angles, and a
// turning wheel with four beams at right angles. A beam stops at the first solid thing it meets and burns
// it when it is alive; a presser, when the level gives one, switches the beams off while it is held down.
// Both draw their own beams, just under their own picture.

#include <box2d/box2d.h>

#include <array>
#include <string>

#include "engine/geometry.h"
#include "game/actors/game_object.h"

class Presser;

// Keeps the nearest fixture along a ray. Sensors of pictured bodies (water, pickups, triggers) let the beam
// through; everything else stops it. `ignored` is the caster's own body, which a beam leaves from inside.
class RayCastClosestCallback : public b2RayCastCallback {
  public:
    explicit RayCastClosestCallback(const b2Body* ignoredBody = nullptr) : ignored(ignoredBody) {}

    bool hit = false;
    b2Vec2 point{0, 0};   // metres
    b2Vec2 normal{0, 0};  // unit, pointing out of the hit fixture
    b2Body* body = nullptr;
    const b2Body* ignored = nullptr;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override;

    // Casts from p1 to p2 (metres) in the world. A ray of no length, or not finite, hits nothing (Box2D
    // would abort on it).
    void cast(const b2World& world, const b2Vec2& p1, const b2Vec2& p2);
};

class Laser : public GameObject {
  public:
    Laser(Level* level, const std::string& name, Presser* presser);
    ~Laser() override;

    bool beamOn = false;
    engine::Vec2 beamStart, beamEnd;   // node coordinates, points
    float angle = 0;                   // degrees, counter-clockwise in the turret's own frame
    float limitB = 0, limitA = 0;      // degrees: the ends of the sweep
    float turnSpeed = 0;               // the angle moves by 30 x this many degrees a second
    float pause = 0;                   // seconds of rest left at an end of the sweep
    Presser* presser = nullptr;        // not owned
    engine::Sprite* barrel = nullptr;  // not owned (the level holds it)
    engine::Sprite* splash = nullptr;  // not owned (the level holds it)
    unsigned loopSound = 0;

    void update(float dt) override;
    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform) override;
    void stopSound();

  private:
    void sweep(float dt);
    void barrelToAngle();
    bool scaring_ = false;  // this laser made the ball afraid
};

class LaserWheel : public GameObject {
  public:
    LaserWheel(Level* level, const std::string& name, Presser* presser);
    ~LaserWheel() override;

    bool beamOn = false;
    std::array<engine::Vec2, 4> beamStarts{}, beamEnds{};  // node coordinates, points
    float speed = 0;                                       // radians per second: the joint's motor speed
    Presser* presser = nullptr;                            // not owned
    std::array<engine::Sprite*, 4> splashes{};             // not owned (the level holds them)
    unsigned loopSound = 0;
    b2RevoluteJoint* joint = nullptr;

    void update(float dt) override;
    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform) override;
    void stopSound();

    JointHandOff jointHandOff(int volume) const override {
        return volume == 3 ? JointHandOff::ThisJoint : JointHandOff::None;
    }
    void takeJoint(b2Joint* j) override;

  private:
    std::string name_;
    bool warned_ = false;
    bool scaring_ = false;  // this wheel made the ball afraid
};

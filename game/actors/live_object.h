#pragma once
// The common body of everything that rolls, jumps, gets hurt and dies: the player's ball and the enemy
// boxes. Each frame it reads its body's contacts (ground, slopes, walls, being squeezed, the belt speed
// underneath), turns the three inputs into forces, a spin and jumps, runs its timers, and offers the ways to
// die that hazards, enemies and the level call.

#include <box2d/box2d.h>

#include <string>

#include "engine/particle_system.h"
#include "engine/ref.h"
#include "game/actors/game_object.h"

class LiveObject : public GameObject {
  public:
    explicit LiveObject(Level* level);
    ~LiveObject() override;

    std::string defaultFrame;
    float groundFriction = 0.15f;
    float maxSpeed = 0;
    float driveFadeSpeed = 0;
    float groundForce = 0;
    float airMaxSpeed = 0;
    float airForce = 0;
    float maxSpin = 0;
    float spinTorque = 0;
    float jumpSpeed = 0;
    float crushImpulse = 0;
    float hurtTime = 0.5f;
    float jumpCooldownTime = 0.2f;
    float stairsLift = 0.65f;
    bool leftInput = false, rightInput = false, jumpInput = false;
    int onGround = 0;
    bool justLanded = false;
    bool jumped = false;
    bool controlsEnabled = true;
    float hurtTimer = 0;
    float health = 0;
    bool alive = true;
    float jumpCooldown = 0;
    bool slopeLeft = false, slopeRight = false;
    bool steepLeft = false, steepRight = false;
    bool wallLeft = false, wallRight = false;
    float groundSpeed = 0;
    int wallSide = 0;
    bool onStairs = false;
    bool flatContact = false;
    engine::Ptr<engine::ParticleSystem> bubbles;

    // The chosen ground normal of the last update (0, 0 when nothing counted), gravity sign applied.
    b2Vec2 groundNormal{0, 0};

    void update(float dt) override;
    virtual void Jump();
    virtual void Die();
    virtual void Kill();
    virtual void Crush();
    virtual void Drawn();
    virtual void Fall();
    virtual void Kick();
    virtual void WasKicked();
    virtual void Injure(float damage);
    virtual void Buzz();
    virtual void Burn();
    virtual void ApplyImpulse(b2Vec2 v);
    virtual void ApplyForce(b2Vec2 v);
    virtual void ApplyTorque(float t);

    // Friction of the first fixture, and the mixed friction of every contact of the body at once.
    void setFriction(float f);
    // Only while alive: stops the sprite's actions and shows defaultFrame when that frame is loaded.
    void restoreDefaultFrame();

    // -1 while the world's gravity points up, else +1.
    float gravitySign() const;
    // Angle of a contact normal in degrees: 0 ground straight below, -90 a wall on the left, +90 on the
    // right, +-180 a ceiling.
    static float normalAngle(b2Vec2 n);

  protected:
    // True when the body may be driven at all: it exists and the object is alive.
    bool hasLiveBody() const { return alive && body; }
    // The player's ball is sensed a little differently (stairs, standing on anything).
    virtual bool isPlayer() const { return false; }
};

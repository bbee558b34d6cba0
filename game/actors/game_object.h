#pragma once
// The base of every level object that owns a physics body and is updated once per frame. It ties the body to
// its sprite and to the level that made it.
//
// Ownership: the object's sprite holds the object as its user object, and the level keeps every object it
// made until the level goes, so an object outlives its body (a killed enemy's body is gone, the object is
// not). The object holds its sprite and level as plain pointers: neither is owned.

#include <box2d/box2d.h>

#include "engine/node.h"
#include "engine/sprite.h"

class Level;

class GameObject : public engine::Node {
  public:
    explicit GameObject(Level* level);
    ~GameObject() override;

    engine::Sprite* sprite = nullptr;  // not owned: the body's record (and usually the level layer) holds it
    b2Body* body = nullptr;            // null once the body is destroyed
    Level* level = nullptr;            // not owned

    // Keeps the body and takes its sprite; a body without one gets an empty sprite. The sprite's user object
    // becomes this object.
    void setBody(b2Body* body);

    // Does nothing here: each kind adds its own per-frame work.
    void update(float dt) override;
    // The sprite on screen, 32 points inside the design area on every side.
    virtual bool inView();
    bool inViewX();
    // A touching, enabled contact with the player's body.
    bool touchPlayer();
    // Rolling boxes and every kind made from them sit on one-sided platforms by their own rule.
    virtual bool isRollBoxKind() const { return false; }

    // The mechanisms that run on a joint of the level file take it when the level makes the joints: which
    // one, in the volume they take joints in; every other object takes none.
    enum class JointHandOff { None, ThisJoint, PreviousJoint };
    virtual JointHandOff jointHandOff(int /*volume*/) const { return JointHandOff::None; }
    // A later joint replaces an earlier one.
    virtual void takeJoint(b2Joint* /*joint*/) {}

  protected:
    // Screen position of the sprite: its position plus the level layer's.
    engine::Vec2 screenPosition() const;
};

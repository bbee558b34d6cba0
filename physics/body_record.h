#pragma once
// The game's own record of a physics body. A body made through physics::World carries one as its user data;
// the record holds the sprite (which carries the element name) and the flags the game keeps beside Box2D's
// data. Reach it with physics::record(body) and get back with record->body; nothing else casts user data.

#include <box2d/box2d.h>

#include "engine/node.h"
#include "engine/ref.h"

namespace physics {

struct BodyRecord {
    b2Body* body = nullptr;  // the body this record belongs to; not owned

    // Drawn sprite, or an invisible one made only to carry the element name. Held here so a sprite that is
    // not in the scene graph lives as long as its body.
    engine::Ptr<engine::Node> sprite;

    bool oneSide = false;       // one-sided platform: things pass it from below
    float surfaceSpeed = 0;     // conveyor belt speed, metres per second
    bool isSteelPlank = false;  // the ball lands on it with the steel sound
    bool isSphere = false;      // lights a bomb's fuse, pushed by explosions
    bool isDeadly = false;      // kills or pricks what touches it
    bool isStep = false;        // a stair step, found by point queries
    bool isHurting = false;     // injures instead of killing
    bool isBullet = false;      // a flying bullet (not Box2D's continuous-collision flag)
    bool isMute = false;        // enters water without a splash
    bool enemyGround = true;    // an enemy box may stand on it
    bool liveContact = true;    // contacts with it count for live objects at all
    bool crushContact = true;   // its contact impulses count towards crushing

    // Kept by physics::World for its fixture tallies: how many of the body's fixtures it made, and how many
    // of those it counted as moving (the body was dynamic or kinematic when the fixture was made).
    int fixtures = 0;
    int movingFixtures = 0;
};

// The body's record; null for a null body or one made behind the wrapper's back.
inline BodyRecord* record(const b2Body* body) {
    // Box2D offers the user data only through a non-const accessor.
    return body ? reinterpret_cast<BodyRecord*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// The body's sprite, or null.
inline engine::Node* spriteOf(const b2Body* body) {
    BodyRecord* r = record(body);
    return r ? r->sprite.get() : nullptr;
}

}  // namespace physics

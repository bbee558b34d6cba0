#pragma once
// A press: a heavy head on a prismatic joint of the level file that falls onto the floor under its own
// weight, is hauled back up by the joint's motor and falls again. A presser holds it at the top until it is
// pressed; a hammer under control waits at the top until it is told to fall. One with neither cycles on its
// own.

#include <string>

#include "game/actors/game_object.h"

class Presser;

class Hammer : public GameObject {
  public:
    Hammer(Level* level, const std::string& name, Presser* presser);

    float top = 0, bottom = 0;   // world y in metres: above `top` it hangs, below `bottom` it has landed
    bool control = false;        // it falls only when told to
    Presser* presser = nullptr;  // not owned; may be none
    b2PrismaticJoint* joint = nullptr;
    // A fall has been ordered; it lasts until the next landing. (Named apart from goDown(), which orders it.)
    bool fallOrdered = false;
    float downDelay = 0;  // seconds before an ordered fall

    // Orders a fall now.
    void goDown() { fallOrdered = true; }
    // Orders a fall in so many seconds; at once with 0 (or less). Heeded by a hammer under control.
    void goDownWithDelay(float seconds);
    void update(float dt) override;

    JointHandOff jointHandOff(int volume) const override {
        return volume == 3 ? JointHandOff::ThisJoint : JointHandOff::None;
    }
    void takeJoint(b2Joint* j) override;

  private:
    void land();
    std::string name_;
    bool warned_ = false;
};

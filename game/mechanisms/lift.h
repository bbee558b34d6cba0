#pragma once
// A platform on a motorised prismatic joint of the level file that climbs while its presser is held down and
// sinks back when it is let go. It speeds up twice as fast as it slows down.

#include <string>

#include "game/actors/game_object.h"

class Presser;

class Lift : public GameObject {
  public:
    Lift(Level* level, const std::string& name, Presser* presser);
    ~Lift() override;

    float maxSpeed = 0;          // metres per second
    Presser* presser = nullptr;  // not owned
    b2PrismaticJoint* joint = nullptr;
    unsigned loopSound = 0;

    void update(float dt) override;
    void stopSound();

    JointHandOff jointHandOff(int volume) const override {
        return volume == 3 ? JointHandOff::ThisJoint : JointHandOff::None;
    }
    void takeJoint(b2Joint* j) override;

  private:
    std::string name_;
    bool warned_ = false;
};

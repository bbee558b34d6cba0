#pragma once
// A motorised platform of space: it shuttles on its prismatic joint between two limits read from its
// element, pausing a second at each end (and, in the earlier levels, a second at the start).

#include <string>

#include "game/actors/game_object.h"

class MovePlatform : public GameObject {
  public:
    MovePlatform(Level* level, const std::string& name);

    float speed = 4;               // metres per second
    float delay = 1;               // seconds of rest at each end
    int orient = 0;                // 0 runs along x, 1 along y; any other value never turns
    float pause = 0;               // seconds of rest left; the motor stands still meanwhile
    float limitA = 0, limitB = 0;  // points: the low and the high end of its run (x or y)
    b2PrismaticJoint* joint = nullptr;

    void update(float dt) override;

    JointHandOff jointHandOff(int volume) const override {
        return volume == 4 ? JointHandOff::ThisJoint : JointHandOff::None;
    }
    void takeJoint(b2Joint* j) override;

  private:
    // +1 when a positive motor speed carries the platform toward limitB, -1 when the joint's axis points
    // the other way, 0 when the axis is across the run (then it cannot be driven along it).
    int axisSign() const;
    std::string name_;
    bool hasPath_ = true;
    bool warned_ = false;
    bool stuckLogged_ = false;
    bool started_ = false;
    float heading_ = 0;  // the motor speed it drives with between rests
};

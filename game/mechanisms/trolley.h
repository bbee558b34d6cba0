#pragma once
// A steel plank on a motorised prismatic joint. A presser sends it one way while pressed and back when let
// go (or the other way round, inverted); without one it shuttles between two x positions by itself. Its
// joint is not handed over by the level file: the level script names it with setJoint once the joints exist.

#include <string>

#include "game/actors/game_object.h"

class Presser;

class Trolley : public GameObject {
  public:
    Trolley(Level* level, const std::string& name, Presser* presser);
    ~Trolley() override;

    float maxSpeed = 0;            // metres per second
    float limitA = 0, limitB = 0;  // points: the plank's x where a shuttle turns
    int phase = 0;                 // -1 forward, +1 backward; 0 never turns
    bool invert = false;           // with a presser: forward while it is released
    bool frozen = false;           // the level script drives the motor; the trolley leaves it alone
    Presser* presser = nullptr;    // not owned; may be none
    b2PrismaticJoint* joint = nullptr;
    unsigned loopSound = 0;

    // Joint n of the level file (counted from 1); it must be prismatic.
    void setJoint(int n);
    void update(float dt) override;
    void stopSound();

  private:
    std::string name_;
    bool warned_ = false;
};

#pragma once
// The switches the ball works by rolling or resting on them. A Button (volume 2) and a Presser (volume 3)
// ride on a prismatic joint of the level file; each frame they turn the joint's translation into a pressed
// state and a one-frame pulse (`changed`) that marks each change of it. Doors, platforms and the machines
// read both.

#include <array>
#include <string>

#include "game/actors/game_object.h"

class Button : public GameObject {
  public:
    Button(Level* level, const std::string& name);

    bool hold = false;  // pressed only while weighed down; a plain button locks once pressed
    int orient = 0;     // +1 pressed by a positive translation, -1 by a negative one; else never
    bool pressed = false;
    bool changed = false;  // only in the frame in which `pressed` changed
    int light = 1;
    std::array<engine::Sprite*, 3> lamps{};  // a hold button's; not owned (the level holds them)
    b2PrismaticJoint* joint = nullptr;
    bool hasDriver = false;  // the first door or platform attached drives the lamps

    // A hold button shows lamp n alone.
    void setLight(int n);
    void update(float dt) override;

    JointHandOff jointHandOff(int volume) const override {
        return volume == 2 ? JointHandOff::ThisJoint : JointHandOff::None;
    }
    void takeJoint(b2Joint* j) override;

  private:
    void press();
    std::string name_;
    bool warned_ = false;
};

class Presser : public GameObject {
  public:
    Presser(Level* level, const std::string& name);

    bool pressed = false;
    bool changed = false;
    b2PrismaticJoint* joint = nullptr;

    void update(float dt) override;

    JointHandOff jointHandOff(int volume) const override {
        return volume == 3 ? JointHandOff::ThisJoint : JointHandOff::None;
    }
    void takeJoint(b2Joint* j) override;

  private:
    std::string name_;
    bool warned_ = false;
};

// The joint as the prismatic joint a switch or slider runs on; null, logged once per object, when it is
// missing or of another type (a level-file error that must not become a bad cast).
// Whether the level file has the element a mechanism is made from; logged when it does not.
bool mechanismElementThere(Level& level, const char* kind, const std::string& name);

b2PrismaticJoint* prismaticOrWarn(b2Joint* joint, int level, const char* kind, const std::string& name,
                                  bool& warned);

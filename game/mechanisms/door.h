#pragma once
// The heavy sliders a Button drives in volume 2, each on a motorised prismatic joint of the level file. A
// door opens while its button is pressed and, once released, hangs for a while (longer the wider it was
// open) before it drops shut under its own weight; a platform moves one way while its button is pressed
// and back after a wait. A platform without a button is a shuttle that travels to and fro by itself. The
// lamps of a hold button blink faster and faster as the wait runs out.

#include <string>

#include "game/actors/game_object.h"

class Button;

class Door : public GameObject {
  public:
    Door(Level* level, const std::string& name, Button* button);

    float delay = 0;  // seconds of wait per unit of opening
    float closeTimer = 0, blinkTimer = 0;
    Button* button = nullptr;  // not owned
    b2PrismaticJoint* joint = nullptr;
    unsigned slideSound = 0;
    bool drivesLights = false;

    void update(float dt) override;
    void stopSound();

    JointHandOff jointHandOff(int volume) const override {
        return volume == 2 ? JointHandOff::ThisJoint : JointHandOff::None;
    }
    void takeJoint(b2Joint* j) override;

  private:
    std::string name_;
    bool warned_ = false;
};

class Platform : public GameObject {
  public:
    Platform(Level* level, const std::string& name, Button* button);

    float speed = 1.2f;  // metres per second
    int orient = 0;
    float delay = 0;
    float waitTimer = 0, blinkTimer = 0;
    float limitA = 0, limitB = 0;  // points
    bool resume = false;           // the wait has just ended
    Button* button = nullptr;      // not owned; none for a shuttle
    b2PrismaticJoint* joint = nullptr;
    unsigned slideSound = 0;
    bool drivesLights = true;

    void update(float dt) override;
    void stopSound();

    JointHandOff jointHandOff(int volume) const override {
        return volume == 2 ? JointHandOff::ThisJoint : JointHandOff::None;
    }
    void takeJoint(b2Joint* j) override;

  private:
    void updateWithButton(float dt);
    void updateShuttle(float dt);
    std::string name_;
    bool warned_ = false;
};

// The lamps of a hold button while its door or platform waits: toggled between lamps 3 and 2, every
// sqrt(wait x 0.05) seconds, so the blinking quickens as the wait runs out.
void blinkLamps(Button& button, float wait, float& blinkTimer, float dt);

#pragma once
// A circular saw of volume 2: it runs to and fro on its slide, spins as it rolls, buzzes whatever live
// object it touches and cuts through wooden beams. It is seen only through the slot it runs in.

#include <string>

#include "game/actors/game_object.h"

class Blade : public GameObject {
  public:
    Blade(Level* level, const std::string& name);
    ~Blade() override;

    float x1 = 0, x2 = 0;         // points: the ends of its run
    int phase = 0;                // +1 or -1, the direction of run; 0 never runs
    b2Body* guideBody = nullptr;  // moved with the blade by the second boss; unused here
    b2PrismaticJoint* joint = nullptr;
    bool running = true;
    // The saw's loop; kStruckPlayer once it struck the ball, which holds the effect off for good.
    unsigned loopSound = 0;
    static constexpr unsigned kStruckPlayer = 2;
    float woodTimer = 0;  // seconds since it cut a beam; 0 until then

    void update(float dt) override;
    bool inView() override;
    void stopSound();
    // The ball's face back to normal when the saw was heard, then the saw silent.
    void stopBladeEffect();

    JointHandOff jointHandOff(int volume) const override {
        return volume == 2 ? JointHandOff::PreviousJoint : JointHandOff::None;
    }
    void takeJoint(b2Joint* j) override;

  private:
    void cutBeam(b2Body* beam);
    std::string name_;
    bool warned_ = false;
};

#pragma once
// The boom box of the caves: deadly to touch. When it sees the ball near its own height for long enough it
// swells past the point of no return, turns toward the ball and bursts into a fan of thorns that fly out,
// hurt the ball, kill the other live objects they strike, fade and go.

#include <box2d/box2d.h>

#include <vector>

#include "game/actors/taran_box.h"

class BoomBox : public TaranBox {
  public:
    BoomBox(Level* level, const char* name);
    ~BoomBox() override;

    int thornTag = 0;             // node tags of the thorns start here
    int thornSteps = 12;          // the burst makes thornSteps + 1 thorns
    std::vector<b2Body*> thorns;  // the thorn bodies still in the world, oldest first
    float thornLife = 2.4f;       // seconds left to the thorns after the burst
    float swell = 0;              // seconds of swelling
    float swellLimit = 0.5f;      // past this the box grows and can no longer stop
    int angrySound = -1;          // the running "boom_angry" effect, -1 none

    void update(float dt) override;
    // The burst: the thorns, then the box's death.
    void Kill() override;
    void Crush() override {}
    void Kick() override;
    void WasKicked() override;
    void Drawn() override;
    void changeDirection() override;
    void createAnimation() override;
    void createCharacter(const char* name) override;
    void stopSound();

    // The thorns' part of a frame, run once a frame through the first thorn still there.
    void updateThorns(float dt);

    // A thorn hurts while more than this is left of its life, fades in the last kFade, and is a harmless
    // sensor in the last kHarmless seconds.
    static constexpr float kHurting = 0.25f;
    static constexpr float kFade = 0.5f;
    static constexpr float kHarmless = 0.1f;

  protected:
    // Its own driving numbers stay: only the inputs follow the patrol.
    void ramDrive() override;

  private:
    void makeThorns();
    void getAngry();
    bool burst_ = false;
};

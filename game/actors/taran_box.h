#pragma once
// The ram: a roll box in a helmet that charges at the ball when it sees it ahead on its own level, and turns
// into a plain roll box (in looks; it never charges again) when the first hit knocks the helmet off.

#include <box2d/box2d.h>

#include "game/actors/roll_box.h"

class TaranBox : public RollBox {
  public:
    TaranBox(Level* level, const char* name);

    float homeX1 = 0, homeX2 = 0;  // the patrol bounds as read, put back every frame
    bool charging = false;
    b2Vec2 ownPos{0, 0}, playerPos{0, 0};  // this frame's body positions, metres
    bool seesPlayer = false;
    float playerDistance = 0;  // metres
    bool helmet = true;

    virtual void becomeRoll();
    virtual void goTaran();
    virtual void stopTaran();

    void update(float dt) override;
    void Kill() override;
    void Drawn() override;
    void Kick() override;
    void WasKicked() override;
    void changeDirection() override;
    void createAnimation() override;
    void createCharacter(const char* name) override;
    int winningBlowAchievement() const override { return charging && seesPlayer ? 10 : 0; }

    // Whether the ball is in sight from the box's centre: nothing but sensors in between.
    bool lineOfSightToBall() const;

  protected:
    // Sight and charge: steps that only a living box takes while the ball lives.
    virtual void lookForBall();
    // The drive of a box that may ram: inputs against a belt while charging, the charge's numbers.
    virtual void ramDrive();
};

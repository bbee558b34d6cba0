#pragma once
// The plain enemy: a box that rolls to and fro on its stretch of ground, looks about when it stands, and dies
// at the first hit.

#include "game/actors/enemy.h"

class RollBox : public Enemy {
  public:
    RollBox(Level* level, const char* name);

    void update(float dt) override;
    void Kill() override;
    void Drawn() override;
    void Kick() override;
    void createAnimation() override;
    void createCharacter(const char* name) override;
    bool isRollBoxKind() const override { return true; }

  protected:
    // The driving numbers of a box on still ground, or on a moving belt (it has to keep up).
    void setStillGroundDrive();
    void setBeltDrive();
    // Standing still: no patrol direction, or a body that never moves.
    bool standing() const;
};

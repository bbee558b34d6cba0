#pragma once
// The ninja: a dark roll box that keeps jumping, frowns while it drives, and takes two hits. Stomped twice
// with no jump of the ball in between, it gives an achievement.

#include "game/actors/roll_box.h"

class NinjaBox : public RollBox {
  public:
    NinjaBox(Level* level, const char* name);

    int kickStamp = 0;  // the ball's jump total at the first kick

    void update(float dt) override;
    void Kill() override;
    void Drawn() override;
    void WasKicked() override;
    void createAnimation() override;
    void createCharacter(const char* name) override;
    int winningBlowAchievement() const override { return 25; }
};

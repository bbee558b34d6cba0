#pragma once
// The bomb: a ram that carries its own end. Any hit, squeeze, charge or rolling sphere lights a two-second
// fuse; lit, it stops fighting, rolls out and blinks ever faster, and then it explodes. The blast hurts the
// ball by how near it is, sets off the bombs around it and throws the level's spheres about.

#include "game/actors/taran_box.h"

class BombBox : public TaranBox {
  public:
    BombBox(Level* level, const char* name);

    bool fuseLit = false;
    float fuseTime = 0;    // seconds left before the blast
    float blinkTimer = 0;  // seconds to the next toggle of the warning blink
    int blinkPhase = 1;    // 1 or 2; the warning sounds on each change from 1 to 2

    // A blast this near hurts the ball by this much (metres, strictly nearer); farther, nothing.
    static constexpr float kBlastBands[3][2] = {{3, 30}, {4, 20}, {5, 10}};
    // Bombs and spheres strictly nearer than this are reached by a blast (metres).
    static constexpr float kBlastReach = 5;

    // Lights the fuse with t seconds to go. A lit fuse is never relit or reset.
    void StartBoomTimer(float t);
    // Gives up its patrol and charge; the box rolls out.
    void Stop();
    void Boom();
    static float blastDamage(float distance);

    void update(float dt) override;
    void Kill() override;
    void Crush() override;
    void Fall() override;
    void Drawn() override;
    void Kick() override;
    void WasKicked() override;
    void changeDirection() override;
    void goTaran() override;
    void stopTaran() override;
    void createAnimation() override;
    void createCharacter(const char* name) override;
    int winningBlowAchievement() const override { return 0; }

  private:
    bool touchesSphere() const;
    void blowNeighbours();
};

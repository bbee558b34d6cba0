#pragma once
// The ball the user rolls through a level: the ball's driving constants, input from the level's controls, a
// short grace time for late jumps, its faces and sounds, and its own version of every way to die, each of
// which tells the level that the attempt is lost.

#include "game/actors/live_object.h"

class Enemy;

class Player : public LiveObject {
  public:
    explicit Player(Level* level);
    ~Player() override;

    int kickDir = 1;
    bool stuck = false;
    bool hasMoved = false;
    int zoneJumps = 0;
    bool noJump = false;
    bool teleported = false;
    float coyoteTimer = 0;
    float jumpBlockTimer = 0;
    int climbSound = -1;

    void update(float dt) override;
    void Jump() override;
    void Die() override;
    void Kill() override;
    void Crush() override;
    void Drawn() override;
    void Fall() override;
    void Kick() override;
    void WasKicked() override;
    void Injure(float damage) override;
    void Buzz() override;
    void Burn() override;
    void ApplyImpulse(b2Vec2 v) override;
    void ApplyForce(b2Vec2 v) override;
    void ApplyTorque(float t) override;

    void Prick();
    void stopClimbSound();

    // The frame prefix of the chosen skin, "player_%02d".
    static std::string skinPrefix(int skin);

  protected:
    bool isPlayer() const override { return true; }

  private:
    // One exchange with a box it touches: the side that did not come from above is struck.
    void exchangeKicks(Enemy& enemy);
    // Boxes met in one frame, at most (more touching at once is not a place in any level).
    static constexpr int kMaxEnemiesMet = 8;
    void playJumpSound();
    // Adds one to a death counter; the fifth gives the achievement.
    void count(int& counter, int achievement);
    void runFace(const char* animation);
    void tellHud();
};

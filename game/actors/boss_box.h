#pragma once
// The boss of a volume's last level. One box plays every boss: the boss number picks its looks, its driving
// numbers (one row of a table) and its fight, the sequence of phases ("conditions") it goes through. What all
// bosses share lives here: moods and their animations, entering a condition (which marks the checkpoint a
// lost attempt resumes at), the per-frame timer that holds the boss still, landing shakes, the rolling turn,
// how it is hit and how it dies. Each fight (boss_fights.cpp) adds its props and its phase machines, so a new
// boss is one new fight, not a change here.
//
// The boss hurts the ball whenever it is angry; the ball hurts it only by landing on it while it is tired.
// Its death wins the level, once.

#include <memory>

#include "game/actors/enemy.h"

class BossFight;

// The driving numbers of one boss, and what its level is worth in all (the level's maxScore).
struct BossConstants {
    float maxSpeed, driveFadeSpeed, groundForce, maxSpin, spinTorque, airMaxSpeed, airForce, jumpSpeed;
    int score;
    int levelMaxScore;
};

class BossBox : public Enemy {
  public:
    static constexpr int kBossCount = 5;
    // Moods.
    static constexpr int kCalm = 1, kTired = 2, kAngry = 3;

    BossBox(Level* level, const char* name, int n);
    ~BossBox() override;

    // The row of boss n (1..kBossCount).
    static const BossConstants& constantsOf(int n);

    int bossNumber = 1;
    int condition = 1;  // the current phase: 1 waiting, 2 rolling, 3 slaves, 4 hopping, 5 blades, ...
    int mood = kCalm;
    float timer = 2;  // counts down by itself; while above 0 the boss's own controls are off
    int step = 0;     // position in the current condition's sequence
    float hopTime = 0;
    bool jumpedFlag = false;  // a jump of the boss took effect and it has not stood on ground since
    float hopLimit = 5;

    // Enters condition c: false when it is the current one. Banks the pending score and, outside time
    // trial, marks the checkpoint this condition resumes at.
    bool setCondition(int c);
    void StartRolling();
    void StartSlaves();
    void StartHopping();

    void BecomeAngry();
    void BecomeStaticAngry();
    void BecomeTired();
    void angryAgain();

    void ShakeIt(float amplitude);
    bool onLeft() const;
    // Driving out past a patrol bound.
    bool reachLimit() const;
    // Puts the body on the arena's floor line at x (points), turned by angle (radians), still.
    void SetPositionAndAngle(float x, float angle);
    void createStateAnimation(const char* state, const char* frames);
    // Plays the state's sound, then its animation.
    void runStateAnimation(const char* state);

    void update(float dt) override;
    void Jump() override;
    void Kill() override;
    void Kick() override;
    void WasKicked() override;
    void Injure(float damage) override;
    void Buzz() override;
    // The arena has no pits or water to lose a boss in; should one be squeezed, drop or sink, it stays in the
    // fight (its death must come from the fight, which wins the level).
    void Crush() override {}
    void Fall() override {}
    void Drawn() override {}
    void ApplyImpulse(b2Vec2 v) override;
    void ApplyForce(b2Vec2 v) override;
    void ApplyTorque(float t) override;
    void createAnimation() override;
    void createCharacter(const char* name) override;
    void changeDirection() override;
    bool Fight() override;
    bool movesBallByKicks() const override { return true; }

    BossFight* fight() const { return fight_.get(); }
    // How many times the boss has died (0 or 1): its death wins the level only the first time.
    int deaths() const { return deaths_; }

  private:
    // A boss that left the arena by some push is put back in the middle (bosses that leave on purpose opt
    // out through their fight).
    void keepInArena();
    void showUpright();
    void tellHud(bool animate);

    std::unique_ptr<BossFight> fight_;
    int deaths_ = 0;
};

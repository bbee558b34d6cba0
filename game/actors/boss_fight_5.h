#pragma once
// The caves' boss, the last of the game: a great stone cube. It tumbles from bound to bound while the ball
// climbs the stairs at the arena's sides to the sign of the hanging stones: each touch drops a stone over
// the middle of the arena (and moves the sign to the other side), and a stone that finds the cube there
// hurts it. At half health it leaps into the middle and stays there, leaping every few seconds, firing a fan
// of bullets each time it lands and crushing a ball it comes down on. Defeated, it crashes through the floor,
// the stairs crumble, a cage with the princess comes down and the guns open fire: the ball takes the cage's
// key three times, the key moving to the side away from it after each of the first two, and the level is
// won.

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "game/actors/boss_fight.h"

namespace engine {
class Sprite;
}

class BossFight5 : public BossFight {
  public:
    explicit BossFight5(BossBox& boss);
    ~BossFight5() override;

    // Conditions of this fight beside rolling (2).
    static constexpr int kFire = 9, kPrincess = 10;

    int keys = 3;               // cage keys still to take in the last phase
    float shakeCooldown = 3;    // no landing shake while above 0
    b2Body* keyBody = nullptr;  // the touch point: the stones' sign, later the cage key (body not owned)
    engine::Sprite* keySprite = nullptr;
    b2Body* cageBody = nullptr;
    engine::Sprite* cageSprite = nullptr;
    b2Body* princessBody = nullptr;
    engine::Sprite* princessSprite = nullptr;
    bool fireOn = false;                       // the guns are switched on
    std::vector<engine::Sprite*> stairsDecor;  // the stairs' pieces of decor (not owned)
    b2Body* stoneBody = nullptr;
    engine::Sprite* stoneSprite = nullptr;

    void createProps() override;
    void resume(int checkPoint) override;
    void startFirstPhase() override;
    int checkPointFor(int c) const override;
    bool turnsAtBounds() const override { return false; }
    bool sharesMoods() const override { return false; }
    bool playsOnAfterDefeat() const override { return true; }
    void defeated() override { StartPrincess(); }
    bool wasKicked() override;
    bool strikesBall() override;
    void runPhases(float dt) override;

    // Leaps toward the middle and fights from there.
    void StartFire();
    // A fan of ten bullets around straight up.
    void Fire();
    void TurnFire(bool on);
    void CreateStone();
    void RemoveStone();
    void StartPrincess();

    // The body's turn in whole degrees (clockwise, as the picture would show it before it is set upright).
    int rotation() const;

  private:
    void shake(float amplitude);
    void turnAtBounds();
    void touchKey();
    void stoneFalls();
    void leap();
    void cageAndKeys();
    // The cage key shown at the side away from the ball.
    void placeCageKey();
    void moveKey(float x, float yFromTop);
    void blink(engine::Sprite* s, int times, float duration);
    // A defeated boss falls through the floor; once well out of sight it is put away.
    void putAwayFallen(bool now);
    float W() const;
    float H() const;
    float x() const;
};

std::unique_ptr<BossFight> makeBossFight5(BossBox& boss);

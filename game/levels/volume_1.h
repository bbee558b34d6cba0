#pragma once
// The scripts of volume 1, the forest (levels 1-15).

#include <string>

#include "game/level/level.h"

class Level_01 : public Level {
  public:
    explicit Level_01(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    b2Body* box1 = nullptr;
};

class Level_02 : public Level {
  public:
    explicit Level_02(int number, const std::string& file = {});
    void update(float dt) override;
    // The ball is never crushed here.
    bool mayCrush(const LiveObject& object) const override;

  private:
    b2Body* box1 = nullptr;
};

class Level_03 : public Level {
  public:
    explicit Level_03(int number, const std::string& file = {});
    void update(float dt) override;
    // A roll box pushed into the far left corner is crushed there, whatever it touches.
    bool crushesAnyway(const LiveObject& object) const override;

  private:
    b2Body* ball1 = nullptr;
};

// Its file and set-up come with the volume's enemies and water; the rule it adds to the shared loop is here.
class Level_10 : public Level {
  public:
    explicit Level_10(int number, const std::string& file = {});
    // Jumps made in the zone before the water mill count towards its achievement.
    void ballJumped(engine::Vec2 ballPosition) override;
    // Past the water mill a box is never pushed: it turns at its bounds even with the ball behind it.
    bool boxMayBePushed(const LiveObject& box) const override;
};

class Level_11 : public Level {
  public:
    explicit Level_11(int number, const std::string& file = {});
    // land1 is drawn in three pieces; a long sprite's third piece sits half a screen back.
    int longSpritePieces(const std::string& name, int pieces) const override;
    float longPieceX(const std::string& name, int i, float x) const override;
};

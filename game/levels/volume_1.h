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

class Level_04 : public Level {
  public:
    explicit Level_04(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    b2Body* plane1 = nullptr;
};

class Level_05 : public Level {
  public:
    explicit Level_05(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    b2Body* ball1 = nullptr;
    b2Body* motorPlane = nullptr;
    b2RevoluteJoint* motor17 = nullptr;
    b2RevoluteJoint* motor18 = nullptr;
};

class Level_06 : public Level {
  public:
    explicit Level_06(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    b2Body* lift = nullptr;
    b2Body* gear = nullptr;
    b2Body* box1 = nullptr;
    b2Body* box2 = nullptr;
    engine::Sprite* cargo = nullptr;
    b2RevoluteJoint* liftMotor = nullptr;  // joint 2
    float pause = 0;
};

class Level_07 : public Level {
  public:
    explicit Level_07(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    b2Body* box1 = nullptr;
};

class Level_08 : public Level {
  public:
    explicit Level_08(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    b2Body* plane1 = nullptr;
    TaranBox* taranBox1 = nullptr;
};

class Level_09 : public Level {
  public:
    explicit Level_09(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    b2Body* plane1 = nullptr;
    b2Body* box1 = nullptr;
};

class Level_10 : public Level {
  public:
    explicit Level_10(int number, const std::string& file = {});
    void update(float dt) override;
    // Jumps made in the zone before the water mill count towards its achievement.
    void ballJumped(engine::Vec2 ballPosition) override;
    // Past the water mill a box is never pushed: it turns at its bounds even with the ball behind it.
    bool boxMayBePushed(const LiveObject& box) const override;

  private:
    bool fresh = false;  // built without a checkpoint: the achievement can still be earned
};

class Level_11 : public Level {
  public:
    explicit Level_11(int number, const std::string& file = {});
    void update(float dt) override;
    // land1 is drawn in three pieces; a long sprite's third piece sits half a screen back.
    int longSpritePieces(const std::string& name, int pieces) const override;
    float longPieceX(const std::string& name, int i, float x) const override;

  private:
    b2Body* box2 = nullptr;
    RollBox* rollBox1 = nullptr;
    bool achieved = false;
};

class Level_12 : public Level {
  public:
    explicit Level_12(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    b2Body* ball1 = nullptr;
    TaranBox* taranBox1 = nullptr;
};

class Level_13 : public Level {
  public:
    explicit Level_13(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    b2Body* box1 = nullptr;
    b2Body* box2 = nullptr;
    b2Body* bridge = nullptr;
    b2Body* cross = nullptr;
    bool achieved = false;
};

class Level_14 : public Level {
  public:
    explicit Level_14(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    b2Body* jumper = nullptr;
    b2Body* plane1 = nullptr;
    b2Body* ball1 = nullptr;
};

// The first boss's arena.
class Level_15 : public Level {
  public:
    explicit Level_15(int number, const std::string& file = {});
};

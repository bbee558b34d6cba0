#pragma once
// The scripts of volume 3, the factory (levels 31-45). Each constructor reads like the level's set-up list:
// the named objects in order, the joints, then what must follow them; update runs the shared loop, then the
// level's rules.

#include <string>

#include "game/level/level.h"

// ---------- level 31 ----------

class Level_31 : public Level {
  public:
    explicit Level_31(int number, const std::string& file = {});
};

// ---------- level 32 ----------

class Level_32 : public Level {
  public:
    explicit Level_32(int number, const std::string& file = {});
};

// ---------- level 33 ----------

class Level_33 : public Level {
  public:
    explicit Level_33(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    bool achGranted = false;
};

// ---------- level 34 ----------

class Level_34 : public Level {
  public:
    explicit Level_34(int number, const std::string& file = {});
    ~Level_34() override;
    void update(float dt) override;
    // Stops the scales' rope sound and, while not yet granted, tries the achievement of passing them.
    void stopSound();

  private:
    b2Body* plank1 = nullptr;
    unsigned loopSound = 0;
    bool achGranted = false;
};

// ---------- level 45 ----------

class Level_45 : public Level {
  public:
    explicit Level_45(int number, const std::string& file = {});
    // The one boss whose arena crushes by pushing (the hammers).
    bool sumsCrushImpulses() const override { return true; }
};

// ---------- level 35 ----------

class RollBox;

class Level_35 : public Level {
  public:
    explicit Level_35(int number, const std::string& file = {});
    void update(float dt) override;
    // The hall's wall stands at x = 64: a turret on the other side of it is neither heard nor feared.
    bool laserOutOfEarshot(float x, float ballX) const override { return (x < 64) != (ballX < 64); }
    float beltScaleX() const override { return 1.4f; }

  private:
    RollBox* roll1 = nullptr;
    RollBox* roll2 = nullptr;
    bool achGranted = false;
};

// ---------- level 36 ----------

class Level_36 : public Level {
  public:
    explicit Level_36(int number, const std::string& file = {});
};

// ---------- level 37 ----------

class Level_37 : public Level {
  public:
    explicit Level_37(int number, const std::string& file = {});
    // Only the hammers of the far hall, left of x = -512, are heard landing.
    bool hammerHeardAt(float x) const override { return x < -512; }
};

// ---------- level 38 ----------

class Level_38 : public Level {
  public:
    explicit Level_38(int number, const std::string& file = {});
};

// ---------- level 39 ----------

class Trolley;

class Level_39 : public Level {
  public:
    explicit Level_39(int number, const std::string& file = {});
    void update(float dt) override;
    float beltScaleX() const override { return 1.6f; }

  private:
    Trolley* plank1 = nullptr;
    Trolley* plank2 = nullptr;
};

// ---------- level 40 ----------

class LaserWheel;
class Presser;

class Level_40 : public Level {
  public:
    explicit Level_40(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    Presser* button1 = nullptr;
    LaserWheel* wheel1 = nullptr;
    bool achGranted = false;
};

// ---------- level 41 ----------

class Level_41 : public Level {
  public:
    explicit Level_41(int number, const std::string& file = {});
};

// ---------- level 42 ----------

class Level_42 : public Level {
  public:
    explicit Level_42(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    // The chains that hold the two bridges up; each is broken once, a while after the ball steps on.
    b2Joint* chain1 = nullptr;
    b2Joint* chain2 = nullptr;
    bool started1 = false, started2 = false;
    float timer1 = 0, timer2 = 0;
    bool achGranted = false;
};

// ---------- level 43 ----------

class Level_43 : public Level {
  public:
    explicit Level_43(int number, const std::string& file = {});
};

// ---------- level 44 ----------

class Level_44 : public Level {
  public:
    explicit Level_44(int number, const std::string& file = {});
    void update(float dt) override;
    // The hall's wall stands at x = -320: a turret on the other side of it is neither heard nor feared.
    bool laserOutOfEarshot(float x, float ballX) const override { return (x < -320) != (ballX < -320); }

  private:
    b2Body* sphere1 = nullptr;
};

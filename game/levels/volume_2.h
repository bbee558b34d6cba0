#pragma once
// The scripts of volume 2, the mountains (levels 16-30). Until a level's file and set-up list arrive, its
// script builds the file generically and keeps only the rules it adds to the shared loop.

#include <string>

#include "game/level/level.h"

// ---------- level 16 ----------

class Level_16 : public Level {
  public:
    explicit Level_16(int number, const std::string& file = {});
};

// ---------- level 17 ----------

class Level_17 : public Level {
  public:
    explicit Level_17(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    RollBox* roll1 = nullptr;
    RollBox* roll2 = nullptr;
    int storedJumps = 0;  // the game's jump count when the first roll box died
    bool achGiven = false;
};

// ---------- level 18 ----------

class Level_18 : public Level {
  public:
    explicit Level_18(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    bool achGiven = false;
};

// ---------- level 19 ----------

class Level_19 : public Level {
  public:
    explicit Level_19(int number, const std::string& file = {});
};

// ---------- level 20 ----------

class Level_20 : public Level {
  public:
    explicit Level_20(int number, const std::string& file = {});
};

// ---------- level 21 ----------

class Level_21 : public Level {
  public:
    explicit Level_21(int number, const std::string& file = {});
};

// ---------- level 22 ----------

class Level_22 : public Level {
  public:
    explicit Level_22(int number, const std::string& file = {});
};

// ---------- level 23 ----------

class Level_23 : public Level {
  public:
    explicit Level_23(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    bool achGranted = false;
};

// ---------- level 24 ----------

class Level_24 : public Level {
  public:
    explicit Level_24(int number, const std::string& file = {});
    void update(float dt) override;
    // Nothing is crushed here.
    bool mayCrush(const LiveObject& object) const override;

  private:
    Button* button1 = nullptr;  // the lone button: it wakes the saw
    Blade* blade1 = nullptr;
};

// ---------- level 25 ----------

class Level_25 : public Level {
  public:
    explicit Level_25(int number, const std::string& file = {});
    void update(float dt) override;

  private:
    bool achGranted = false;
};

// ---------- level 26 ----------

class Level_26 : public Level {
  public:
    explicit Level_26(int number, const std::string& file = {});
    void update(float dt) override;
    // The mirrored second pool (with its faint current) cuts no land; the first one cuts twice its width.
    float landCutWidth(float current) const override { return current != 0 ? 0 : 2; }

  private:
    Button* button4 = nullptr;
    b2Body* plank1 = nullptr;
    b2Body* plank2 = nullptr;
    NinjaBox* ninja1 = nullptr;
    bool reset = false;  // the ninja's collisions were just restored: the next frame leaves it alone
};

// ---------- level 27 ----------

class Level_27 : public Level {
  public:
    explicit Level_27(int number, const std::string& file = {});
    void update(float dt) override;
    // The ball drops through the platform over the second blade.
    bool ballDropsThrough(const b2Body* ball) const override;

  private:
    Button* button1 = nullptr;
    NinjaBox* ninja1 = nullptr;
    NinjaBox* ninja2 = nullptr;
    RollBox* roll2 = nullptr;
    bool achGranted = false;
};

// ---------- level 28 ----------

class Level_28 : public Level {
  public:
    explicit Level_28(int number, const std::string& file = {});
    void update(float dt) override;
    // On wide screens the camera rises over the first water.
    void adjustWideCamera(float u, float& c, float& k) const override;

  private:
    b2Body* beam1 = nullptr;
};

// ---------- level 29 ----------

class Level_29 : public Level {
  public:
    explicit Level_29(int number, const std::string& file = {});
    void update(float dt) override;
    // On wide screens the camera looks further ahead over the middle stretch.
    void adjustWideCamera(float u, float& c, float& k) const override;

  private:
    NinjaBox* ninja1 = nullptr;
    bool reset = false;  // the ninja's collisions were just restored: the next frame leaves it alone
    bool achGranted = false;
};

// ---------- level 30 ----------

// The second boss's arena.
class Level_30 : public Level {
  public:
    explicit Level_30(int number, const std::string& file = {});
};

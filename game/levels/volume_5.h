#pragma once
// The scripts of volume 5, the caves (levels 61-75). Until a level's file and set-up list arrive, its script
// builds the file generically and keeps only the rules it adds to the shared loop.

#include <string>

#include "game/level/level.h"

// The first cave: two roll boxes and the first boom box.
class Level_61 : public Level {
  public:
    explicit Level_61(int number, const std::string& file = {});
};

class Level_62 : public Level {
  public:
    explicit Level_62(int number, const std::string& file = {});
    // The camera keeps the ball between 30% and 70% of the screen by its place in the level.
    void adjustCamera(float& c, float& d, float px, float py) const override;
    // Thorns met in the first cave give an achievement.
    void deadlyTouched(LiveObject& victim) override;
};

// The key upstairs: four boom boxes, the key door to the last cave and the exit.
class Level_63 : public Level {
  public:
    explicit Level_63(int number, const std::string& file = {});
};

// The cart to the shelf: two boom boxes, two key doors and a cargo on wheels.
class Level_64 : public Level {
  public:
    explicit Level_64(int number, const std::string& file = {});
};

// The lure: a cart to bridge a thorn pit, a stair to climb, and a boom box woken from above that runs off
// into the gallery's thorns.
class Level_65 : public Level {
  public:
    explicit Level_65(int number, const std::string& file = {});
    void update(float dt) override;

    BoomBox* boom2 = nullptr;  // the scripted one, null where the file lacks it
};

// The thorn cart: a deadly cart the level pushes toward the ball, let over the ball in a trench.
class Level_66 : public Level {
  public:
    explicit Level_66(int number, const std::string& file = {});
    void update(float dt) override;

    b2Body* cargo = nullptr;  // the thorn cart's body, null where the file lacks it
    bool pushed = false;      // the cart has gone far enough that the level stops pushing it for good
    bool granted = false;     // the achievement for letting it pass was given in this attempt
};

// Three ways through the rock: which key opens which of the three tunnels' doors changes from attempt to
// attempt.
class Level_67 : public Level {
  public:
    explicit Level_67(int number, const std::string& file = {});
    void update(float dt) override;

    // Key door k, null where the file lacks it.
    KeyDoor* doors[5] = {};

  private:
    bool achGranted_ = false;
};

// The key that frees the guard: a tall gate, two stairs, and a last key that opens the way on and the
// cell of the fourth boom box together.
class Level_68 : public Level {
  public:
    explicit Level_68(int number, const std::string& file = {});
};

// The ram cart: a cart with thorns on its front, pushed into the boom boxes that do not see the ball in the
// first tunnels.
class Level_69 : public Level {
  public:
    explicit Level_69(int number, const std::string& file = {});
};

// Nine seconds: seven boom boxes that all swell from the start and burst together.
class Level_70 : public Level {
  public:
    explicit Level_70(int number, const std::string& file = {});
};

// The ambush: a boom box at the end of the tunnel rolls out at the ball when it comes close.
class Level_71 : public Level {
  public:
    explicit Level_71(int number, const std::string& file = {});
    void update(float dt) override;

    BoomBox* boom2 = nullptr;  // the one in the tunnel; null where the file lacks it
};

// The climb: three rough walls, a gun across the first, a boom box on the first ledge and one in a trench
// at the top.
class Level_72 : public Level {
  public:
    explicit Level_72(int number, const std::string& file = {});
    // Past the first 30% of the stretch between two view points the camera follows the ball up.
    void adjustCamera(float& c, float& d, float px, float py) const override;

    // How far the ball is along the stretch between the view points around it (0 at the first, 1 at the
    // next); 0 left of the first view point, 1 right of the last.
    float viewPointProgress(float px) const;
};

// Under the guns: guns in the roof over the start, two key doors and a boom box in the passage.
class Level_73 : public Level {
  public:
    explicit Level_73(int number, const std::string& file = {});
    // The guns of the first shaft are not heard from above them.
    bool emitterHeardAt(float x, float y) const override;
};

// The way down and the three keys: one key, lying in three places, opens both doors before the exit.
class Level_74 : public Level {
  public:
    explicit Level_74(int number, const std::string& file = {});
    void update(float dt) override;
    // Over the way down the camera follows the ball down.
    void adjustCamera(float& c, float& d, float px, float py) const override;

    engine::Sprite* bossLabel = nullptr;  // the sign by the exit; null where the file lacks it

  private:
    void showExitLabel();
};

// ---------- level 75 ----------

// The last boss: the stone cube, its stones, its leaps and its fire, then the cage and its keys.
class Level_75 : public Level {
  public:
    explicit Level_75(int number, const std::string& file = {});
};

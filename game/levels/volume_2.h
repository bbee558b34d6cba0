#pragma once
// The scripts of volume 2, the mountains (levels 16-30). Until a level's file and set-up list arrive, its
// script builds the file generically and keeps only the rules it adds to the shared loop.

#include <string>

#include "game/level/level.h"

class Level_24 : public Level {
  public:
    explicit Level_24(int number, const std::string& file = {});
    // Nothing is crushed here.
    bool mayCrush(const LiveObject& object) const override;
};

class Level_26 : public Level {
  public:
    explicit Level_26(int number, const std::string& file = {});
    // The mirrored second pool (with its faint current) cuts no land; the first one cuts twice its width.
    float landCutWidth(float current) const override { return current != 0 ? 0 : 2; }
};

class Level_27 : public Level {
  public:
    explicit Level_27(int number, const std::string& file = {});
    // The ball drops through the platform over the second blade.
    bool ballDropsThrough(const b2Body* ball) const override;
};

class Level_28 : public Level {
  public:
    explicit Level_28(int number, const std::string& file = {});
    // On wide screens the camera rises over the first water.
    void adjustWideCamera(float u, float& c, float& k) const override;
};

class Level_29 : public Level {
  public:
    explicit Level_29(int number, const std::string& file = {});
    // On wide screens the camera looks further ahead over the middle stretch.
    void adjustWideCamera(float u, float& c, float& k) const override;
};

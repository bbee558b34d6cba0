#pragma once
// The scripts of volume 3, the factory (levels 31-45). Until a level's file and set-up list arrive, its
// script builds the file generically and keeps only the rules it adds to the shared loop.

#include <string>

#include "game/level/level.h"

class Level_45 : public Level {
  public:
    explicit Level_45(int number, const std::string& file = {});
    // The one boss whose arena crushes by pushing (the hammers).
    bool sumsCrushImpulses() const override { return true; }
};

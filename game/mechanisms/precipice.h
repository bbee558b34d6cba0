#pragma once
// The invisible body at the bottom of a pit: whatever live object touches it falls out of the level.

#include "game/actors/game_object.h"

class Precipice : public GameObject {
  public:
    // The precipice from the element "precipice%d" of n.
    Precipice(Level* level, int n);

    void update(float dt) override;

    // The level file names precipices 1 to this many.
    static constexpr int kMaxCount = 5;
};

#pragma once
// An arrow pad of space: while the ball touches it, it pushes the ball along its arrow and holds its jump.
// The volume's decor makes one for each "speedUp_%d" element.

#include <string>

#include "game/actors/game_object.h"

class SpeedUp : public GameObject {
  public:
    SpeedUp(Level* level, const std::string& name);

    bool touching = false;  // the ball touched it in the previous frame
    float force = 40;       // newtons along the arrow

    void update(float dt) override;
};

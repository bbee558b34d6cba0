#pragma once
// A flight of stairs in the caves: a body marked as a step. While the ball touches it and its centre lies
// inside it, the ball is on the stairs for that frame and climbs them.

#include <string>

#include "game/actors/game_object.h"

class Stairs : public GameObject {
  public:
    Stairs(Level* level, const std::string& name);

    void update(float dt) override;
};

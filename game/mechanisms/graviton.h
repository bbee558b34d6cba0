#pragma once
// A graviton of space: touched while the world's gravity does not yet point its way, it turns gravity
// upside down (a graviton turned over turns it back). On a boss's screen anything but the ball sets it off.

#include <string>

#include "game/actors/game_object.h"

class Graviton : public GameObject {
  public:
    Graviton(Level* level, const std::string& name);

    bool active = true;
    int direction = 1;  // the way it turns gravity: +1 up, -1 (its picture turned over) down

    void update(float dt) override;

  private:
    bool setOff() const;
};

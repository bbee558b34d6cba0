#pragma once
// A star to collect: it swings in place until the ball touches it, then flies off to the star counter of the
// HUD and pays its score (pending until the next checkpoint when it lies beyond the last one reached).

#include <string>

#include "engine/geometry.h"
#include "game/actors/game_object.h"

class Star : public GameObject {
  public:
    // Star n of the level, from the element "star%d" of n.
    Star(Level* level, int n);

    bool collected = false;
    int score = 100;
    int achievement = 0;  // the element's "ach", given when the star is taken; 0 none
    std::string name;

    void update(float dt) override;

    // Seconds the collected star takes from screen point `from` to the counter, on a screen of `design`
    // points: the length of its path's control polygon, in screen widths.
    static float flightDuration(engine::Vec2 from, engine::Size design);

  private:
    // The copy of the star that flies from `from` (scene coordinates) to the counter; the flight's length.
    float flyToCounter(engine::Vec2 from);
};

#pragma once
// The laser barriers of space: a fixed beam drawn as a line from its emitters through its splash points,
// burning whatever touches its body, and the floor switch the ball rolls over to turn the barriers bound to
// it off, for a while (they blink back on ever faster) or for good.

#include <string>
#include <vector>

#include "engine/geometry.h"
#include "game/actors/game_object.h"

class LaserLine;

class LaserTurner : public GameObject {
  public:
    LaserTurner(Level* level, const std::string& name);

    float fullDelay = 0;  // seconds off after the ball leaves it; 0: off for good
    bool off = false;     // its barriers are off
    float offTimer = 0;   // seconds left before they come back
    std::string name;
    LaserLine* blinker = nullptr;  // not owned: the first barrier bound to it, which blinks it

    void update(float dt) override;
};

class LaserLine : public GameObject {
  public:
    static constexpr size_t kMaxPoints = 15;

    LaserLine(Level* level, const std::string& name, LaserTurner* turner);

    bool on = false;
    std::vector<engine::Vec2> points;  // level coordinates, points; at most kMaxPoints
    int pointCount = 0;
    // Made by the line and held by the level: the splashes, the emitters' sparks and the emitters.
    std::vector<engine::Sprite*> splashes, energies, emitterSprites;  // not owned
    LaserTurner* turner = nullptr;                                    // not owned
    float blinkTimer = 0;

    void update(float dt) override;
    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform) override;
    // The boss moves its barriers sideways: the line, its body and its pictures by dx points.
    void addX(float dx);
    float getX() const;

  private:
    void showPictures(bool shown);
};

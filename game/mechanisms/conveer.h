#pragma once
// A conveyor belt: a static body whose surface carries whatever rests on it, drawn as a scrolling belt with
// turning rolls and wheels, seen through a window when the file gives one. A presser runs it one way while
// pressed and the other way once let go; the belt turns round within |target| seconds of a change.

#include <string>
#include <vector>

#include "game/actors/game_object.h"

class Presser;

class Conveer : public GameObject {
  public:
    Conveer(Level* level, const std::string& name, Presser* presser);
    ~Conveer() override;

    float speed = 0;                 // m/s: the belt's surface speed now
    float target = 0;                // m/s: the speed it runs at
    Presser* presser = nullptr;      // not owned; may be none
    engine::Sprite* belt = nullptr;  // not owned (the level, or the window's clipping node, holds it)
    float beltHome = 0;              // points: the belt's x when built
    float period = 0;                // points: the belt's texture repeats after this
    std::vector<engine::Sprite*> wheels, rolls;  // not owned: the level holds them
    unsigned loopSound = 0;

    void update(float dt) override;
    void stopSound();

  private:
    void addWindow(const pugi::xml_node& area);
    std::string name_;
};

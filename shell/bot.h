#pragma once
// Built-in input sources for unattended runs. A bot looks at what the runner tells it about the ball each
// frame and answers with key presses and releases, the same events a player's keyboard would give.

#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "shell/input_frame.h"

namespace shell {

// What a bot may know about the frame, filled by the runner from the level (all false/zero without one).
struct BotView {
    bool hasPlayer = false;
    engine::Vec2 position;  // metres
    engine::Vec2 velocity;  // metres per second
    bool onGround = false;
    bool blockedAhead = false;  // something solid right in front in the direction of travel
    bool gapAhead = false;      // no ground a little ahead: an edge
    long frame = 0;
};

class Bot {
  public:
    virtual ~Bot() = default;
    virtual const char* name() const = 0;
    // Appends this frame's key events to out.
    virtual void think(const BotView& view, std::vector<InputEvent>& out) = 0;
};

// Null for an unknown name.
std::unique_ptr<Bot> createBot(const std::string& name);
const std::vector<std::string>& botNames();

}  // namespace shell

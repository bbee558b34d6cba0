#pragma once
// What the shell shows while the game cannot yet run its own scenes: a small engine scene that says what
// it is (colour layers, a label and shapes moving with actions) and a block the keys and touches steer,
// so input, recordings and replays have something to act on. Never presented as the game.

#include "engine/ref.h"
#include "engine/scene.h"
#include "shell/bot.h"

namespace shell {

class EngineDemo : public engine::RefCounted {
  public:
    static constexpr const char* kLogLine =
        "shell: running the engine demo scene (the game's scenes are not built yet)";

    // The scene to run, sized to the stage's win size.
    engine::Ptr<engine::Scene> createScene();

    void keyPressed(int code);
    void keyReleased(int code);
    void touchAt(float x);

    // What a bot would see of the steered block (metres, as the game's physics would give).
    BotView view(long frame) const;

  private:
    void step(float dt);

    engine::Node* block_ = nullptr;  // not owned: the scene holds it
    bool left_ = false, right_ = false, jump_ = false;
    float vy_ = 0;
    float targetX_ = -1;
    float width_ = 1024, ground_ = 96;
    float lastVx_ = 0;
};

}  // namespace shell

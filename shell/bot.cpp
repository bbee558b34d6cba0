#include "shell/bot.h"

#include <cmath>

#include "engine/keys.h"

namespace shell {
namespace {

// Holds right all the way; jumps when something blocks the way, at the edge of a drop, or when it has
// been stuck for a while (a slope too steep, a box it cannot push).
class RightBot : public Bot {
  public:
    const char* name() const override { return "right"; }

    void think(const BotView& view, std::vector<InputEvent>& out) override {
        if (!holdingRight_) {
            out.push_back(InputEvent::key(true, engine::kKeyDpadRight));
            holdingRight_ = true;
        }
        if (jumpFrames_ > 0) {
            // Keep the jump held for a while: a longer press jumps higher.
            if (--jumpFrames_ == 0) out.push_back(InputEvent::key(false, engine::kKeyDpadUp));
            return;
        }
        if (!view.hasPlayer) return;
        if (cooldown_ > 0) --cooldown_;
        bool slow = std::fabs(view.velocity.x) < kStuckSpeed;
        stuckFrames_ = (view.onGround && slow) ? stuckFrames_ + 1 : 0;
        bool wantJump = view.onGround && cooldown_ == 0 &&
                        (view.blockedAhead || view.gapAhead || stuckFrames_ >= kStuckLimit);
        if (wantJump) {
            out.push_back(InputEvent::key(true, engine::kKeyDpadUp));
            jumpFrames_ = kJumpHold;
            cooldown_ = kCooldown;
            stuckFrames_ = 0;
        }
    }

  private:
    static constexpr float kStuckSpeed = 0.3f;  // metres per second
    static constexpr int kStuckLimit = 30;
    static constexpr int kJumpHold = 12;
    static constexpr int kCooldown = 8;

    bool holdingRight_ = false;
    int jumpFrames_ = 0;
    int cooldown_ = 0;
    int stuckFrames_ = 0;
};

// Does nothing: a level left to itself, for timing runs and physics checks.
class IdleBot : public Bot {
  public:
    const char* name() const override { return "idle"; }
    void think(const BotView&, std::vector<InputEvent>&) override {}
};

}  // namespace

std::unique_ptr<Bot> createBot(const std::string& name) {
    if (name == "right") return std::make_unique<RightBot>();
    if (name == "idle") return std::make_unique<IdleBot>();
    return nullptr;
}

const std::vector<std::string>& botNames() {
    static const std::vector<std::string> names = {"right", "idle"};
    return names;
}

}  // namespace shell

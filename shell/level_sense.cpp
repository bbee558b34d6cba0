#include "shell/level_sense.h"

#include <box2d/box2d.h>

#include "game/actors/player.h"
#include "game/level/level.h"

namespace shell {
namespace {

// The first solid fixture under a point, ignoring the ball itself and sensors.
class GroundProbe : public b2RayCastCallback {
  public:
    explicit GroundProbe(const b2Body* self) : self_(self) {}
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
        if (f->IsSensor() || f->GetBody() == self_) return -1;  // look through it
        hit = true;
        return fraction;
    }
    bool hit = false;

  private:
    const b2Body* self_;
};

constexpr float kLookAhead = 1.2f;  // metres in front of the ball's centre
constexpr float kLookDown = 3.0f;   // a drop deeper than this is an edge

}  // namespace

BotView senseLevel(Level& level, long frame) {
    BotView v;
    v.frame = frame;
    Player* p = level.player;
    if (!p || !p->body || !level.world) return v;
    const b2Body* b = p->body;
    v.hasPlayer = true;
    v.position = engine::Vec2(b->GetPosition().x, b->GetPosition().y);
    v.velocity = engine::Vec2(b->GetLinearVelocity().x, b->GetLinearVelocity().y);
    v.onGround = p->onGround > 0;
    v.blockedAhead = p->wallRight || p->steepRight;
    if (v.onGround) {
        float down = p->gravitySign();
        b2Vec2 from(b->GetPosition().x + kLookAhead, b->GetPosition().y);
        b2Vec2 to(from.x, from.y - down * kLookDown);
        GroundProbe probe(b);
        level.world->get().RayCast(&probe, from, to);
        v.gapAhead = !probe.hit;
    }
    return v;
}

}  // namespace shell

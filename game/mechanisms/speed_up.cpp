#include "game/mechanisms/speed_up.h"

#include <cmath>

#include "engine/log.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
}

SpeedUp::SpeedUp(Level* lvl, const std::string& name) : GameObject(lvl) {
    b2Body* b = lvl->createSpriteWithGraphicsAndBody(name, "speedUp_0004");
    if (!b) {
        engine::log("level %02d: speed-up \"%s\" has no body; it pushes nothing", lvl->number, name.c_str());
        return;
    }
    setBody(b);
    if (!b->GetFixtureList())
        engine::log("level %02d: speed-up \"%s\" has no shape the ball could touch; it pushes nothing",
                    lvl->number, name.c_str());
    lvl->createAnimation("greenRun", "speedUp", "3=1, 3=2, 3=3, 4=4", false, true);
    lvl->runAnimation(sprite, "greenRun");
}

void SpeedUp::update(float) {
    Player* ball = level ? level->player : nullptr;
    if (!ball || !ball->alive || !sprite || !touchPlayer()) {
        touching = false;
        return;
    }
    if (!touching) Game::sharedGame()->playEffect("speed_up");
    // The sprite turns clockwise; the arrow points along its x axis.
    const float r = sprite->getRotation() * kDegToRad;
    ball->ApplyForce(b2Vec2(force * std::cos(r), -force * std::sin(r)));
    touching = true;
    ball->noJump = true;
}

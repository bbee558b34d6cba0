#include "game/mechanisms/stairs.h"

#include "engine/log.h"
#include "game/actors/player.h"
#include "game/level/level.h"
#include "physics/body_record.h"

Stairs* Level::createStairs(const std::string& name) {
    if (!doc.has(name)) {
        engine::log("level %02d: stairs \"%s\" not created: the level file has no such element", number,
                    name.c_str());
        return nullptr;
    }
    Stairs* made = engine::make<Stairs>(this, name).get();  // kept by the level
    if (!made->body) return nullptr;
    stairs.push_back(made);
    return made;
}

Stairs::Stairs(Level* lvl, const std::string& name) : GameObject(lvl) {
    if (!level) return;
    b2Body* b = level->createBody(name);
    if (!b) {
        engine::log("level %02d: \"%s\" has no body; no stairs there", level->number, name.c_str());
        return;
    }
    physics::record(b)->isStep = true;
    setBody(b);
}

void Stairs::update(float) {
    if (!body || !level || !level->player) return;
    b2Body* ball = level->playerBody();
    if (!ball || !touchPlayer()) return;
    if (level->GetBodyAtPoint(ball->GetPosition()) == body) level->player->onStairs = true;
}

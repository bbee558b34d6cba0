#pragma once
// What the factory's machines share: speeds read from the level file, and their loop effects, kept running
// while the machine is heard and stopped otherwise.

#include <cmath>

#include <string>

#include "engine/audio.h"
#include "engine/log.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"

// A number attribute of the machine's element that must be finite (a speed); 0, logged, when it is not.
inline float finiteAttribute(const Level& level, const char* kind, const std::string& name,
                             const char* attr) {
    const float v = LevelFile::readNumber(level.doc.element(name).attribute(attr));
    if (std::isfinite(v)) return v;
    engine::log("level %02d: %s \"%s\": \"%s\" is not a finite number; 0 instead", level.number, kind,
                name.c_str(), attr);
    return 0;
}

// The joint a machine offered `offered` runs on: a later joint replaces an earlier one, except that a
// machine already on its slide keeps it when offered a joint of another kind (a pin or rope on the same
// body); that is logged, as is a first joint of the wrong kind (the machine then stays still).
inline b2PrismaticJoint* slideOf(b2PrismaticJoint* held, b2Joint* offered, const Level& level,
                                 const char* kind, const std::string& name, bool& warned) {
    if (held && offered && offered->GetType() != e_prismaticJoint) {
        engine::log("level %02d: %s \"%s\" was also given a joint that is not prismatic; it keeps its slide",
                    level.number, kind, name.c_str());
        return held;
    }
    return prismaticOrWarn(offered, level.number, kind, name, warned);
}

// Stops the effect with this id, if any, and clears the id.
inline void stopLoopEffect(unsigned& id) {
    if (id != 0) engine::audio().stopEffect(id);
    id = 0;
}

// Starts the looping effect when it should run and is not running; stops it when it should not.
inline void keepLoopEffect(unsigned& id, const char* effect, bool heard) {
    if (!heard)
        stopLoopEffect(id);
    else if (id == 0)
        id = Game::sharedGame()->playEffect(effect, true);
}

// The horizontal distance (points) between the ball's sprite and this one; none without a ball.
inline float distanceToBall(const Level& level, const engine::Node* sprite) {
    if (!sprite || !level.player || !level.player->sprite) return INFINITY;
    return std::fabs(level.player->sprite->getPositionX() - sprite->getPositionX());
}

#include "game/mechanisms/hammer.h"

#include <cmath>

#include "engine/log.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"
#include "game/mechanisms/machine_parts.h"

namespace {

constexpr float kHanging = 10000;  // linear damping that holds the head at the top
constexpr float kLandingShake = 20;

}  // namespace

Hammer::Hammer(Level* lvl, const std::string& name, Presser* p) : GameObject(lvl), presser(p), name_(name) {
    setBody(lvl->createSpriteWithGraphicsAndBody(name, "press"));
    if (body) {
        // It must notice every fall and landing, asleep or not.
        body->SetSleepingAllowed(false);
        body->SetAwake(true);
    }
    const pugi::xml_node e = lvl->doc.element(name);
    const float H = lvl->units().H;
    top = (H - kFileUnit * LevelFile::readNumber(e.attribute("limitA"))) / PTM_RATIO;
    bottom = (H - kFileUnit * LevelFile::readNumber(e.attribute("limitB"))) / PTM_RATIO;
    control = LevelFile::readBool(e.attribute("control"));
    const std::string patch = e.attribute("patch").value();
    if (!patch.empty())
        lvl->createSpriteWithGraphicsAndBody(patch, "pressPatch");
    else
        engine::log("level %02d: hammer \"%s\" names no patch", lvl->number, name.c_str());
    const std::string base = e.attribute("base").value();
    if (!base.empty()) lvl->createSpriteWithGraphicsAndBody(base, "pressBase");
}

void Hammer::takeJoint(b2Joint* j) {
    if (level) joint = slideOf(joint, j, *level, "hammer", name_, warned_);
}

void Hammer::goDownWithDelay(float seconds) {
    downDelay = seconds;
    if (seconds <= 0) fallOrdered = true;
}

void Hammer::land() {
    const Player* ball = level->player;
    if (ball && ball->alive && sprite && distanceToBall(*level, sprite) < level->designSize().width &&
        level->hammerHeardAt(sprite->getPositionX()))
        Game::sharedGame()->playEffect("press");
    if (level->isBoss) level->ShakeIt(kLandingShake, 0);
}

void Hammer::update(float dt) {
    if (!joint || !body) {
        if (!joint) prismaticOrWarn(nullptr, level ? level->number : 0, "hammer", name_, warned_);
        return;
    }
    const float y = body->GetPosition().y;  // the update itself moves nothing
    // 1. Landed: the motor hauls it back up (speed and force from the joint's element). The landing also
    // ends the order to fall, or the next test would switch the motor off again and land it twice.
    if (y < bottom) {
        if (!joint->IsMotorEnabled()) {
            land();
            fallOrdered = false;
        }
        joint->EnableMotor(true);
    }
    // 2. At the top, or ordered down: let it fall.
    if (y > top || fallOrdered) joint->EnableMotor(false);
    // 3. A presser holds it at the top until pressed.
    if (presser) {
        if (y > top)
            body->SetLinearDamping(presser->pressed ? 0 : kHanging);
        else if (presser->pressed)
            body->SetLinearDamping(0);
    }
    if (!control) return;
    // 4. Under control it waits at the top for its order.
    if (downDelay > 0) {
        downDelay -= dt;
        if (downDelay <= 0) fallOrdered = true;
    }
    const bool falls = fallOrdered && downDelay <= 0;
    if (y > top) {
        if (!fallOrdered)
            body->SetLinearDamping(kHanging);
        else if (falls)
            body->SetLinearDamping(0);
    } else if (falls) {
        body->SetLinearDamping(0);
    }
}

Hammer* Level::createHammer(const std::string& name, Presser* presser) {
    if (!mechanismElementThere(*this, "hammer", name)) return nullptr;
    return engine::make<Hammer>(this, name, presser).get();  // kept by the level
}

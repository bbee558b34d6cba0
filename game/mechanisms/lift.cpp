#include "game/mechanisms/lift.h"

#include <cmath>

#include "engine/log.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"
#include "game/mechanisms/machine_parts.h"

namespace {

constexpr float kClimb = 10;  // m/s per second while the presser is held
constexpr float kSink = 5;    // m/s per second once it is let go
constexpr float kHeardSpeed = 1;

}  // namespace

Lift::Lift(Level* lvl, const std::string& name, Presser* p) : GameObject(lvl), presser(p), name_(name) {
    setBody(lvl->createSpriteAndBody(name));
    maxSpeed = finiteAttribute(*lvl, "lift", name, "maxSpeed");
    if (!presser)
        engine::log("level %02d: lift \"%s\" has no presser; it stays where its joint holds it", lvl->number,
                    name.c_str());
}

Lift::~Lift() {
    stopSound();
}

void Lift::takeJoint(b2Joint* j) {
    if (level) joint = slideOf(joint, j, *level, "lift", name_, warned_);
}

void Lift::stopSound() {
    stopLoopEffect(loopSound);
}

void Lift::update(float dt) {
    if (!joint) {
        prismaticOrWarn(nullptr, level ? level->number : 0, "lift", name_, warned_);
        return;
    }
    if (!presser) return;
    float v = joint->GetJointSpeed();
    if (presser->pressed) {
        if (v < maxSpeed) v += kClimb * dt;
    } else if (v > -maxSpeed) {
        v -= kSink * dt;
    }
    joint->SetMotorSpeed(v);
    keepLoopEffect(loopSound, "lift_loop",
                   level->state == 0 && distanceToBall(*level, sprite) < 0.5f * level->designSize().width &&
                       std::fabs(v) > kHeardSpeed);
}

Lift* Level::createLift(const std::string& name, Presser* presser) {
    if (!mechanismElementThere(*this, "lift", name)) return nullptr;
    return engine::make<Lift>(this, name, presser).get();  // kept by the level
}

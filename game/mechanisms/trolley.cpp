#include "game/mechanisms/trolley.h"

#include <cmath>

#include "engine/log.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"
#include "game/mechanisms/machine_parts.h"

namespace {

constexpr float kHeardSpeed = 1;

}  // namespace

Trolley::Trolley(Level* lvl, const std::string& name, Presser* p) : GameObject(lvl), presser(p), name_(name) {
    setBody(lvl->createSpriteWithGraphicsAndBody(name, "steelPlank"));
    const pugi::xml_node e = lvl->doc.element(name);
    maxSpeed = finiteAttribute(*lvl, "trolley", name, "maxSpeed");
    limitA = LevelFile::readNumber(e.attribute("limitA")) * kFileUnit;
    limitB = LevelFile::readNumber(e.attribute("limitB")) * kFileUnit;
    phase = LevelFile::readInt(e.attribute("phase"));
    invert = LevelFile::readBool(e.attribute("invert"));
}

Trolley::~Trolley() {
    stopSound();
}

void Trolley::setJoint(int n) {
    if (!level) return;
    b2Joint* j = level->getJoint(n);
    if (!j) {
        engine::log(
            "level %02d: trolley \"%s\" given joint %d, which the level does not have; it stays still",
            level->number, name_.c_str(), n);
        joint = nullptr;
        warned_ = true;
        return;
    }
    warned_ = false;  // a joint of the wrong kind is worth its own line
    joint = prismaticOrWarn(j, level->number, "trolley", name_, warned_);
}

void Trolley::stopSound() {
    stopLoopEffect(loopSound);
}

void Trolley::update(float dt) {
    if (!joint || !sprite) {
        if (!joint) prismaticOrWarn(nullptr, level ? level->number : 0, "trolley", name_, warned_);
        return;
    }
    // 1. A shuttle turns at its limits.
    const float x = sprite->getPositionX();
    if (x < limitA && phase == -1) phase = 1;
    if (x > limitB && phase == 1) phase = -1;
    // 2-4. Towards maxSpeed one way or the other, at half of it per second.
    float v = joint->GetJointSpeed();
    const bool forward = presser ? presser->pressed != invert : phase == -1;
    const float step = 0.5f * maxSpeed * dt;
    if (forward) {
        if (v < maxSpeed) v += step;
    } else if (v > -maxSpeed) {
        v -= step;
    }
    if (!frozen) joint->SetMotorSpeed(v);
    keepLoopEffect(loopSound, "lift_loop",
                   level->state == 0 && distanceToBall(*level, sprite) < level->designSize().width &&
                       std::fabs(v) > kHeardSpeed);
}

Trolley* Level::createTrolley(const std::string& name, Presser* presser) {
    if (!mechanismElementThere(*this, "trolley", name)) return nullptr;
    return engine::make<Trolley>(this, name, presser).get();  // kept by the level
}

#include "game/mechanisms/door.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"
#include "physics/body_record.h"

namespace {

constexpr float kHangingDamping = 10000;       // a waiting door hangs where it is
constexpr float kFallingDamping = 9;           // and then drops shut, not too fast
constexpr float kOpen = 1.05f, kShut = 0.05f;  // ends of a door's travel, in units of opening
constexpr float kTravelEnd = 0.95f, kTravelStart = 0.05f;

pugi::xml_attribute attr(Level* level, const std::string& name, const char* a) {
    return level->doc.element(name).attribute(a);
}

// A slider's body: fixed rotation, heavy.
void makeHeavy(b2Body* body) {
    if (!body) return;
    body->SetFixedRotation(true);
    if (b2Fixture* f = body->GetFixtureList()) {
        f->SetDensity(10);
        body->ResetMassData();
    }
}

void stopEffect(unsigned& id) {
    if (id != 0) engine::audio().stopEffect(id);
    id = 0;
}

// The first door or platform on a button drives its lamps.
bool takeLights(Button* button) {
    if (!button) return true;
    const bool first = !button->hasDriver;
    button->hasDriver = true;
    return first;
}

}  // namespace

void blinkLamps(Button& button, float wait, float& blinkTimer, float dt) {
    if (blinkTimer < 0) {
        blinkTimer = std::sqrt(std::max(0.0f, wait) * 0.05f);
        if (button.light == 3) {
            button.setLight(2);
            Game::sharedGame()->playEffect("flashlight_blink");
        } else {
            button.setLight(3);
        }
    } else {
        blinkTimer -= dt;
    }
}

// ---------- Door ----------

Door::Door(Level* lvl, const std::string& name, Button* b) : GameObject(lvl), button(b), name_(name) {
    setBody(lvl->createSpriteWithGraphicsAndBody(name, "door"));
    makeHeavy(body);
    if (physics::BodyRecord* r = body ? physics::record(body) : nullptr) {
        // Enemies do not stand on it, and it never crushes the ball.
        r->enemyGround = false;
        r->crushContact = false;
    }
    drivesLights = takeLights(button);
    delay = LevelFile::readNumber(attr(lvl, name, "delay"));
}

void Door::takeJoint(b2Joint* j) {
    joint = prismaticOrWarn(j, level ? level->number : 0, "door", name_, warned_);
}

void Door::stopSound() {
    stopEffect(slideSound);
}

void Door::update(float dt) {
    if (!joint || !button || !body) {
        if (!joint) prismaticOrWarn(nullptr, level ? level->number : 0, "door", name_, warned_);
        return;
    }
    const float opening = -0.5f * joint->GetJointTranslation();
    if (button->pressed) {
        closeTimer = 0;
        if (drivesLights && button->hold) button->setLight(2);
        if (!joint->IsMotorEnabled()) {
            stopSound();
            slideSound = Game::sharedGame()->playEffect("door_slide");
        }
        joint->EnableMotor(true);
    } else {
        if (button->changed) {
            closeTimer = delay * opening;
            stopSound();
        }
        if (drivesLights && button->hold) {
            if (closeTimer <= 0)
                button->setLight(1);
            else
                blinkLamps(*button, closeTimer, blinkTimer, dt);
        }
        if (closeTimer > 0) {
            closeTimer -= dt;
            body->SetLinearDamping(kHangingDamping);
            joint->EnableMotor(false);
        } else {
            if (body->GetLinearDamping() == kHangingDamping) {
                stopSound();
                slideSound = Game::sharedGame()->playEffect("door_slide");
            }
            body->SetLinearDamping(kFallingDamping);
        }
    }
    if (slideSound != 0 && ((button->pressed && opening > kOpen) || (!button->pressed && opening < kShut))) {
        stopSound();
        Game::sharedGame()->playEffect("door_end");
    }
}

// ---------- Platform ----------

Platform::Platform(Level* lvl, const std::string& name, Button* b) : GameObject(lvl), button(b), name_(name) {
    setBody(lvl->createSpriteWithGraphicsAndBody(name, attr(lvl, name, "graph").value()));
    makeHeavy(body);
    if (button) drivesLights = takeLights(button);
    orient = LevelFile::readInt(attr(lvl, name, "orient"));
    delay = LevelFile::readNumber(attr(lvl, name, "delay"));
    limitA = LevelFile::readNumber(attr(lvl, name, "limitA")) * kFileUnit;
    limitB = LevelFile::readNumber(attr(lvl, name, "limitB")) * kFileUnit;
}

void Platform::takeJoint(b2Joint* j) {
    joint = prismaticOrWarn(j, level ? level->number : 0, "platform", name_, warned_);
}

void Platform::stopSound() {
    stopEffect(slideSound);
}

void Platform::update(float dt) {
    if (!joint) {
        prismaticOrWarn(nullptr, level ? level->number : 0, "platform", name_, warned_);
        return;
    }
    if (button)
        updateWithButton(dt);
    else
        updateShuttle(dt);
}

void Platform::updateWithButton(float dt) {
    const float longest = std::max(limitA, limitB);
    // The share of its path covered; a platform with no limits has no meaningful one and counts as home.
    const float travel = longest > 0 ? PTM_RATIO * std::fabs(joint->GetJointTranslation()) / longest : 0;
    float d = 1;
    if (button->pressed) {
        waitTimer = 0;
        d = -1;
    } else if (button->changed) {
        waitTimer = delay * travel;
    }
    joint->SetMotorSpeed(d * float(orient) * speed);
    if (button->changed || resume) {
        stopSound();
        slideSound = Game::sharedGame()->playEffect("stick_slide");
    }
    resume = false;
    if (drivesLights && button->hold) {
        if (waitTimer > 0)
            blinkLamps(*button, waitTimer, blinkTimer, dt);
        else
            button->setLight(button->pressed ? 2 : 1);
    }
    if (slideSound != 0 && (waitTimer > 0 || (button->pressed && travel > kTravelEnd) ||
                            (!button->pressed && travel < kTravelStart)))
        stopSound();
    if (waitTimer > 0) {
        waitTimer -= dt;
        joint->SetMotorSpeed(0);
        if (waitTimer <= 0) resume = true;
    }
}

void Platform::updateShuttle(float dt) {
    const float t = joint->GetJointTranslation();
    if (t > (limitA - 1) / PTM_RATIO) {
        if (joint->GetMotorSpeed() > 0) waitTimer = delay;
        joint->SetMotorSpeed(-speed);
    }
    if (t < -(limitB - 1) / PTM_RATIO) {
        if (joint->GetMotorSpeed() < 0) waitTimer = delay;
        joint->SetMotorSpeed(speed);
    }
    if (waitTimer > 0) {
        waitTimer -= dt;
        joint->SetMotorSpeed(0);
    }
}

// ---------- factories ----------

Door* Level::createDoor(const std::string& name, Button* button) {
    if (!mechanismElementThere(*this, "door", name)) return nullptr;
    return engine::make<Door>(this, name, button).get();  // kept by the level
}

Platform* Level::createPlatform(const std::string& name, Button* button) {
    if (!mechanismElementThere(*this, "platform", name)) return nullptr;
    return engine::make<Platform>(this, name, button).get();  // kept by the level
}

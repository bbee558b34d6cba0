#include "game/mechanisms/button.h"

#include <cstdio>

#include "engine/log.h"
#include "engine/sprite.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "physics/body_record.h"

namespace {

// Translations (metres) at which the switches let go and take hold: the band between keeps the state.
constexpr float kButtonRelease = 0.1f;
constexpr float kHoldPress = 0.2f;
constexpr float kPlainPress = 0.35f;
constexpr float kPresserRelease = 0.05f;
constexpr float kPresserPress = 0.15f;
constexpr float kLockedDamping = 10000;
constexpr int kLampZ = 500;

pugi::xml_attribute attr(Level* level, const std::string& name, const char* a) {
    return level->doc.element(name).attribute(a);
}

}  // namespace

b2PrismaticJoint* prismaticOrWarn(b2Joint* joint, int level, const char* kind, const std::string& name,
                                  bool& warned) {
    if (joint && joint->GetType() == e_prismaticJoint) return static_cast<b2PrismaticJoint*>(joint);
    if (!warned) {
        engine::log("level %02d: %s \"%s\" %s; it stays still", level, kind, name.c_str(),
                    joint ? "was given a joint that is not prismatic" : "has no joint");
        warned = true;
    }
    return nullptr;
}

// ---------- Button ----------

Button::Button(Level* lvl, const std::string& name) : GameObject(lvl), name_(name) {
    hold = LevelFile::readBool(attr(lvl, name, "hold"));
    orient = LevelFile::readInt(attr(lvl, name, "orient"));
    std::string graphics = "button";
    if (hold) graphics += "Hold";
    graphics += orient > 0 ? "Right" : "Left";
    setBody(lvl->createSpriteWithGraphicsAndBody(name, graphics));
    if (body) body->SetFixedRotation(true);
    if (hold) {
        for (int i = 0; i < 3; ++i) {
            char frame[32];
            std::snprintf(frame, sizeof frame, "light_%04d", i + 1);
            engine::Ptr<engine::Sprite> lamp = engine::Sprite::createWithSpriteFrameName(frame);
            if (sprite)
                lamp->setPosition(sprite->getPositionX() - 40.0f * float(orient), sprite->getPositionY());
            lvl->addChild(lamp, kLampZ);
            lamps[size_t(i)] = lamp.get();
        }
        setLight(1);
    } else if (body && body->GetFixtureList()) {
        body->GetFixtureList()->SetDensity(2);
        body->ResetMassData();
    }
}

void Button::takeJoint(b2Joint* j) {
    joint = prismaticOrWarn(j, level ? level->number : 0, "button", name_, warned_);
}

void Button::setLight(int n) {
    if (!hold) return;
    light = n;
    for (int i = 0; i < 3; ++i)
        if (lamps[size_t(i)]) lamps[size_t(i)]->setVisible(i + 1 == n);
}

void Button::press() {
    if (!pressed) {
        changed = true;
        Game::sharedGame()->playEffect("red_button_light");
    }
    pressed = true;
    if (!hold && body) {
        // A plain button locks for the rest of the attempt.
        body->SetLinearDamping(kLockedDamping);
        body->SetType(b2_staticBody);
    }
}

void Button::update(float) {
    changed = false;
    if (!joint) {
        prismaticOrWarn(nullptr, level ? level->number : 0, "button", name_, warned_);
        return;
    }
    if (orient != 1 && orient != -1) return;
    // Mirrored for a button pressed by a negative translation.
    const float t = joint->GetJointTranslation() * float(orient);
    if (t < kButtonRelease && pressed) {
        pressed = false;
        changed = true;
    }
    if (t > (hold ? kHoldPress : kPlainPress)) press();
}

// ---------- Presser ----------

Presser::Presser(Level* lvl, const std::string& name) : GameObject(lvl), name_(name) {
    setBody(lvl->createSpriteWithGraphicsAndBody(name, "bigButton"));
    // Enemy boxes do not take it for ground.
    if (physics::BodyRecord* r = body ? physics::record(body) : nullptr) r->enemyGround = false;
}

void Presser::takeJoint(b2Joint* j) {
    joint = prismaticOrWarn(j, level ? level->number : 0, "presser", name_, warned_);
}

void Presser::update(float) {
    changed = false;
    if (!joint) {
        prismaticOrWarn(nullptr, level ? level->number : 0, "presser", name_, warned_);
        return;
    }
    const float t = joint->GetJointTranslation();
    if (t < kPresserRelease) {
        if (pressed) changed = true;
        pressed = false;
    }
    if (t > kPresserPress && !pressed) {
        changed = true;
        Game::sharedGame()->playEffect("red_button_light");
        pressed = true;
    }
}

// ---------- factories ----------

bool mechanismElementThere(Level& level, const char* kind, const std::string& name) {
    if (level.doc.has(name)) return true;
    engine::log("level %02d: %s \"%s\" not created: the level file has no such element", level.number, kind,
                name.c_str());
    return false;
}

Button* Level::createButton(const std::string& name) {
    if (!mechanismElementThere(*this, "button", name)) return nullptr;
    return engine::make<Button>(this, name).get();  // kept by the level
}

Presser* Level::createPresser(const std::string& name) {
    if (!mechanismElementThere(*this, "presser", name)) return nullptr;
    return engine::make<Presser>(this, name).get();  // kept by the level
}

#include "game/mechanisms/move_platform.h"

#include <cmath>
#include <utility>

#include "engine/log.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"

namespace {

constexpr float kTurnMargin = 8;  // points before each limit where the platform turns
constexpr float kDensity = 10;
constexpr float kFileUnitPoints = 1.6f;

}  // namespace

MovePlatform::MovePlatform(Level* lvl, const std::string& name) : GameObject(lvl), name_(name) {
    const pugi::xml_node e = lvl->doc.element(name);
    const std::string graph = e.attribute("graph").value();
    b2Body* b = lvl->createSpriteWithGraphicsAndBody(name, graph);
    if (!b) {
        engine::log("level %02d: move platform \"%s\" has no body; nothing moves", lvl->number, name.c_str());
        hasPath_ = false;
        return;
    }
    setBody(b);
    b->SetFixedRotation(true);
    if (b2Fixture* f = b->GetFixtureList()) {
        f->SetDensity(kDensity);
        b->ResetMassData();
    }
    orient = LevelFile::readInt(e.attribute("orient"));
    pause = lvl->number <= 49 ? 1.0f : 0.0f;

    // The limits, in points along the run; the file counts y downwards.
    const pugi::xml_attribute a = e.attribute("limitA"), bAttr = e.attribute("limitB");
    const float fa = LevelFile::readNumber(a), fb = LevelFile::readNumber(bAttr);
    if (!a || !bAttr || !std::isfinite(fa) || !std::isfinite(fb)) {
        engine::log("level %02d: move platform \"%s\" lacks \"limitA\" or \"limitB\"; it stays where it is",
                    lvl->number, name.c_str());
        hasPath_ = false;
    }
    const float H = lvl->designSize().height;
    if (orient == 0) {
        limitA = fa * kFileUnitPoints;
        limitB = fb * kFileUnitPoints;
    } else {
        limitA = H - fb * kFileUnitPoints;
        limitB = H - fa * kFileUnitPoints;
    }
    if (limitA > limitB) {
        // Written the other way round, they still bound the same run.
        engine::log("level %02d: move platform \"%s\" has its limits the other way round", lvl->number,
                    name.c_str());
        std::swap(limitA, limitB);
    }

    // Its lights.
    if (!sprite) return;
    lvl->createAnimation("move_decor_2", "decor_2", "20=1, 20=2", true, true);
    const bool shortBeam = graph == "balk110";
    const int lights = shortBeam ? 2 : 3;
    const float step = shortBeam ? 50 : 40;
    for (int i = 0; i < lights; ++i) {
        engine::Ptr<engine::Sprite> light = engine::Sprite::createWithSpriteFrameName("decor_2_0001");
        light->setPosition((step * float(i) + 30) * kFileUnitPoints, -17);
        lvl->runAnimation(light.get(), "move_decor_2");
        sprite->addChild(light, -1);
    }
}

void MovePlatform::takeJoint(b2Joint* j) {
    joint = prismaticOrWarn(j, level ? level->number : 0, "move platform", name_, warned_);
    if (!joint || (hasPath_ && pause <= 0)) return;
    // Resting from the first step on (or for good, without a run): the motor waits with the speed kept.
    heading_ = joint->GetMotorSpeed();
    started_ = true;
    joint->SetMotorSpeed(0);
}

int MovePlatform::axisSign() const {
    if (!joint || !body) return 0;
    const b2Vec2 axis = joint->GetBodyA()->GetWorldVector(joint->GetLocalAxisA());
    const float along = orient == 0 ? axis.x : axis.y;
    if (std::fabs(along) < 1e-3f) return 0;
    // The motor drives body B along the axis relative to body A: a platform that is body A moves the
    // other way.
    const int sign = along > 0 ? 1 : -1;
    return joint->GetBodyB() == body ? sign : -sign;
}

void MovePlatform::update(float dt) {
    if (!level || !body || !sprite) return;
    if (!joint) {
        prismaticOrWarn(nullptr, level->number, "move platform", name_, warned_);
        return;
    }
    const int s = axisSign();
    if (!hasPath_ || s == 0) {
        if (!stuckLogged_) {
            engine::log("level %02d: move platform \"%s\" has no run to shuttle along; it stays",
                        level->number, name_.c_str());
            stuckLogged_ = true;
        }
        joint->SetMotorSpeed(0);
        return;
    }
    // The way it drives, kept through its rests (the motor itself stands still then); at first the one the
    // level gave the joint.
    if (!started_) {
        heading_ = joint->GetMotorSpeed();
        started_ = true;
    }
    // A joint without a speed of its own starts up the run rather than standing for ever.
    if (heading_ == 0) heading_ = speed * float(s);
    if (orient == 0 || orient == 1) {
        const float p = orient == 0 ? sprite->getPositionX() : sprite->getPositionY();
        const float up = speed * float(s);  // the motor speed that carries it toward limitB
        if (p < limitA + kTurnMargin) {
            if (heading_ * up < 0) pause = delay;
            heading_ = up;
        }
        if (p > limitB - kTurnMargin) {
            if (heading_ * up > 0) pause = delay;
            heading_ = -up;
        }
    }
    if (pause > 0) {
        pause -= dt;
        joint->SetMotorSpeed(0);
    } else {
        joint->SetMotorSpeed(heading_);
    }
}

MovePlatform* Level::createMovePlatform(const std::string& name) {
    if (!mechanismElementThere(*this, "move platform", name)) return nullptr;
    return engine::make<MovePlatform>(this, name).get();  // kept by the level
}

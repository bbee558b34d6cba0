#include "game/mechanisms/conveer.h"

#include <algorithm>
#include <cmath>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/log.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"
#include "game/mechanisms/machine_parts.h"
#include "physics/body_record.h"

namespace {

constexpr float kReverse = 2;           // m/s per second while the presser turns the belt round
constexpr float kBeltScale = 1.355f;    // the belt picture's scale on screen
constexpr float kBeltRepeat = 118;      // points of the belt picture after which it repeats
constexpr float kTurnRate = 60;         // degrees a roll turns per metre of belt
constexpr float kWindowHeight = 100;    // points: the window the belt is seen through
constexpr float kHeardFraction = 0.4f;  // of the design width beyond its outer rolls
constexpr int kWheelZ = 1000;
constexpr int kMaxZ = 100000;
constexpr size_t kMaxParts = 64;  // rolls and wheels read, each

// Sprites of a frame, one per child of `list` (at most kMaxParts), at the child's x and y (file units).
std::vector<engine::Sprite*> addParts(Level& level, const std::string& name, const pugi::xml_node& list,
                                      const char* firstFrame, const char* otherFrame, float yShift, int z) {
    std::vector<engine::Sprite*> parts;
    const float H = level.units().H;
    for (pugi::xml_node c : list.children()) {
        if (c.type() != pugi::node_element) continue;
        if (parts.size() == kMaxParts) {
            engine::log("level %02d: conveyor \"%s\": more than %zu %s; the rest left out", level.number,
                        name.c_str(), kMaxParts, list.name());
            break;
        }
        const float x = kFileUnit * LevelFile::readNumber(c.attribute("x"));
        const float y = H - kFileUnit * (LevelFile::readNumber(c.attribute("y")) - yShift);
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        engine::Ptr<engine::Sprite> s =
            engine::Sprite::createWithSpriteFrameName(parts.empty() ? firstFrame : otherFrame);
        s->setPosition(x, y);
        level.addChild(s, z);
        parts.push_back(s.get());
    }
    return parts;
}

}  // namespace

Conveer::Conveer(Level* lvl, const std::string& name, Presser* p) : GameObject(lvl), presser(p), name_(name) {
    const pugi::xml_node e = lvl->doc.element(name);
    target = speed = finiteAttribute(*lvl, "conveyor", name, "speed");
    // The belt's surface is a body of its own, named after the land it lies in.
    const std::string surface = std::string(e.attribute("land").value()) + "_" + name;
    setBody(lvl->createBody(surface));
    if (physics::BodyRecord* r = body ? physics::record(body) : nullptr) r->surfaceSpeed = speed;
    const int z = std::clamp(LevelFile::readInt(lvl->doc.element(surface).attribute("z")), -kMaxZ, kMaxZ);

    belt = lvl->createSpriteWithGraphics(name, "conveer", false);
    beltHome = belt->getPositionX();
    belt->setZOrder(z - 2);
    belt->setScale(kBeltScale);
    const float stretch = lvl->beltScaleX();
    belt->setScaleX(std::isfinite(stretch) ? stretch : kBeltScale);
    period = std::fabs(belt->getScaleX()) * kBeltRepeat;

    rolls = addParts(*lvl, name, e.child("rolls"), "conveerWheel", "conveerWheel", 2, z - 1);
    wheels = addParts(*lvl, name, e.child("wheels"), "smallWheel", "bigWheel", 0, z + kWheelZ);
    if (rolls.empty())
        engine::log("level %02d: conveyor \"%s\" has no rolls; it runs without its sound", lvl->number,
                    name.c_str());
    if (const pugi::xml_node area = e.child("visArea")) addWindow(area);
}

// The belt is drawn only inside a window 100 points high along its run.
void Conveer::addWindow(const pugi::xml_node& area) {
    const float x1 = kFileUnit * LevelFile::readNumber(area.attribute("x1"));
    const float x2 = kFileUnit * LevelFile::readNumber(area.attribute("x2"));
    if (!(x2 > x1) || !std::isfinite(x2 - x1)) {
        engine::log("level %02d: conveyor \"%s\": its window is empty; the belt is drawn whole",
                    level->number, name_.c_str());
        return;
    }
    engine::Ptr<engine::DrawNode> window = engine::DrawNode::create();
    const engine::Vec2 corners[4] = {{0, 0}, {x2 - x1, 0}, {x2 - x1, kWindowHeight}, {0, kWindowHeight}};
    window->drawPolygon(corners, 4, engine::Color4F(1, 1, 1, 1), 0, engine::Color4F(0, 0, 0, 0));
    window->setAnchorPoint(engine::Vec2(0, 0));
    window->setPosition(x1, belt->getPositionY() - kWindowHeight / 2);
    engine::Ptr<engine::ClippingNode> clip = engine::ClippingNode::create(window);
    clip->setAnchorPoint(engine::Vec2(0, 0));
    clip->setPosition(0, 0);
    const int z = belt->getZOrder();
    engine::Ptr<engine::Node> keep(belt);
    if (belt->getParent()) belt->removeFromParent(false);
    clip->addChild(keep);
    level->addChild(clip, z);
}

Conveer::~Conveer() {
    stopSound();
}

void Conveer::stopSound() {
    stopLoopEffect(loopSound);
}

void Conveer::update(float dt) {
    if (!level || !body) return;
    // 1. A presser turns the belt round: towards +|target| while pressed, -|target| once let go.
    if (presser) {
        const float top = std::fabs(target);
        speed = std::clamp(speed + (presser->pressed ? kReverse : -kReverse) * dt, -top, top);
        if (physics::BodyRecord* r = physics::record(body)) r->surfaceSpeed = speed;
    }
    // 2. The belt scrolls and wraps by whole repeats of its picture, so the wrap never shows.
    if (belt && period > 0) {
        float offset = std::fmod(belt->getPositionX() + PTM_RATIO * speed * dt - beltHome, period);
        if (offset < 0) offset += period;
        belt->setPositionX(beltHome + offset);
    }
    // 3. It pushes along what lies on it and is slower than it.
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        b2Body* other = ce->other;
        if (!ce->contact->IsTouching() || other->GetType() != b2_dynamicBody) continue;
        const float vx = other->GetLinearVelocity().x;
        if ((speed > 0 && speed > vx) || (speed < 0 && speed < vx)) {
            other->SetAwake(true);
            other->ApplyForce(b2Vec2(speed * other->GetMass(), 0), other->GetWorldCenter(), true);
        }
    }
    // 4. Rolls and wheels turn with it; the first wheel the other way round.
    const float turn = kTurnRate * speed * dt;
    for (engine::Sprite* roll : rolls)
        roll->setRotation(roll->getRotation() + turn);
    for (size_t i = 0; i < wheels.size(); ++i)
        wheels[i]->setRotation(wheels[i]->getRotation() + (i == 0 ? -0.75f : 0.5f) * turn);
    // 5. Heard from within 0.4 of the screen's width beyond its outer rolls.
    bool heard = false;
    if (!rolls.empty() && level->player && level->player->sprite && level->state == 0) {
        const float p = level->player->sprite->getPositionX();
        float d = 0;
        if (p < rolls.front()->getPositionX()) d = rolls.front()->getPositionX() - p;
        if (p > rolls.back()->getPositionX()) d = p - rolls.back()->getPositionX();
        heard = d < kHeardFraction * level->designSize().width;
    }
    keepLoopEffect(loopSound, "conveer", heard);
}

Conveer* Level::createConveer(const std::string& name, Presser* presser) {
    if (!mechanismElementThere(*this, "conveyor", name)) return nullptr;
    return engine::make<Conveer>(this, name, presser).get();  // kept by the level
}

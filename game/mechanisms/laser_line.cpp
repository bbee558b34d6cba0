#include "game/mechanisms/laser_line.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/stage.h"
#include "game/actors/live_object.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"
#include "physics/body_record.h"

namespace {

// The barrier: a wide cyan line with a thin white core, as wide on screen at any pixel density.
const engine::Color4F kGlow(102 / 255.f, 1, 1, 1);
const engine::Color4F kCore(1, 1, 1, 1);
constexpr float kGlowWidth = 10, kCoreWidth = 2;  // per 500 dots per inch
// A boss's barrier is on while it is this near the screen (points past either edge).
constexpr float kBossScreenMargin = 8;
// The switch blinks every square root of this times the seconds left.
constexpr float kBlinkScale = 0.05f;

}  // namespace

// ---------- the switch ----------

LaserTurner::LaserTurner(Level* lvl, const std::string& switchName) : GameObject(lvl), name(switchName) {
    fullDelay = lvl->doc.number(name, "fullDelay");
    if (!std::isfinite(fullDelay) || fullDelay < 0) {
        engine::log("level %02d: laser switch \"%s\": \"fullDelay\" is not a time; it switches off for good",
                    lvl->number, name.c_str());
        fullDelay = 0;
    }
    setBody(lvl->createSpriteWithGraphicsAndBody(name, fullDelay != 0 ? "laserOffTimer" : "laserOff"));
    // Switched off for good earlier in the attempt: it stays off after a restart behind it.
    if (fullDelay == 0 && Game::sharedGame()->isObjTaken(name) &&
        (!lvl->overCheckPoint(name) || lvl->laserSwitchesStayOff())) {
        off = true;
        if (sprite) sprite->setVisible(false);
    }
}

void LaserTurner::update(float dt) {
    if (!level) return;
    Game* game = Game::sharedGame();
    if (off && offTimer > 0) {
        offTimer -= dt;
        if (offTimer <= 0) {
            game->playEffect("laser_on");
            off = false;
            if (sprite) sprite->setVisible(true);
            offTimer = 0;
        }
    }
    if (!touchPlayer()) return;
    // Resting on it keeps its barriers off; the time runs once the ball has left.
    if (off) {
        offTimer = fullDelay;
        return;
    }
    game->playEffect("laser_off");
    off = true;
    offTimer = fullDelay;
    if (fullDelay == 0) {
        if (sprite) sprite->setVisible(false);
        game->takeObj(name);
    }
}

// ---------- the barrier ----------

LaserLine::LaserLine(Level* lvl, const std::string& lineName, LaserTurner* t) : GameObject(lvl), turner(t) {
    lvl->createAnimation("emitterEnergy", "splashEmitter", "1-4", false, true);
    lvl->createAnimation("splashEnergy", "splashRound", "1-4", false, true);
    const int playerZ = lvl->player && lvl->player->sprite ? lvl->player->sprite->getZOrder() : 0;
    int z = playerZ;
    const pugi::xml_node element = lvl->doc.element(lineName);
    for (pugi::xml_node c : element.children()) {
        if (c.type() != pugi::node_element) continue;
        if (points.size() == kMaxPoints) {
            engine::log("level %02d: laser line \"%s\" has more than %zu points; the rest are left out",
                        lvl->number, lineName.c_str(), kMaxPoints);
            break;
        }
        const std::string child = c.name();
        engine::Sprite* s = nullptr;
        if (child.find("splash") != std::string::npos) {
            s = lvl->createSpriteWithGraphics(child, "splashRound_0001", false);
            if (!s) continue;
            s->setZOrder(playerZ - 1);
            lvl->runAnimation(s, "splashEnergy");
            splashes.push_back(s);
        } else {
            // An emitter faces left unless its element anchors it at its middle or further right.
            const pugi::xml_attribute dx = lvl->doc.element(child).attribute("dx");
            const bool left = !dx || LevelFile::readNumber(dx) < 0.5f;
            s = lvl->createSpriteWithGraphics(child, left ? "laserEmitterLeft" : "laserEmitter", false);
            if (!s) continue;
            emitterSprites.push_back(s);
            engine::Ptr<engine::Sprite> spark =
                engine::Sprite::createWithSpriteFrameName("splashEmitter_0001");
            spark->setPosition(s->getPosition());
            const float r = s->getRotation();
            spark->setRotation(std::fabs(r) <= 0.1f ? (left ? 180.0f : 0.0f) : r);
            lvl->addChild(spark, s->getZOrder() + 1);
            lvl->runAnimation(spark.get(), "emitterEnergy");
            energies.push_back(spark.get());
        }
        z = std::min(z, s->getZOrder());
        points.push_back(s->getPosition());
    }
    pointCount = int(points.size());

    const std::string bodyName = element.attribute("body").as_string();
    b2Body* b = bodyName.empty() ? nullptr : lvl->getBody(bodyName);
    if (!b) {
        engine::log("level %02d: laser line \"%s\" has no body \"%s\"; it burns nothing", lvl->number,
                    lineName.c_str(), bodyName.c_str());
    } else if (lvl->getBodyObject(b)) {
        engine::log("level %02d: laser line \"%s\": body \"%s\" already belongs to another object",
                    lvl->number, lineName.c_str(), bodyName.c_str());
    } else {
        setBody(b);
    }
    if (turner && !turner->blinker) turner->blinker = this;
    setPosition(0, 0);
    lvl->addChild(engine::Ptr<engine::Node>(this), z - 1);
    update(0);
}

float LaserLine::getX() const {
    return (points.empty() ? 0 : points.front().x) + getPositionX();
}

void LaserLine::showPictures(bool shown) {
    for (auto* list : {&splashes, &energies})
        for (engine::Sprite* s : *list)
            s->setVisible(shown);
}

void LaserLine::update(float dt) {
    if (!level) return;
    if (level->isBoss) {
        const float x = getX();
        on = x > -kBossScreenMargin && x < level->designSize().width + kBossScreenMargin;
    } else {
        on = turner ? !turner->off : true;
    }
    showPictures(on);

    if (on && body) {
        // Gathered first: a burnt body may go at once, and its contacts with it.
        std::vector<engine::Ptr<LiveObject>> burnt;
        for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
            if (!ce->contact->IsTouching()) continue;
            auto* live = dynamic_cast<LiveObject*>(level->getBodyObject(ce->other));
            if (!live || !live->alive) continue;
            if (level->isBoss && live != level->player) continue;
            if (std::find(burnt.begin(), burnt.end(), live) == burnt.end()) burnt.emplace_back(live);
        }
        for (const engine::Ptr<LiveObject>& live : burnt)
            live->Burn();
    }

    // One line blinks its switch; two would toggle it back in the same frame.
    if (turner && turner->blinker == this && turner->off && turner->offTimer > 0) {
        blinkTimer -= dt;
        if (blinkTimer < 0) {
            blinkTimer = std::sqrt(turner->offTimer * kBlinkScale);
            if (turner->sprite) turner->sprite->setVisible(!turner->sprite->isVisible());
            Game::sharedGame()->playEffect("flashlight_blink");
        }
    }
}

void LaserLine::draw(engine::Renderer& renderer, const engine::AffineTransform& transform) {
    if (!on || points.size() < 2) return;
    const float dpi = float(engine::Stage::instance().getDPI());
    renderer.drawPolyline(transform, points.data(), points.size(), dpi / 500 * kGlowWidth, kGlow, false);
    renderer.drawPolyline(transform, points.data(), points.size(), dpi / 500 * kCoreWidth, kCore, false);
}

void LaserLine::addX(float dx) {
    setPositionX(getPositionX() + dx);
    if (body) body->SetTransform(b2Vec2(getPositionX() / PTM_RATIO, body->GetPosition().y), 0);
    for (auto* list : {&splashes, &energies, &emitterSprites})
        for (engine::Sprite* s : *list)
            s->setPositionX(s->getPositionX() + dx);
}

// ---------- factories ----------

LaserTurner* Level::createLaserTurner(const std::string& name) {
    if (!mechanismElementThere(*this, "laser switch", name)) return nullptr;
    engine::Ptr<LaserTurner> t = engine::make<LaserTurner>(this, name);  // kept by the level
    if (!t->body) {
        engine::log("level %02d: laser switch \"%s\" has no body; its barriers stay on", number,
                    name.c_str());
        return nullptr;
    }
    return t.get();
}

LaserLine* Level::createLaserLine(const std::string& name, LaserTurner* turner) {
    if (!mechanismElementThere(*this, "laser line", name)) return nullptr;
    return engine::make<LaserLine>(this, name, turner).get();  // kept by the level
}

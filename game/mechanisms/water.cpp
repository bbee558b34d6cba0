#include "game/mechanisms/water.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/animation.h"
#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/stage.h"
#include "game/actors/live_object.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/mechanisms/water_scale.h"
#include "physics/body_record.h"

namespace {

// True when a touching contact still joins the body to the water's body.
bool touches(const b2Body* body, const b2Body* water) {
    for (const b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next)
        if (ce->other == water && ce->contact->IsTouching()) return true;
    return false;
}

}  // namespace

Water* Level::createWater(const std::string& name, float current) {
    auto* water = new Water(this, name, current);  // kept by the level
    return water->body ? water : nullptr;
}

Water::Water(Level* lvl, const std::string& name, float current) : GameObject(lvl) {
    if (!level || !level->world) return;
    if (!std::isfinite(current)) {
        engine::log("level %02d: water \"%s\": current is not finite; still water instead", level->number,
                    name.c_str());
        current = 0;
    }
    b2Body* b = level->createSpriteAndBody(name);
    if (!b) {
        engine::log("level %02d: water \"%s\" has no body; no water there", level->number, name.c_str());
        return;
    }
    setBody(b);
    // The surface sits on a whole point, as the pictures are drawn.
    sprite->setPositionY(std::trunc(sprite->getPositionY()));

    char buf[160];
    std::snprintf(buf, sizeof buf, "%s_%d_waves", name.c_str(), level->number);
    wavesAnimation = buf;
    level->createAnimation(wavesAnimation, name, "1-10, 9-2", false, true);

    const float f = waterSpriteScale(level->number, name) * engine::Stage::instance().getContentScaleFactor();
    sprite->setScale(f);

    engine::Ptr<engine::Sprite> surface = engine::Sprite::createWithSpriteFrameName(name + "_0001");
    surface->setScale(f);
    surface->setAnchorPoint(sprite->getAnchorPoint());
    surface->setPosition(sprite->getPositionX(), sprite->getPositionY() - 0.3f / f);
    level->addChild(surface, sprite->getZOrder());
    waves = surface.get();
    level->runAnimation(waves, wavesAnimation);

    physics::BuoyancyControllerDef def;
    def.surfaceNormal.Set(0, 1);
    def.surfaceOffset = sprite->getPositionY() / PTM_RATIO;
    def.fluidDensity = kFluidDensity;
    def.flowVelocity.Set(current, 0);
    def.linearDragFactor = kLinearDrag;
    def.angularDragFactor = kAngularDrag;
    def.weighByDensity = false;
    def.takeWorldGravity = true;
    controller = static_cast<physics::BuoyancyController*>(
        level->world->addController(std::make_unique<physics::BuoyancyController>(def)));
    if (level->vol == 2) cutLand(name, current);
}

void Water::cutLand(const std::string& name, float current) {
    const float widen = level->landCutWidth(current);
    if (!level->landClip || !(widen > 0)) return;
    engine::Rect box = sprite->getBoundingBox();
    box.size.width *= widen;
    const pugi::xml_node e = level->doc.element(name);
    const float a = LevelFile::readNumber(e.attribute("a")), b = LevelFile::readNumber(e.attribute("b"));
    const float c = LevelFile::readNumber(e.attribute("c")), d = LevelFile::readNumber(e.attribute("d"));
    // The pool's shape, with sloping banks reaching 30 points below the land's edge.
    const engine::Vec2 corners[6] = {
        {box.minX() + 6 + d, box.maxY()},           {box.minX() + 6 + a, box.minY()},
        {box.maxX() - 6 + b, box.minY()},           {box.maxX() - 6 + c, box.maxY()},
        {box.maxX() - 6 + 30 + c, box.maxY() + 30}, {box.minX() + 6 - 30 + d, box.maxY() + 30},
    };
    engine::Ptr<engine::DrawNode> cut = engine::DrawNode::create();
    cut->drawPolygon(corners, 6, engine::Color4F(1, 1, 1, 1), 0, engine::Color4F(0, 0, 0, 0));
    cut->setAnchorPoint(engine::Vec2(0, 0));
    cut->setPosition(0, 0);
    if (engine::Node* stencil = level->landClip->getStencil()) stencil->addChild(cut);
    level->decorEdges.push_back(box.minX());
    level->decorEdges.push_back(box.maxX());
}

Water::~Water() {
    // The controller goes with the world; only the surface animation is ours to drop.
    if (!wavesAnimation.empty()) engine::AnimationCache::instance().removeAnimation(wavesAnimation);
}

void Water::splash(const b2Body* entering) {
    Game::sharedGame()->playEffect("water_splash");
    // Drops thrown up where it broke the surface.
    engine::Ptr<engine::ParticleSystem> drops = engine::ParticleSystem::create("water_splash.plist");
    if (!drops || !drops->isValid() || !level) return;
    drops->setAutoRemoveOnFinish(true);
    drops->setPosition(entering->GetPosition().x * PTM_RATIO, sprite->getPositionY());
    level->addChild(drops, sprite->getZOrder() + 1);
}

void Water::update(float) {
    if (!body || !controller) return;
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        if (!ce->contact->IsTouching()) continue;
        b2Body* other = ce->other;
        const b2Fixture* first = other->GetFixtureList();
        if (other->GetType() != b2_dynamicBody || !first || first->IsSensor()) continue;
        if (controller->addBody(other)) {
            const physics::BodyRecord* r = physics::record(other);
            if (!firstUpdate && !(r && r->isMute)) splash(other);
        }
        const engine::Node* s = physics::spriteOf(other);
        if (auto* live = s ? dynamic_cast<LiveObject*>(s->getUserObject()) : nullptr)
            if (other->GetPosition().y < body->GetPosition().y) live->Drawn();
    }
    // Bodies that have left. A copy: detaching changes the controller's list.
    if (controller->bodyCount() > 0) {
        leaving_.clear();
        for (b2Body* b : controller->bodies())
            if (!touches(b, body)) leaving_.push_back(b);
        for (b2Body* b : leaving_)
            controller->removeBody(b);
    }
    firstUpdate = false;
}

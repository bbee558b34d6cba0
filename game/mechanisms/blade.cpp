#include "game/mechanisms/blade.h"

#include <algorithm>
#include <vector>

#include "engine/audio.h"
#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/particle_system.h"
#include "engine/texture.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"

namespace {

constexpr float kTurnMargin = 256;    // points before each end of its run where the saw turns
constexpr float kRunSpeed = 5;        // metres per second along the slide
constexpr float kEarshot = 200;       // points beyond its run where the saw is still heard
constexpr float kSlotOverhang = 100;  // the slot reaches this far past both ends
constexpr int kBeamTag = 500;

}  // namespace

Blade::Blade(Level* lvl, const std::string& name) : GameObject(lvl), name_(name) {
    setBody(lvl->createSpriteWithGraphicsAndBody(name, "blade"));
    const pugi::xml_node e = lvl->doc.element(name);
    x1 = LevelFile::readNumber(e.attribute("x1")) * kFileUnit;
    x2 = LevelFile::readNumber(e.attribute("x2")) * kFileUnit;
    phase = LevelFile::readInt(e.attribute("phase"));
    if (!sprite) return;
    // The slot: a stencil rectangle along the run, the saw inside it.
    engine::Ptr<engine::DrawNode> slot = engine::DrawNode::create();
    const engine::Vec2 corners[4] = {{-kSlotOverhang, 0},
                                     {x2 - x1 + kSlotOverhang, 0},
                                     {x2 - x1 + kSlotOverhang, 100},
                                     {-kSlotOverhang, 100}};
    slot->drawPolygon(corners, 4, engine::Color4F(1, 1, 1, 1), 0, engine::Color4F(0, 0, 0, 0));
    slot->setAnchorPoint(engine::Vec2(0, 0));
    slot->setPosition(x1, sprite->getPositionY());
    engine::Ptr<engine::ClippingNode> clip = engine::ClippingNode::create(slot);
    clip->setAnchorPoint(engine::Vec2(0, 0));
    clip->setPosition(0, 0);
    const int z = sprite->getZOrder();
    engine::Ptr<engine::Node> keep(sprite);
    if (sprite->getParent()) sprite->removeFromParent(false);
    clip->addChild(keep);
    lvl->addChild(clip, z);
}

Blade::~Blade() {
    stopSound();
}

void Blade::takeJoint(b2Joint* j) {
    joint = prismaticOrWarn(j, level ? level->number : 0, "blade", name_, warned_);
}

void Blade::stopSound() {
    if (loopSound != 0 && loopSound != kStruckPlayer) engine::audio().stopEffect(loopSound);
    if (loopSound != kStruckPlayer) loopSound = 0;
}

void Blade::stopBladeEffect() {
    if (loopSound != 0 && loopSound != kStruckPlayer && level && level->player)
        level->player->restoreDefaultFrame();
    stopSound();
}

bool Blade::inView() {
    if (!sprite || !level) return false;
    const engine::Rect box = sprite->getBoundingBox();
    const float shift = level->getPositionX();
    const float W = level->designSize().width;
    return box.maxX() + shift > 32 && box.minX() + shift < W - 32;
}

void Blade::update(float dt) {
    if (!running || !body || !sprite || !level) return;
    Player* ball = level->player;
    // 1. Heard while in view; the ball looks afraid of it.
    if (inView()) {
        if (loopSound == 0) loopSound = Game::sharedGame()->playEffect("circular_saw_loop", true);
        if (ball && ball->alive && !ball->stuck && ball->sprite &&
            ball->sprite->getNumberOfRunningActions() == 0)
            level->runAnimation(ball->sprite, "pl_afraid");
    } else if (level->isBoss || (ball && ball->sprite &&
                                 (ball->sprite->getPositionX() < x1 - kEarshot ||
                                  ball->sprite->getPositionX() > x2 + kEarshot))) {
        stopBladeEffect();
    }
    // 2. To and fro along the run.
    if (joint) {
        const float x = sprite->getPositionX();
        if (x < x1 + kTurnMargin && phase == -1) {
            phase = 1;
        } else if (x > x2 - kTurnMargin && phase == 1) {
            phase = -1;
            joint->SetMotorSpeed(kRunSpeed);
        } else {
            joint->SetMotorSpeed(-kRunSpeed * float(phase));
        }
    } else {
        prismaticOrWarn(nullptr, level->number, "blade", name_, warned_);
    }
    // 3. It turns as if rolling.
    if (body->GetType() != b2_staticBody) {
        const float spin = -body->GetLinearVelocity().x;
        if (spin != 0) body->SetAwake(true);
        body->SetAngularVelocity(spin);
    }
    // 4. What it touches. Beams are cut after the walk over the contacts, never during it.
    std::vector<b2Body*> beams;
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        if (!ce->contact->IsTouching()) continue;
        engine::Sprite* other = Level::spriteOf(ce->other);
        if (!other) continue;
        if (auto* live = dynamic_cast<LiveObject*>(other->getUserObject())) {
            if (live == ball) {
                stopBladeEffect();
                loopSound = kStruckPlayer;
            }
            live->Buzz();
        } else if (other->getTag() == kBeamTag && other->getParent()) {
            if (std::find(beams.begin(), beams.end(), ce->other) == beams.end()) beams.push_back(ce->other);
        }
    }
    for (b2Body* beam : beams)
        cutBeam(beam);
    if (!beams.empty()) woodTimer += dt;
    // 5. A second after a cut, a ball left behind the cut beam has no way on.
    if (woodTimer > 0) {
        woodTimer += dt;
        if (woodTimer > 1 && ball && ball->sprite) {
            const float px = ball->sprite->getPositionX(), py = ball->sprite->getPositionY();
            level->noWay(px < 2240 || (px < 2560 && py < level->designSize().height + 352));
        }
    }
}

void Blade::cutBeam(b2Body* beamBody) {
    engine::Ptr<engine::Sprite> beam(Level::spriteOf(beamBody));  // held while it leaves the level
    Game::sharedGame()->playEffect("circiular_wood_action");
    const engine::PixelFormat previous = engine::Texture::getDefaultPixelFormat();
    engine::Texture::setDefaultPixelFormat(engine::PixelFormat::RGBA4444);
    engine::Ptr<engine::ParticleSystem> chips = engine::ParticleSystem::create("beam.plist");
    engine::Texture::setDefaultPixelFormat(previous);
    if (chips) {
        chips->setPositionType(engine::ParticleSystem::PositionType::Relative);
        chips->setPosition(beam->getPosition());
        level->addChild(chips, sprite->getZOrder() + 1);
    }
    // The beam's body goes when the object pass ends (the world may be walking its contacts now).
    level->destroyBody(beamBody);
    beam->removeFromParent();
}

// ---------- factory ----------

Blade* Level::createBlade(const std::string& name) {
    if (!mechanismElementThere(*this, "blade", name)) return nullptr;
    return engine::make<Blade>(this, name).get();  // kept by the level
}

#include "game/mechanisms/emitter.h"

#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "physics/body_record.h"
#include "physics/shapes.h"

namespace {

constexpr int kMaxDelays = 3;
constexpr float kDegToRad = 0.017453292f;
constexpr float kBulletSpin = 10;  // radians a second

}  // namespace

Emitter* Level::createEmitter(const std::string& name) {
    if (!doc.has(name)) {
        engine::log("level %02d: emitter \"%s\" not created: the level file has no such element", number,
                    name.c_str());
        return nullptr;
    }
    Emitter* made = engine::make<Emitter>(this, name).get();  // kept by the level
    if (!made->body) return nullptr;
    emitters.push_back(made);
    return made;
}

Emitter::Emitter(Level* lvl, const std::string& name) : GameObject(lvl), name_(name) {
    if (!level) return;
    const pugi::xml_node e = level->doc.element(name);
    for (int i = 0; i < kMaxDelays; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "to_%d", i);
        const pugi::xml_attribute a = e.attribute(key);
        if (!a) break;
        const float d = LevelFile::readNumber(a);
        // A gun that fired every frame would fill the world with bullets.
        if (!std::isfinite(d) || d <= 0) {
            engine::log(
                "level %02d: emitter \"%s\": interval %s=\"%s\" is not a positive number; its rhythm "
                "ends before it",
                level->number, name.c_str(), key, a.value());
            break;
        }
        delays.push_back(d);
    }
    const float start = LevelFile::readNumber(e.attribute("startDelay"));
    timer = std::isfinite(start) ? start : 0;
    if (delays.empty())
        engine::log("level %02d: emitter \"%s\" has no interval \"to_0\"; it never fires", level->number,
                    name.c_str());
    b2Body* b = level->createSpriteWithGraphicsAndBody(name, "emitter_0001");
    if (!b) {
        engine::log("level %02d: \"%s\" has no body; no emitter there", level->number, name.c_str());
        if (engine::Sprite* s = level->getSprite(name)) s->setVisible(false);
        return;
    }
    setBody(b);
    level->createAnimation("emitter_fire", "emitter", "5=2", true, false);
}

void Emitter::update(float dt) {
    if (!level || !body || delays.empty()) return;
    if (timer > 0) {
        timer -= dt;
        return;
    }
    if (next < 0 || next >= int(delays.size())) next = 0;
    timer = delays[size_t(next)];
    next = (next + 1) % int(delays.size());
    Fire();
}

b2Body* Emitter::makeBullet(physics::World& world, const engine::Ptr<engine::Sprite>& picture, float angle,
                            b2Vec2 velocity, float spin, uint16 mask) {
    const engine::Vec2 at = picture->getPosition();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(at.x / PTM_RATIO, at.y / PTM_RATIO);
    def.angle = angle;
    def.allowSleep = true;
    def.awake = true;
    def.gravityScale = 1;
    b2Body* b = world.createBody(def);
    if (!b) return nullptr;
    physics::BodyRecord* r = physics::record(b);
    r->sprite = picture;
    b2CircleShape disc;
    physics::makeCircle(b2Vec2(0, 0), kBulletRadius / PTM_RATIO, disc);
    b2FixtureDef fixture;
    fixture.shape = &disc;
    fixture.density = 1;
    fixture.friction = 0;
    fixture.restitution = 0;
    fixture.filter.categoryBits = kBulletCategory;
    fixture.filter.maskBits = mask;
    fixture.filter.groupIndex = 0;
    world.createFixture(b, fixture);
    b->SetLinearVelocity(velocity);
    b->SetAngularVelocity(spin);
    r->isBullet = true;
    r->isHurting = true;
    return b;
}

void Emitter::Fire() {
    if (!level || !level->world || !sprite) return;
    physics::World& world = *level->world;
    if (world.isLocked()) {
        engine::Ptr<Emitter> self(this);
        world.defer([self] { self->Fire(); });
        return;
    }
    const engine::Vec2 at = sprite->getPosition();
    engine::Ptr<engine::Sprite> bullet = engine::Sprite::createWithSpriteFrameName("bullet");
    bullet->setPosition(at);
    bullet->setRotation(sprite->getRotation() - 90);
    const float a = bullet->getRotation() * kDegToRad;

    const b2Vec2 along(std::sin(a), std::cos(a));
    b2Body* b = makeBullet(world, bullet, a, kBulletSpeed * along, along.x > 0 ? kBulletSpin : -kBulletSpin,
                           kBulletMask);
    if (!b) return;  // the wrapper said why
    // Its weight held up from its first step on, as the level's bullet pass does in every later one.
    b->ApplyForce(b2Vec2(0, b->GetMass() * level->gravity), b->GetWorldCenter(), true);
    // Held on its line of flight. The slide runs along the flight itself: an axis folded into the first
    // quadrant would hold a bullet fired down and to the right (or up and to the left) still.
    if (level->ground) {
        b2PrismaticJointDef slide;
        slide.Initialize(level->ground, b, b->GetWorldCenter(), along);
        world.createJoint(slide);
    }
    if (engine::Node* parent = sprite->getParent()) parent->addChild(bullet, sprite->getZOrder() - 1);

    level->runAnimation(sprite, "emitter_fire");
    Game* game = Game::sharedGame();
    if (inView() && game->emitterClock > kSoundGap && level->emitterHeardAt(at.x, at.y)) {
        char effect[32];
        std::snprintf(effect, sizeof effect, "bullet_fire_%d", shotSound);
        game->playEffect(effect);
        shotSound = shotSound % 3 + 1;
        game->emitterClock = 0;
    }
}

#include "game/actors/boom_box.h"

#include <cmath>

#include "engine/audio.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level_hud.h"
#include "physics/body_record.h"
#include "physics/shapes.h"

namespace {

constexpr float kFullHealth = 30;
constexpr float kBlow = 30;  // what touching the box does to the ball: a full ball's life
constexpr float kThornBlow = 10;
constexpr float kSwellHeight = 10.0f / 3;  // metres: the ball must be this level with the box
constexpr float kBurstAt = 2;              // seconds of swelling
constexpr float kGrowth = 1.0f / 15;       // scale gained per second of swelling
constexpr float kThornOffset = 16;         // points from the box's centre
constexpr float kThornRadius = 1.0f / 6;   // metres
constexpr float kThornSpeed = 10;          // metres a second
constexpr float kFadeScale = 510;          // opacity per second of life left
constexpr float kPi = 3.14159265f;

// A thorn's own object: the level loop reaches objects through their bodies' sprites, and the box's body
// is gone once it has burst. The first thorn still there runs the thorns' frame.
class BoomThorn : public GameObject {
  public:
    BoomThorn(Level* level, BoomBox* box, b2Body* thorn) : GameObject(level), box_(box), thorn_(thorn) {}
    void update(float dt) override {
        if (box_ && !box_->thorns.empty() && box_->thorns.front() == thorn_) box_->updateThorns(dt);
    }

  private:
    BoomBox* box_;   // not owned: the level keeps both
    b2Body* thorn_;  // compared only, never used: it may be gone
};

LiveObject* liveObjectOn(const b2Body* b) {
    const engine::Node* s = physics::spriteOf(b);
    return s ? dynamic_cast<LiveObject*>(s->getUserObject()) : nullptr;
}

}  // namespace

BoomBox* Level::createBoomBox(const std::string& name) {
    return spawnEnemy<BoomBox>(*this, name, "BoomBox", 400);
}

BoomBox::BoomBox(Level* lvl, const char* boxName) : TaranBox(lvl, boxName) {
    health = kFullHealth;
    maxSpeed = 5.65f;
    driveFadeSpeed = 3.6f;
    groundForce = 15.2f;
    maxSpin = 3.6f;
    spinTorque = 6;
    thornTag = Level::hash(boxName) * 100;
    if (level && level->number == 70) swellLimit = 9;
}

BoomBox::~BoomBox() = default;

void BoomBox::createAnimation() {
    Game::sharedGame()->addGraphics("BoomBox");
    if (!level) return;
    level->createAnimation("boom_angry", "boomBox", "5-38", false, true);
    level->createAnimation("boom_look", "boomBox", kLookFrames, true, false);
    level->createAnimation("boom_die", "boomBox", "132-146", false, false);
    // Its own face in water: the ram's would show a helmeted box of another colour.
    level->createAnimation("boom_water", "boomBox", "106", false, false);
}

void BoomBox::createCharacter(const char* boxName) {
    createAnimation();
    defaultFrame = "boomBox_0001";
    makeSpriteAndBody(boxName, defaultFrame.c_str());
}

void BoomBox::ramDrive() {
    leftInput = direction == -1 && !(groundSpeed < 0);
    rightInput = direction == 1 && !(groundSpeed > 0);
    x1 = homeX1;
    x2 = homeX2;
}

void BoomBox::getAngry() {
    if (angrySound != -1) return;
    runAnimation("boom_angry");
    angrySound = int(Game::sharedGame()->playEffect("boom_angry"));
}

void BoomBox::update(float dt) {
    if (!alive || !level) return;  // the thorns run through their own objects
    TaranBox::update(dt);
    if (!alive || !body) return;
    Player* ball = level->player;
    if (!ballAlive()) seesPlayer = false;
    if (level->number == 69 && ball && ball->sprite && ball->sprite->getPositionX() < 1944)
        seesPlayer = false;
    if (level->number == 70 && inViewX()) {
        seesPlayer = true;
        getAngry();
    }
    if (swell > swellLimit) {
        swell += dt;
        if (sprite) sprite->setScale(1 + swell * kGrowth);
        getAngry();
        if (direction != 0 && ball && ball->sprite && sprite)
            direction = ball->sprite->getPositionX() <= sprite->getPositionX() ? -1 : 1;
        if (swell > kBurstAt) {
            Kill();
            return;
        }
    } else if (level->number == 70) {
        swell += dt;
    } else if (seesPlayer && std::fabs(ownPos.y - playerPos.y) < kSwellHeight) {
        swell += dt;
    } else {
        swell = 0;
    }
    if (sprite && !level->isAnimated(sprite) && sprite->getScaleX() == 1 && standing() && lookTimer <= 0) {
        runAnimation("boom_look");
        lookTimer = 5;
    }
}

void BoomBox::Kill() {
    if (!alive || burst_) return;
    burst_ = true;
    if (level && level->world) {
        if (level->world->isLocked()) {
            // Bodies cannot be made inside a step: the thorns come right after it.
            engine::Ptr<BoomBox> self(this);
            level->world->defer([self] { self->makeThorns(); });
        } else {
            makeThorns();
        }
    }
    stopSound();
    runAnimation("boom_die");
    const bool heard = !(level && level->number == 70 && !inViewX());
    if (heard) playSound("boom_boom");
    Enemy::Kill();
}

void BoomBox::makeThorns() {
    if (!level || !level->world || !sprite) return;
    physics::World& world = *level->world;
    const engine::Vec2 at = sprite->getPosition();
    engine::Node* parent = sprite->getParent();
    const int z = sprite->getZOrder() - 1;
    for (int i = 0; i <= thornSteps; ++i) {
        const float a = kPi + float(i) * kPi / float(thornSteps);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set((at.x + kThornOffset * std::cos(a)) / PTM_RATIO,
                         (at.y - kThornOffset * std::sin(a)) / PTM_RATIO);
        def.angle = kPi / 2 - float(i) * kPi / float(thornSteps);
        def.allowSleep = true;
        def.awake = true;
        def.fixedRotation = false;
        def.bullet = false;
        def.gravityScale = 1;
        b2Body* b = world.createBody(def);
        if (!b) continue;  // the wrapper said why
        physics::BodyRecord* r = physics::record(b);
        r->liveContact = false;  // live objects do not stand on thorns
        engine::Ptr<engine::Sprite> picture = engine::Sprite::createWithSpriteFrameName("boomThorn");
        picture->setUserObject(engine::make<BoomThorn>(level, this, b).get());
        r->sprite = picture;
        if (parent) parent->addChild(picture, z, thornTag + i);
        level->synchSpriteWithBody(picture.get(), b);
        b2CircleShape disc;
        physics::makeCircle(b2Vec2(0, 0), kThornRadius, disc);
        b2FixtureDef fixture;
        fixture.shape = &disc;
        fixture.friction = 0.4f;
        fixture.restitution = 0.8f;
        fixture.density = 1;
        fixture.filter.categoryBits = 1;
        fixture.filter.maskBits = 0xFFFF;
        fixture.filter.groupIndex = 0;
        world.createFixture(b, fixture);
        b->SetLinearVelocity(b2Vec2(kThornSpeed * std::cos(a), -kThornSpeed * std::sin(a)));
        thorns.push_back(b);
    }
}

void BoomBox::updateThorns(float dt) {
    if (!level) return;
    if (thornLife > 0) thornLife -= dt;
    Game* game = Game::sharedGame();
    Player* ball = level->player;
    for (size_t n = thorns.size(); n-- > 0;) {
        b2Body* t = thorns[n];
        if (thornLife > kHurting) {
            for (b2ContactEdge* ce = t->GetContactList(); ce; ce = ce->next) {
                if (!ce->contact->IsTouching()) continue;
                LiveObject* victim = liveObjectOn(ce->other);
                if (!victim || !victim->alive) continue;
                if (victim == ball) {
                    game->playEffect("pl_damage");
                    if (ball->health <= kThornBlow) {
                        if (level->number == 63 && ball->sprite && ball->sprite->getPositionX() < -640)
                            game->giveAchievement(74, false);
                        if (level->number == 70) {
                            // This blow ends the ball: the loss waits for no banner still queued.
                            if (level->hud) level->hud->setPopUpDelay(0);
                            game->giveAchievement(77, false);
                        }
                    }
                    ball->Injure(kThornBlow);
                } else {
                    victim->Kill();
                }
                break;
            }
        }
        physics::BodyRecord* r = physics::record(t);
        engine::Node* picture = r ? r->sprite.get() : nullptr;
        if (thornLife >= 0 && thornLife < kFade && picture)
            picture->setOpacity(uint8_t(thornLife * kFadeScale));
        if (thornLife >= 0 && thornLife < kHarmless)
            if (b2Fixture* f = t->GetFixtureList()) f->SetSensor(true);
        if (thornLife <= 0) {
            if (picture) picture->removeFromParent();
            level->destroyBody(t);
            thorns.erase(thorns.begin() + std::ptrdiff_t(n));
        }
    }
}

void BoomBox::Kick() {
    if (alive && ballAlive()) level->player->Injure(kBlow);
}

void BoomBox::WasKicked() {
    if (alive && ballAlive()) level->player->Injure(kBlow);
}

void BoomBox::Drawn() {
    if (!alive) return;
    stopSound();
    runAnimation("boom_water");
    Enemy::Drawn();
}

void BoomBox::changeDirection() {
    if (!seesPlayer) TaranBox::changeDirection();
}

void BoomBox::stopSound() {
    if (angrySound == -1) return;
    engine::audio().stopEffect(unsigned(angrySound));
    angrySound = -1;
}

#include "game/actors/live_object.h"

#include <cmath>

#include "engine/frame_cache.h"
#include "engine/texture.h"
#include "game/actors/player.h"
#include "game/level/level.h"
#include "physics/body_record.h"

namespace {

constexpr float kRadToDeg = 57.29578f;
// A crush sum that no impulse can lift above any object's limit.
constexpr float kNoCrush = -100;

// A body without a record counts as a normal solid: here and in the next two helpers the answer is
// true, and its surface speed is 0.
bool liveContactOf(const b2Body* b) {
    const physics::BodyRecord* r = physics::record(b);
    return !r || r->liveContact;
}
bool enemyGroundOf(const b2Body* b) {
    const physics::BodyRecord* r = physics::record(b);
    return !r || r->enemyGround;
}
bool crushContactOf(const b2Body* b) {
    const physics::BodyRecord* r = physics::record(b);
    return !r || r->crushContact;
}
float surfaceSpeedOf(const b2Body* b) {
    const physics::BodyRecord* r = physics::record(b);
    return r ? r->surfaceSpeed : 0;
}

}  // namespace

LiveObject::LiveObject(Level* lvl) : GameObject(lvl) {}

LiveObject::~LiveObject() = default;

float LiveObject::gravitySign() const {
    if (body && body->GetWorld()->GetGravity().y > 0) return -1;
    return 1;
}

// atan2 minus 90 spans -270 to 90, so values under -180 are wrapped. A normal of (0, 1) gives 0,
// (1, 0) gives -90 and (-1, 0) gives 90. The zero vector gives -90, which update treats as no
// ground.
float LiveObject::normalAngle(b2Vec2 n) {
    float a = std::atan2(n.y, n.x) * kRadToDeg - 90;
    if (a < -180) a += 360;
    return a;
}

void LiveObject::update(float dt) {
    const float g = gravitySign();
    slopeLeft = slopeRight = wallLeft = wallRight = false;
    wallSide = 0;
    groundSpeed = 0;
    if (!hasLiveBody()) {
        if (bubbles && sprite) bubbles->setPosition(sprite->getPosition());
        onStairs = flatContact = false;
        return;
    }

    const bool player = isPlayer();
    const b2Body* ballBody = level && level->player ? level->player->body : nullptr;
    const bool noSqueezeSum = level && !level->sumsCrushImpulses();

    b2Vec2 chosen(0, 0);
    int counted = 0;
    bool fromLeft = false, fromRight = false, fromBelow = false, fromAbove = false;
    float crushSum = 0;

    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        b2Contact* c = ce->contact;
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
        const b2Body* other = ce->other;
        if (!liveContactOf(other)) continue;
        if (!player && !enemyGroundOf(other)) continue;
        ++counted;

        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // Box2D's normal points from fixture A to B; ours points from the other body toward this one.
        b2Vec2 n = c->GetFixtureA()->GetBody() == body ? -wm.normal : wm.normal;
        n *= g;
        float a = normalAngle(n);

        if (n.x == 0) flatContact = true;

        bool stairsCase = false;
        if (player && onStairs && std::fabs(n.y) < 0.05f) {
            const int s = wm.points[0].x < body->GetWorldCenter().x ? 1 : -1;
            wallSide = s;
            n = b2Vec2(stairsLift * float(s), stairsLift * 1.01f);
            a = normalAngle(n);
            stairsCase = true;
        }
        if (stairsCase || (n.y >= chosen.y && wallSide == 0)) chosen = n;

        if (const float s = surfaceSpeedOf(other); s != 0) groundSpeed = s;

        if (a < -75) wallLeft = true;
        if (a > 75) wallRight = true;
        if (a > -90 && a < -45) slopeLeft = true;
        if (a > 45 && a < 90) slopeRight = true;
        if (a > -135 && a < -45) fromLeft = true;
        if (a > 45 && a < 135) fromRight = true;
        if (a >= -45 && a <= 45) fromBelow = true;
        if (a <= -135 || a >= 135) fromAbove = true;

        if (noSqueezeSum) {
            crushSum = kNoCrush;
        } else if (physics::spriteOf(other) && other != ballBody && crushContactOf(other)) {
            crushSum += std::fabs(c->GetManifold()->points[0].normalImpulse);
        } else {
            crushSum = kNoCrush;
        }
    }

    // Squeezed from two opposite sides hard enough.
    const bool squeezed = (fromLeft && fromRight) || (fromBelow && fromAbove);
    if (squeezed && crushSum > crushImpulse && (!level || level->mayCrush(*this))) Crush();
    if (hasLiveBody() && level && level->crushesAnyway(*this)) Crush();
    if (!hasLiveBody()) {
        if (bubbles && sprite) bubbles->setPosition(sprite->getPosition());
        onStairs = flatContact = false;
        return;
    }

    setFriction(groundFriction);
    body->SetAngularDamping(0);
    justLanded = steepLeft = steepRight = false;
    groundNormal = chosen;
    if (counted > 0) {
        const float a = normalAngle(chosen);
        if (a >= -75 && a <= 75) {
            justLanded = onGround == 0 && jumpCooldown <= 0;
            onGround = 1;
            steepLeft = a < -45;
            steepRight = a > 45;
        } else {
            onGround = 0;
            setFriction(0);
            if (std::fabs(body->GetAngularVelocity()) > maxSpin) body->SetAngularDamping(0.5f);
        }
    } else {
        onGround = 0;
    }

    if (!controlsEnabled) leftInput = rightInput = jumpInput = false;

    const b2Vec2 v = body->GetLinearVelocity();
    const float rel = v.x - groundSpeed;
    const float speed = std::sqrt(rel * rel + v.y * v.y);

    if (onGround == 1 && !steepLeft && !steepRight) {
        float f = groundForce;
        if (((rel > 0 && rightInput) || (rel < 0 && leftInput)) && speed > driveFadeSpeed) {
            const float span = maxSpeed - driveFadeSpeed;
            f = span > 0 ? f * (1 - (speed - driveFadeSpeed) / span) : 0;
            if (f < 0) f = 0;
        }
        const float nx = chosen.x, ny = chosen.y;
        if (leftInput) ApplyForce(b2Vec2(-ny * f, nx * f));
        if (rightInput) ApplyForce(b2Vec2(ny * f, -nx * f));
        if (jumpInput && (wallSide == 0 || flatContact)) Jump();
    }

    if (jumpCooldown > 0) jumpCooldown -= dt;
    if (hurtTimer > 0) hurtTimer -= dt;

    if (onGround == 0) {
        if (leftInput && rel > -airMaxSpeed) ApplyForce(b2Vec2(-airForce, 0));
        if (rightInput && rel < airMaxSpeed) ApplyForce(b2Vec2(airForce, 0));
    }

    if (body) {
        const float w = body->GetAngularVelocity();
        const bool ccwInput = g > 0 ? leftInput : rightInput;
        const bool cwInput = g > 0 ? rightInput : leftInput;
        if (ccwInput && w < maxSpin) ApplyTorque(spinTorque);
        if (cwInput && w > -maxSpin) ApplyTorque(-spinTorque);
    }
    if (health < 10) Kill();

    if (bubbles && sprite) bubbles->setPosition(sprite->getPosition());
    onStairs = flatContact = false;
}

void LiveObject::Jump() {
    jumped = false;
    if (jumpCooldown > 0 || !body) return;
    const float vy = body->GetLinearVelocity().y;
    float k = 1;
    // A body already rising faster than 2 gets a weaker jump: at 4 the factor is about 0.67, and
    // from 5 on it stays at 0.5.
    if (vy > 2) {
        k = 1 - ((vy - 2) * 0.5f) / 3;
        if (k < 0.5f) k = 0.5f;
    }
    body->SetAwake(true);

    bool adds = false;
    if (isPlayer()) {
        adds = true;
        struct Stretch {
            int level;
            float from, to;
        };
        // Inside these x ranges the player's jump sets the vertical speed outright instead of
        // adding to it.
        static constexpr Stretch kSetStretches[] = {{1, 960, 1688},   {4, 512, 1456},    {5, 1184, 2132.8f},
                                                    {12, 1120, 2080}, {19, -1680, -880}, {24, 640, 1440},
                                                    {28, -960, -320}};
        const float x = sprite ? sprite->getPositionX() : 0;
        const int number = level ? level->number : 0;
        for (const Stretch& s : kSetStretches)
            if (s.level == number && x > s.from && x < s.to) adds = false;
    }

    const int vol = level ? level->vol : 1;
    float value;
    if (vol <= 3) {
        value = k * jumpSpeed;
    } else if (gravitySign() > 0) {
        // When added as an unscaled impulse, this tops a rising body up to jumpSpeed: at 3 with
        // jumpSpeed 9.55, 6.55 is added. A falling body gets the full value on top of its fall.
        value = vy > 0 ? jumpSpeed - vy : jumpSpeed;
    } else {
        value = vy < 0 ? vy - jumpSpeed : -jumpSpeed;
    }

    if (adds) {
        ApplyImpulse(b2Vec2(0, value));
    } else if (body->GetType() != b2_staticBody) {
        body->SetLinearVelocity(b2Vec2(body->GetLinearVelocity().x, value));
    }
    jumped = true;
    jumpCooldown = jumpCooldownTime;
}

void LiveObject::Die() {
    if (!alive) return;
    alive = false;
    health = 0;
}

// The body goes before Die runs, so overrides of Die find it null. Box2D does not allow destroying
// a body during a world step.
void LiveObject::Kill() {
    if (!alive) return;
    if (body) {
        if (level)
            level->destroyBody(body);
        else
            body->GetWorld()->DestroyBody(body);
        body = nullptr;
    }
    Die();
}

void LiveObject::Crush() {
    Kill();
}

void LiveObject::Buzz() {
    Kill();
}

void LiveObject::Drawn() {
    if (!alive) return;
    // The default pixel format is global, so it is changed for this one load and then put back.
    const engine::PixelFormat previous = engine::Texture::getDefaultPixelFormat();
    engine::Texture::setDefaultPixelFormat(engine::PixelFormat::RGBA4444);
    bubbles = engine::ParticleSystem::create("bubbles.plist");
    engine::Texture::setDefaultPixelFormat(previous);
    if (bubbles) {
        bubbles->setPositionType(engine::ParticleSystem::PositionType::Relative);
        if (sprite) bubbles->setPosition(sprite->getPosition());
        if (level) level->addChild(bubbles, sprite ? sprite->getZOrder() + 1 : 1);
    }
    Die();
}

void LiveObject::Fall() {
    Die();
}

// Takes health without killing; the health test at the end of update decides.
void LiveObject::Burn() {
    if (!alive) return;
    health -= 10;
}

void LiveObject::Injure(float damage) {
    health -= damage;
    if (health <= 0) {
        health = 0;
        Kill();
    } else {
        hurtTimer = hurtTime;
    }
}

void LiveObject::Kick() {
    hurtTimer = hurtTime;
}

void LiveObject::WasKicked() {
    Injure(10);
}

// Multiplying by mass makes v a change of velocity, independent of the body's size. ApplyForce
// likewise takes an acceleration. Static and kinematic bodies are left alone.
void LiveObject::ApplyImpulse(b2Vec2 v) {
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ApplyLinearImpulse(body->GetMass() * v, body->GetWorldCenter(), true);
}

void LiveObject::ApplyForce(b2Vec2 v) {
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ApplyForce(body->GetMass() * v, body->GetWorldCenter(), true);
}

void LiveObject::ApplyTorque(float t) {
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ApplyTorque(body->GetMass() * t, true);
}

void LiveObject::setFriction(float f) {
    if (!body) return;
    b2Fixture* first = body->GetFixtureList();
    if (!first) return;
    first->SetFriction(f);
    // Box2D stores the mixed friction in a contact when it is created, so existing contacts would
    // keep the old value unless rewritten here.
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        b2Contact* c = ce->contact;
        c->SetFriction(std::sqrt(c->GetFixtureA()->GetFriction() * c->GetFixtureB()->GetFriction()));
    }
}

void LiveObject::restoreDefaultFrame() {
    if (!alive || !sprite) return;
    // Actions stop first, or a running animation would replace the default frame again.
    sprite->stopAllActions();
    if (engine::SpriteFrame* f = engine::FrameCache::instance().findSpriteFrame(defaultFrame))
        sprite->setSpriteFrame(f);
}

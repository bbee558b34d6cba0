#include "game/mechanisms/laser.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/stage.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"
#include "physics/body_record.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kBeamFrom = 40;          // points from the turret's centre where its ray starts
constexpr float kBeamDrawnFrom = 72;     // points from the centre where the drawn beam starts
constexpr float kBarrelOffset = -92.5f;  // degrees between the barrel picture and the beam
constexpr float kRestAtEnd = 1;          // seconds at each end of a sweep
constexpr float kSweepRate = 30;         // degrees a second per unit of turnSpeed
constexpr float kQuarterTurn = 1.5707964f;

// The beam: a wide cyan line with a thin white core, both as wide on screen at any pixel density.
const engine::Color4F kBeamGlow(102 / 255.f, 1, 1, 1);
const engine::Color4F kBeamCore(1, 1, 1, 1);
constexpr float kGlowWidth = 10, kCoreWidth = 4;  // per 500 dots per inch

float dotsPerInch() {
    return float(engine::Stage::instance().getDPI());
}

// An attribute of the element, 0 when it is missing or not a finite number (a NaN angle would reach Box2D).
float finiteAttribute(Level& level, const std::string& name, const char* attribute) {
    const float v = level.doc.number(name, attribute);
    if (std::isfinite(v)) return v;
    engine::log("level %02d: laser \"%s\": \"%s\" is not a number; 0 is used", level.number, name.c_str(),
                attribute);
    return 0;
}

// The rotation that turns a splash picture to face away from the surface it lies on.
float splashRotation(const b2Vec2& normal) {
    return 90 - std::atan2(normal.y, normal.x) * kRadToDeg;
}

void burnWhatIsHit(Level* level, b2Body* body) {
    if (auto* live = dynamic_cast<LiveObject*>(level->getBodyObject(body))) live->Burn();
}

// The splash on the spot a beam hits, animated for ever and hidden until a beam hits something.
engine::Sprite* makeSplash(Level* level, const std::string& name) {
    engine::Sprite* s = level->createSpriteWithGraphics(name, "laserSplash_0001", false);
    if (!s) return nullptr;
    s->setAnchorPoint(engine::Vec2(0.55f, 0));
    s->setVisible(false);
    level->runAnimation(s, "laser_splash");
    return s;
}

void drawBeam(engine::Renderer& renderer, const engine::AffineTransform& t, engine::Vec2 a, engine::Vec2 b) {
    const float dpi = dotsPerInch();
    renderer.drawSegment(t, a, b, dpi / 500 * kGlowWidth, kBeamGlow);
    renderer.drawSegment(t, a, b, dpi / 500 * kCoreWidth, kBeamCore);
}

// The ball near a firing laser looks afraid of it and the beam's hum is heard; away from it (or with the beam
// off) its face comes back and the hum stops. Only the laser that frightened the ball calms it: a second
// laser far away would otherwise undo the fear every frame.
void scareBall(Level* level, bool near, unsigned& loopSound, bool& scaring) {
    Player* ball = level->player;
    if (!ball || !ball->sprite) return;
    if (near) {
        if (!ball->stuck && !level->isAnimated(ball->sprite)) level->runAnimation(ball->sprite, "pl_afraid");
        scaring = true;
        if (loopSound == 0) loopSound = Game::sharedGame()->playEffect("laser", true);
        return;
    }
    if (scaring && level->isAnimation(ball->sprite, "pl_afraid")) {
        ball->sprite->stopAllActions();
        ball->restoreDefaultFrame();
    }
    scaring = false;
    if (loopSound != 0) {
        engine::audio().stopEffect(loopSound);
        loopSound = 0;
    }
}

engine::Vec2 metresToPoints(const b2Vec2& p) {
    return engine::Vec2(p.x * PTM_RATIO, p.y * PTM_RATIO);
}

}  // namespace

// ---------- the closest hit ----------

float RayCastClosestCallback::ReportFixture(b2Fixture* fixture, const b2Vec2& p, const b2Vec2& n,
                                            float fraction) {
    b2Body* b = fixture->GetBody();
    if (b == ignored) return -1;
    if (fixture->IsSensor() && physics::spriteOf(b)) return -1;
    hit = true;
    point = p;
    normal = n;
    body = b;
    // Clipping the ray to this hit leaves only nearer fixtures to report.
    return fraction;
}

void RayCastClosestCallback::cast(const b2World& world, const b2Vec2& p1, const b2Vec2& p2) {
    if (!p1.IsValid() || !p2.IsValid() || (p2 - p1).LengthSquared() <= b2_epsilon * b2_epsilon) return;
    world.RayCast(this, p1, p2);
}

// ---------- the turret ----------

Laser::Laser(Level* lvl, const std::string& name, Presser* p) : GameObject(lvl), presser(p) {
    setBody(lvl->createSpriteWithGraphicsAndBody(name, "turrel"));
    const float rotation = sprite ? sprite->getRotation() : 0;
    limitB = rotation - finiteAttribute(*lvl, name, "limitB") - 90;
    limitA = rotation - finiteAttribute(*lvl, name, "limitA") - 90;
    turnSpeed = -finiteAttribute(*lvl, name, "direct") * finiteAttribute(*lvl, name, "speed");
    const int phase = LevelFile::readInt(lvl->doc.element(name).attribute("phase"));
    angle = phase == 1 ? limitA : phase == -1 ? limitB : (limitA + limitB) / 2;

    const int z = sprite ? sprite->getZOrder() : 0;
    barrel = lvl->createSpriteWithGraphics(name, "barrel", false);
    if (barrel) {
        // Pinned where the beam comes from, whatever anchor the element gives the turret's picture.
        barrel->setZOrder(z - 1);
        barrel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    lvl->createAnimation("laser_splash", "laserSplash", "1-4", false, true);
    splash = makeSplash(lvl, name);
    barrelToAngle();
    if (sprite) {
        setPosition(sprite->getPosition());
        setRotation(sprite->getRotation());
    }
    // Two below the turret: the beam leaves from under the barrel.
    lvl->addChild(engine::Ptr<engine::Node>(this), z - 2);
}

Laser::~Laser() {
    stopSound();
}

void Laser::stopSound() {
    if (loopSound == 0) return;
    engine::audio().stopEffect(loopSound);
    loopSound = 0;
}

void Laser::barrelToAngle() {
    if (!barrel) return;
    if (body) barrel->setPosition(metresToPoints(body->GetPosition()));
    barrel->setRotation(-angle + kBarrelOffset + (sprite ? sprite->getRotation() : 0));
}

void Laser::update(float dt) {
    if (!body || !sprite || !level || !level->world) return;
    // The beam is drawn in the turret's frame, wherever the turret has gone.
    setPosition(sprite->getPosition());
    setRotation(sprite->getRotation());

    const float theta = angle * kDegToRad;
    const b2Vec2 dir(std::cos(theta), std::sin(theta));
    const float far = 2 * level->designSize().width;
    const b2Vec2 from = body->GetWorldPoint(kBeamFrom / PTM_RATIO * dir);
    const b2Vec2 to = body->GetWorldPoint(far / PTM_RATIO * dir);

    beamOn = presser ? !presser->pressed : true;
    bool hit = false;
    engine::Vec2 end = metresToPoints(to);
    if (beamOn) {
        RayCastClosestCallback ray(body);
        ray.cast(level->world->get(), from, to);
        float splashAngle = 0;
        if (ray.hit) {
            hit = true;
            end = metresToPoints(ray.point);
            splashAngle = splashRotation(ray.normal);
            burnWhatIsHit(level, ray.body);
        }
        beamStart = engine::Vec2(kBeamDrawnFrom * dir.x, kBeamDrawnFrom * dir.y);
        beamEnd = parentToNodeTransform().apply(end);
        if (splash) {
            splash->setPosition(end);
            splash->setRotation(splashAngle);
        }
    }
    if (splash) splash->setVisible(hit);

    sweep(dt);
    barrelToAngle();

    Player* ball = level->player;
    if (!ball || !ball->sprite) return;
    const float p = ball->sprite->getPositionX(), t = sprite->getPositionX();
    if (level->laserOutOfEarshot(t, p)) {
        stopSound();
        return;
    }
    if (!ball->alive) return;
    const float half = level->designSize().width / 2;
    scareBall(level, beamOn && (std::fabs(p - end.x) < half || std::fabs(p - t) < half), loopSound, scaring_);
}

void Laser::sweep(float dt) {
    if (limitA == limitB) return;
    if (pause > 0) {
        pause -= dt;
    } else {
        angle += dt * turnSpeed * kSweepRate;
    }
    // Limits written the other way round still bound the same arc.
    const float upper = std::max(limitA, limitB), lower = std::min(limitA, limitB);
    if ((angle > upper && turnSpeed > 0) || (angle < lower && turnSpeed < 0)) {
        turnSpeed = -turnSpeed;
        pause = kRestAtEnd;
    }
}

void Laser::draw(engine::Renderer& renderer, const engine::AffineTransform& transform) {
    if (beamOn) drawBeam(renderer, transform, beamStart, beamEnd);
}

// ---------- the wheel ----------

LaserWheel::LaserWheel(Level* lvl, const std::string& name, Presser* p)
    : GameObject(lvl), presser(p), name_(name) {
    setBody(lvl->createSpriteWithGraphicsAndBody(name, "turrelWheel"));
    speed = -finiteAttribute(*lvl, name, "speed");
    lvl->createAnimation("laser_splash", "laserSplash", "1-4", false, true);
    for (engine::Sprite*& s : splashes)
        s = makeSplash(lvl, name);
    const int z = sprite ? sprite->getZOrder() : 0;
    if (sprite) {
        setPosition(sprite->getPosition());
        setRotation(sprite->getRotation());
    }
    lvl->addChild(engine::Ptr<engine::Node>(this), z - 2);
}

LaserWheel::~LaserWheel() {
    stopSound();
}

void LaserWheel::takeJoint(b2Joint* j) {
    if (j && j->GetType() == e_revoluteJoint) {
        joint = static_cast<b2RevoluteJoint*>(j);
        return;
    }
    joint = nullptr;
    if (!warned_) {
        engine::log("level %02d: laser wheel \"%s\" was given a joint that is not revolute; it stays still",
                    level ? level->number : 0, name_.c_str());
        warned_ = true;
    }
}

void LaserWheel::stopSound() {
    if (loopSound == 0) return;
    engine::audio().stopEffect(loopSound);
    loopSound = 0;
}

void LaserWheel::update(float) {
    if (!body || !sprite || !level || !level->world) return;
    if (joint) {
        joint->SetMotorSpeed(speed);
    } else if (!warned_) {
        engine::log("level %02d: laser wheel \"%s\" has no joint; it stays still", level->number,
                    name_.c_str());
        warned_ = true;
    }
    setPosition(sprite->getPosition());
    setRotation(sprite->getRotation());

    beamOn = presser ? !presser->pressed : true;
    if (!beamOn) {
        for (engine::Sprite* s : splashes)
            if (s) s->setVisible(false);
    } else {
        const float W = level->designSize().width;
        for (size_t i = 0; i < 4; ++i) {
            const float phi = float(i) * kQuarterTurn;
            const b2Vec2 dir(std::cos(phi), std::sin(phi));
            RayCastClosestCallback ray(body);
            ray.cast(level->world->get(), body->GetPosition(), body->GetWorldPoint(W / PTM_RATIO * dir));
            beamStarts[i] = engine::Vec2(kBeamDrawnFrom * dir.x, kBeamDrawnFrom * dir.y);
            beamEnds[i] = engine::Vec2(W * dir.x, W * dir.y);
            engine::Sprite* s = splashes[i];
            if (ray.hit) {
                burnWhatIsHit(level, ray.body);
                const engine::Vec2 end = metresToPoints(ray.point);
                beamEnds[i] = parentToNodeTransform().apply(end);
                if (s) {
                    s->setPosition(end);
                    s->setRotation(splashRotation(ray.normal));
                }
            }
            if (s) s->setVisible(ray.hit);
        }
    }

    Player* ball = level->player;
    if (!ball || !ball->sprite) return;
    const bool near =
        ball->alive && beamOn &&
        std::fabs(ball->sprite->getPositionX() - sprite->getPositionX()) < level->designSize().width;
    scareBall(level, near, loopSound, scaring_);
}

void LaserWheel::draw(engine::Renderer& renderer, const engine::AffineTransform& transform) {
    if (!beamOn) return;
    for (size_t i = 0; i < 4; ++i)
        drawBeam(renderer, transform, beamStarts[i], beamEnds[i]);
}

// ---------- factories ----------

namespace {

template <typename T>
T* makeLaser(Level& level, const char* kind, const std::string& name, Presser* presser) {
    if (!mechanismElementThere(level, kind, name)) return nullptr;
    engine::Ptr<T> laser = engine::make<T>(&level, name, presser);  // kept by the level
    if (!laser->body) {
        engine::log("level %02d: %s \"%s\" has no body; it does not fire", level.number, kind, name.c_str());
        laser->removeFromParent();
        return nullptr;
    }
    return laser.get();
}

}  // namespace

Laser* Level::createLaser(const std::string& name, Presser* presser) {
    return makeLaser<Laser>(*this, "laser", name, presser);
}

LaserWheel* Level::createLaserWheel(const std::string& name, Presser* presser) {
    return makeLaser<LaserWheel>(*this, "laser wheel", name, presser);
}

#include "game/actors/alien_box.h"

#include <cmath>

#include "engine/audio.h"
#include "engine/renderer.h"
#include "engine/stage.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/mechanisms/laser.h"
#include "physics/body_record.h"

namespace {

constexpr float kFullHealth = 10;
constexpr int kAuraTag = 33;
constexpr float kRadToDeg = 57.29578f;
constexpr float kSpin = 0.9f;  // a stopped alien's spin dies away by this much a frame
constexpr int kRayHitsForAchievement = 5;
constexpr float kRayR = 102 / 255.f, kRayG = 1, kRayB = 1;

}  // namespace

AlienBox* Level::createAlienBox(const std::string& name) {
    return spawnEnemy<AlienBox>(*this, name, "AlienBox", 400);
}

AlienBox::AlienBox(Level* lvl, const char* boxName) : TaranBox(lvl, boxName) {
    health = kFullHealth;
    savedDirection = direction;
}

AlienBox::~AlienBox() {
    stopSound();
}

void AlienBox::createAnimation() {
    Game::sharedGame()->addGraphics("AlienBox");
    if (!level) return;
    level->createAnimation("alien_angry", "alienBox", kAngerFrames, true, false);
    level->createAnimation("alien_look", "alienBox", kLookFrames, true, false);
    level->createAnimation("alien_pine", "alienBox", "123-130", true, false);
    level->createAnimation("alien_die", "alienBox", "132-146", false, false);
    level->createAnimation("electric", "electric", "20=33, 1-33", false, true);
    level->createAnimation("laser_splash", "laserSplash", "1-4", false, true);
    level->createAnimation("alien_water", "alienBox", "106", false, false);
}

void AlienBox::createCharacter(const char* boxName) {
    createAnimation();
    defaultFrame = "alienBox_0001";
    makeSpriteAndBody(boxName, defaultFrame.c_str());
    savedDirection = direction;
    if (!level || !sprite) return;
    engine::Ptr<engine::Sprite> ring = engine::Sprite::createWithSpriteFrameName("electric_0033");
    const engine::Size size = sprite->getContentSize();
    const engine::Vec2 anchor = sprite->getAnchorPoint();
    ring->setPosition(anchor.x * size.width, anchor.y * size.height);
    level->runAnimation(ring.get(), "electric");
    sprite->addChild(ring, 0, kAuraTag);
    aura = ring.get();
    for (engine::Sprite*& splash : splashes) {
        splash = level->createSpriteWithGraphics(boxName, "laserSplash_0001", false);
        if (!splash) continue;
        splash->setAnchorPoint(engine::Vec2(0.55f, 0));
        splash->setVisible(false);
        level->runAnimation(splash, "laser_splash");
    }
}

void AlienBox::update(float dt) {
    TaranBox::update(dt);
    if (!alive || !body || !level) return;
    if (sprite && !level->isAnimated(sprite) && standing() && lookTimer <= 0) {
        runAnimation("alien_look");
        lookTimer = 5;
    }
    if (!ballAlive()) seesPlayer = false;
    watchTime = seesPlayer ? std::fmin(watchTime + dt, kWatchTime) : 0;
    if (watchTime >= kWatchTime) {
        if (!glowing) {
            savedDirection = direction;
            direction = 0;
            glowing = true;
            chargeTimer = kChargeTime;
            stopSound();
            raySound = Game::sharedGame()->playEffect("alien_ray");
        }
        body->SetAngularVelocity(body->GetAngularVelocity() * kSpin);
    }
    if (chargeTimer > 0) {
        chargeTimer -= dt;
        if (chargeTimer <= 0) {
            chargeTimer = 0;
            ++volleys;
            Glow(dt);
            if (alive) runAnimation("alien_angry");
            return;
        }
    }
    if (glowTime > 0)
        Glow(dt);
    else
        hideSplashes();
}

void AlienBox::Glow(float dt) {
    if (!alive || !level || !level->world || !sprite) return;
    Game* game = Game::sharedGame();
    const engine::Vec2 start = sprite->getPosition();
    const float reach = 2 * level->designSize().width;
    bool burn = false;
    for (int side = 0; side < 2; ++side) {
        const engine::Vec2 end(start.x + (side == 0 ? -reach : reach), start.y);
        RayCastClosestCallback ray(body);
        ray.cast(level->world->get(), b2Vec2(start.x / PTM_RATIO, start.y / PTM_RATIO),
                 b2Vec2(end.x / PTM_RATIO, end.y / PTM_RATIO));
        engine::Vec2 stop = end;
        engine::Sprite* splash = splashes[size_t(side)];
        if (!ray.hit) {
            if (splash) splash->setVisible(false);
        } else {
            stop = engine::Vec2(ray.point.x * PTM_RATIO, ray.point.y * PTM_RATIO);
            if (splash) {
                splash->setPosition(stop);
                splash->setRotation(90 - std::atan2(ray.normal.y, ray.normal.x) * kRadToDeg);
                splash->setVisible(true);
            }
            if (ray.body && ray.body == level->playerBody()) burn = true;
        }
        rayPoints[size_t(2 * side)] = start;
        rayPoints[size_t(2 * side + 1)] = stop;
    }
    // The ball burns after both rays are laid: its death may end the level's attempt at once.
    if (burn && level->player && level->player->alive) {
        if (++game->rayHitCount == kRayHitsForAchievement) game->giveAchievement(68, false);
        level->player->Burn();
    }
    glowTime += dt;
    if (glowTime > kGlowTime) {
        ResetGlow();
        if (volleys > 1 && level->player && level->player->alive) Kill();
    }
}

void AlienBox::ResetGlow() {
    glowing = false;
    direction = savedDirection;
    chargeTimer = watchTime = glowTime = 0;
}

void AlienBox::BurnPlayer() {
    ResetGlow();
    stopSound();
    if (level && level->player) level->player->Burn();
    Game::sharedGame()->giveAchievement(67, false);
}

void AlienBox::Kick() {
    if (alive) BurnPlayer();
}

void AlienBox::WasKicked() {
    if (alive) BurnPlayer();
}

void AlienBox::stopSound() {
    if (raySound == 0) return;
    engine::audio().stopEffect(raySound);
    raySound = 0;
}

void AlienBox::hideSplashes() {
    for (engine::Sprite* splash : splashes)
        if (splash) splash->setVisible(false);
}

void AlienBox::Kill() {
    if (!alive) return;
    if (sprite) sprite->removeChildByTag(kAuraTag);
    aura = nullptr;
    runAnimation("alien_die");
    playSound("box_boom");
    hideSplashes();
    stopSound();
    Enemy::Kill();
}

void AlienBox::Drawn() {
    if (!alive) return;
    ResetGlow();
    stopSound();
    hideSplashes();
    runAnimation("alien_water");
    Enemy::Drawn();
}

// ---------- the rays, drawn by the level over its pictures ----------

void Level::drawAlienRays(engine::Renderer& renderer, const engine::AffineTransform& t) {
    if (!world) return;
    const float dpi = float(engine::Stage::instance().getDPI());
    for (b2Body* b = world->get().GetBodyList(); b; b = b->GetNext()) {
        const engine::Node* s = physics::spriteOf(b);
        auto* alien = s ? dynamic_cast<AlienBox*>(s->getUserObject()) : nullptr;
        if (!alien || !alien->raysShown()) continue;
        for (int side = 0; side < 2; ++side) {
            const engine::Vec2 a = alien->rayPoints[size_t(2 * side)],
                               e = alien->rayPoints[size_t(2 * side + 1)];
            renderer.drawSegment(t, a, e, dpi / 500 * 10, engine::Color4F(kRayR, kRayG, kRayB, 1));
            renderer.drawSegment(t, a, e, dpi / 500 * 4, engine::Color4F(1, 1, 1, 1));
        }
    }
}

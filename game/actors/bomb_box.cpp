#include "game/actors/bomb_box.h"

#include <cmath>

#include "game/actors/player.h"
#include "game/app/game.h"
#include "physics/body_record.h"

namespace {

constexpr float kFuse = 2;           // seconds from a hit, squeeze, charge or sphere to the blast
constexpr float kChainFuse = 0.15f;  // a bomb set off by another's blast
constexpr float kFullHealth = 20;
constexpr float kBlinkScale = 0.01f;  // the blink's interval is the square root of this times the time left
constexpr float kSpherePush = 5;      // newton-seconds at a metre, falling off with the distance

}  // namespace

BombBox* Level::createBombBox(const std::string& name) {
    return spawnEnemy<BombBox>(*this, name, "BombBox", 400);
}

BombBox::BombBox(Level* lvl, const char* boxName) : TaranBox(lvl, boxName) {
    health = kFullHealth;
}

void BombBox::createAnimation() {
    Game::sharedGame()->addGraphics("BombBox");
    if (!level) return;
    level->createAnimation("bomb_angry", "bombBox", kAngerFrames, true, false);
    level->createAnimation("bomb_look", "bombBox", kLookFrames, true, false);
    level->createAnimation("bomb_pine", "bombBox", "123-130", true, false);
    level->createAnimation("bomb_die", "bombBox", "132-152", false, false);
    level->createAnimation("bomb_boom", "bombBox", "5=0, 5=1", false, true);
    // Its own face in water: the ram's would show a helmeted box of another colour.
    level->createAnimation("bomb_water", "bombBox", "106", false, false);
}

void BombBox::createCharacter(const char* boxName) {
    createAnimation();
    defaultFrame = "bombBox_0001";
    makeSpriteAndBody(boxName, defaultFrame.c_str());
}

float BombBox::blastDamage(float distance) {
    for (const auto& band : kBlastBands)
        if (distance < band[0]) return band[1];
    return 0;
}

void BombBox::StartBoomTimer(float t) {
    if (fuseLit || !alive) return;
    fuseLit = true;
    fuseTime = t;
    runAnimation("bomb_boom");
}

void BombBox::Stop() {
    direction = 0;
    charging = false;
}

void BombBox::goTaran() {
    if (health != kFullHealth || charging || fuseLit) return;
    runAnimation("bomb_angry");
    charging = true;
}

void BombBox::stopTaran() {
    if (health != kFullHealth) return;
    if (level && sprite) level->stopAnimation(sprite, "bomb_angry");
    charging = false;
}

bool BombBox::touchesSphere() const {
    if (!body) return false;
    for (const b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        if (!ce->contact->IsTouching()) continue;
        const physics::BodyRecord* r = physics::record(ce->other);
        if (r && r->isSphere) return true;
    }
    return false;
}

void BombBox::update(float dt) {
    TaranBox::update(dt);
    if (!alive || !body || !level) return;
    if (seesPlayer && charging && !fuseLit) StartBoomTimer(kFuse);
    if (fuseLit) {
        fuseTime -= dt;
        if (fuseTime < 0) {
            Boom();
            return;
        }
    }
    if (level->isBoss && fuseLit && ((direction == -1 && wallLeft) || (direction == 1 && wallRight))) {
        Boom();
        return;
    }
    if (touchesSphere()) StartBoomTimer(kFuse);
    if (fuseLit && fuseTime > 0) {
        if (blinkTimer >= 0) blinkTimer -= dt;
        if (blinkTimer < 0) {
            blinkTimer = std::sqrt(fuseTime * kBlinkScale);
            blinkPhase = blinkPhase == 1 ? 2 : 1;
            if (blinkPhase == 2) playSound("flashlight_blink");
        }
    }
    if (!sprite || level->isAnimated(sprite)) return;
    if (fuseLit) {
        // A wince ran over the blink; a lit bomb goes back to blinking, never to looking about.
        runAnimation("bomb_boom");
    } else if (standing() && lookTimer <= 0) {
        runAnimation("bomb_look");
        lookTimer = 5;
    }
}

void BombBox::Boom() {
    if (!alive || !body || !level) return;
    Game* game = Game::sharedGame();
    Player* ball = level->player;
    float damage = 0;
    if (ball && ball->body) damage = blastDamage((ball->body->GetPosition() - body->GetPosition()).Length());
    level->segmentBlast += damage;
    if (damage > 0 && ball->alive) {
        if (ball->health <= damage) game->giveAchievement(35, false);
        ball->Injure(damage);
    }
    if (achievement == 30 && game->levelBlast + level->segmentBlast == 0) game->giveAchievement(30, false);
    blowNeighbours();
    Kill();
}

void BombBox::blowNeighbours() {
    const b2Vec2 here = body->GetPosition();
    const b2Vec2 centre = body->GetWorldCenter();
    // Only flags and impulses change here; no body comes or goes while the list is walked.
    for (b2Body* b = level->world->get().GetBodyList(); b; b = b->GetNext()) {
        if (b == body) continue;
        const physics::BodyRecord* r = physics::record(b);
        if (!r) continue;
        b2Vec2 away = b->GetPosition() - here;
        const float h = away.Length();
        if (!(h < kBlastReach)) continue;
        if (r->sprite)
            if (auto* bomb = dynamic_cast<BombBox*>(r->sprite->getUserObject()); bomb && bomb->alive) {
                bomb->Stop();
                bomb->StartBoomTimer(kChainFuse);
            }
        if (r->isSphere && b->GetType() == b2_dynamicBody && away.Normalize() > b2_epsilon) {
            const float push = h < 1 ? kSpherePush : kSpherePush / h;
            b->ApplyLinearImpulse(push * away, centre, true);
        }
    }
}

void BombBox::Kill() {
    if (!alive) return;
    runAnimation("bomb_die");
    playSound("boom");
    Enemy::Kill();
}

void BombBox::Crush() {
    // Squeezed, it does not break: it lights.
    if (!alive) return;
    Stop();
    StartBoomTimer(kFuse);
}

void BombBox::Fall() {
    // A lit bomb falls on and explodes wherever it is.
    if (fuseLit) return;
    TaranBox::Fall();
}

void BombBox::Drawn() {
    if (!alive) return;
    runAnimation("bomb_water");
    Enemy::Drawn();
}

void BombBox::Kick() {
    if (!alive) return;
    if (fuseLit) {
        Boom();
        return;
    }
    Stop();
    StartBoomTimer(kFuse);
}

void BombBox::WasKicked() {
    if (!alive) return;
    Stop();
    // A lit bomb takes no more damage.
    if (fuseLit) return;
    StartBoomTimer(kFuse);
    stopTaran();
    if (health == kFullHealth) runAnimation("bomb_pine");
    Injure(10);
}

void BombBox::changeDirection() {
    if (!fuseLit) TaranBox::changeDirection();
}

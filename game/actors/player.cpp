#include "game/actors/player.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio.h"
#include "game/actors/enemy.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/level/level_hud.h"
#include "physics/body_record.h"

namespace {

std::string format(const char* f, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, n);
    return buf;
}

}  // namespace

// Pads the skin to two digits: skin 3 gives "player_03", and its default frame is
// "player_03_0001".
std::string Player::skinPrefix(int skin) {
    return format("player_%02d", skin);
}

Player::Player(Level* lvl) : LiveObject(lvl) {
    const int skin = Game::sharedGame()->chrtNum;
    health = 30;
    maxSpeed = 11;
    driveFadeSpeed = 7;
    groundForce = 35.8f;
    airMaxSpeed = 4;
    airForce = 21.5f;
    maxSpin = 10;
    spinTorque = 5.7f;
    jumpSpeed = 9.55f;
    crushImpulse = 15;
    defaultFrame = skinPrefix(skin) + "_0001";
    // The driving values are set before this return, so a player without a level has them but no
    // body, sprite or animations.
    if (!level) return;

    setBody(level->createSpriteWithGraphicsAndBody("playerBall", defaultFrame));
    if (sprite) sprite->setAnchorPoint(engine::Vec2(0.5f, 0.3292f));
    if (body) {
        // A sleeping body would stop being simulated; bullet mode adds continuous collision
        // against moving bodies, so a fast ball does not pass through them.
        body->SetSleepingAllowed(false);
        body->SetAwake(true);
        body->SetBullet(true);
    }

    // Animations built from p change with the skin; "pl_die" and "pl_electro" use frames shared by
    // all skins.
    const std::string p = skinPrefix(skin);
    level->createAnimation("pl_smile", p, "1, 3-7, 26=20, 7-3", true, false);
    level->createAnimation("pl_blink", p, "40, 41, 40", true, false);
    level->createAnimation("pl_water", p, "45", false, false);
    level->createAnimation("pl_die", "player", "68-89", false, false);
    level->createAnimation("pl_pine", p, "90-95, 7=95, 93-90", true, false);
    level->createAnimation("pl_sad", p, "118-123", false, false);
    level->createAnimation("pl_screw", p, "134-142", false, false);
    level->createAnimation("pl_afraid", p,
                           "147-150, 28=150, 150-147, 13=147, 194-196, 26=196, 196-194, 15=147", true, true);
    level->createAnimation("pl_electro", "player", "201-222, 89", false, false);
}

Player::~Player() = default;

void Player::runFace(const char* animation) {
    if (level && sprite) level->runAnimation(sprite, animation);
}

void Player::tellHud() {
    if (level && level->hud) level->hud->updateHearts(true);
}

void Player::playJumpSound() {
    // The jump sound is one of three, picked at random.
    char name[32];
    std::snprintf(name, sizeof name, "pl_jump%d", std::rand() % 3 + 1);
    Game::sharedGame()->playEffect(name);
}

// Testing for exactly 5 asks for the achievement once as the counter passes, not again on later
// deaths.
void Player::count(int& counter, int achievement) {
    ++counter;
    if (counter == 5) Game::sharedGame()->giveAchievement(achievement, false);
}

void Player::update(float dt) {
    const int wasOnGround = onGround;
    const bool heldJump = jumpInput;

    if (alive && level) {
        leftInput = level->leftPressed;
        rightInput = level->rightPressed;
        jumpInput = level->jumpPressed;
        if (onStairs && jumpInput) {
            // On stairs a jump press climbs toward the wall found last frame instead of jumping.
            jumpInput = false;
            leftInput = wallSide == 1;
            rightInput = wallSide == -1;
            jumpBlockTimer = 0.5f;
        }
        if (leftInput || rightInput) hasMoved = true;
    }

    LiveObject::update(dt);
    if (!alive) return;

    if (onGround == 0 && wasOnGround == 1 && !heldJump) coyoteTimer = 0.2f;
    if (jumpInput && coyoteTimer > 0 && jumpBlockTimer <= 0) {
        coyoteTimer = 0;
        Jump();
    }
    if (coyoteTimer > 0) coyoteTimer -= dt;
    if (jumpBlockTimer > 0) jumpBlockTimer -= dt;

    // Wedged in a V between two steep faces the ball is not on ground, yet may jump out.
    if (jumpInput && slopeLeft && slopeRight) Jump();

    if (hurtTimer <= 0 && body) {
        // The boxes touched are gathered first: a kick may kill either side, and a body destroyed on the spot
        // (outside the level's object pass) would take the contact list with it.
        engine::Ptr<Enemy> met[kMaxEnemiesMet];
        int count = 0;
        for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
            b2Contact* c = ce->contact;
            if (!c->IsTouching() || !c->IsEnabled()) continue;
            if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
            const physics::BodyRecord* r = physics::record(ce->other);
            if (!r || !r->sprite) continue;
            if (r->isSteelPlank && justLanded) Game::sharedGame()->playEffect("chain");
            auto* enemy = dynamic_cast<Enemy*>(r->sprite->getUserObject());
            if (!enemy || count == kMaxEnemiesMet) continue;
            bool again = false;  // two fixtures of one box touch twice
            for (int i = 0; i < count; ++i)
                again = again || met[i].get() == enemy;
            if (!again) met[count++] = enemy;
        }
        for (int i = 0; i < count && alive && body; ++i)
            exchangeKicks(*met[i]);
    }

    noJump = false;
    if (level && sprite) noJump = level->noJumpAt(sprite->getPosition());
}

void Player::exchangeKicks(Enemy& enemy) {
    if (!enemy.alive || enemy.hurtTimer > 0 || !enemy.body || !body) return;
    kickDir = body->GetPosition().x > enemy.body->GetPosition().x ? 1 : -1;
    if (!enemy.Fight()) {
        // The ball came down on it.
        if (enemy.movesBallByKicks()) Kick();
        enemy.WasKicked();
    } else {
        if (health <= 10)
            if (const int a = enemy.winningBlowAchievement()) Game::sharedGame()->giveAchievement(a, false);
        if (enemy.movesBallByKicks()) WasKicked();
        enemy.Kick();
    }
    jumpBlockTimer = 1;
}

void Player::Jump() {
    if (noJump) return;
    if (jumpCooldown <= 0) {
        playJumpSound();
        if (level) {
            ++level->segmentJumps;
            if (sprite) level->ballJumped(sprite->getPosition());
        }
    }
    LiveObject::Jump();
}

void Player::Kick() {
    playJumpSound();
    // Sideways speed is kept and vertical speed replaced, pointing away from gravity: 8 normally,
    // -8 when gravity points up.
    if (body) body->SetLinearVelocity(b2Vec2(body->GetLinearVelocity().x, 8 * gravitySign()));
    LiveObject::Kick();
}

void Player::WasKicked() {
    Game::sharedGame()->playEffect("pl_damage");
    // The push comes before the base call, since the damage there may kill the player and destroy
    // the body. A kickDir of -1 throws the ball left at 5.
    if (body) body->SetLinearVelocity(b2Vec2(float(kickDir) * 5, 7 * gravitySign()));
    LiveObject::WasKicked();
}

void Player::Injure(float damage) {
    LiveObject::Injure(damage);
    // Checked after the damage, so the hurt face does not replace the death animation Kill has
    // started.
    if (health > 0) runFace("pl_pine");
    tellHud();
}

void Player::Die() {
    // Kept here as well as in the base class, so that a repeated call does not raise dieCount or
    // send the event twice.
    if (!alive) return;
    health = 0;
    tellHud();
    Game* game = Game::sharedGame();
    ++game->dieCount;
    game->sendPlayerDieEvent();
    LiveObject::Die();
}

void Player::Kill() {
    if (!alive) return;
    Game::sharedGame()->playEffect("pl_angel");
    // The rotation left over from rolling is cleared so the death animation plays upright.
    if (sprite) sprite->setRotation(0);
    runFace("pl_die");
    if (level) level->lose(1.5f);
    LiveObject::Kill();
}

void Player::Crush() {
    if (!alive) return;
    Game* game = Game::sharedGame();
    ++game->crushCount;
    // Not done through count() because this achievement also requires the fifth crush to happen
    // where vol is 3.
    if (game->crushCount == 5 && level && level->vol == 3) game->giveAchievement(37, false);
    Kill();
}

void Player::Buzz() {
    if (!alive) return;
    count(Game::sharedGame()->buzzCount, 26);
    Kill();
}

void Player::Prick() {
    if (!alive) return;
    count(Game::sharedGame()->prickCount, 80);
    Kill();
}

void Player::Burn() {
    if (!alive) return;
    count(Game::sharedGame()->burnCount, 36);
    Game::sharedGame()->playEffect("pl_laser");
    runFace("pl_electro");
    if (level) level->lose(1.5f);
    // Calls the base Kill directly: Player::Kill would play "pl_die" over the electric animation
    // and report the loss a second time. Unlike the base Burn, this is fatal at once.
    LiveObject::Kill();
}

void Player::Drawn() {
    if (!alive) return;
    Game::sharedGame()->playEffect("pl_drown");
    runFace("pl_water");
    count(Game::sharedGame()->drownCount, 11);
    if (level) level->lose(1.0f);
    // The base version adds the bubbles and keeps the body, so the ball can go on moving while
    // they follow its sprite.
    LiveObject::Drawn();
}

void Player::Fall() {
    if (!alive) return;
    Game* game = Game::sharedGame();
    game->playEffect("pl_fall");
    runFace("pl_screw");
    if (gravitySign() < 0)
        count(game->fallUpCount, 69);
    else
        count(game->fallCount, 12);
    if (level) level->lose(0.9f);
    if (level && level->number > 55 && body) {
        // The ball keeps falling the way it left the level.
        const float s = body->GetLinearVelocity().y > 0 ? 1.0f : -1.0f;
        body->GetWorld()->SetGravity(b2Vec2(0, s * level->gravity));
    }
    LiveObject::Fall();
}

// The base class drives and jumps through these three overrides, so impulseScale reaches both.
// Speeds set directly, as in Kick, are not scaled.
void Player::ApplyImpulse(b2Vec2 v) {
    LiveObject::ApplyImpulse((level ? level->impulseScale : 1.0f) * v);
}

void Player::ApplyForce(b2Vec2 v) {
    LiveObject::ApplyForce((level ? level->impulseScale : 1.0f) * v);
}

void Player::ApplyTorque(float t) {
    LiveObject::ApplyTorque((level ? level->impulseScale : 1.0f) * t);
}

void Player::stopClimbSound() {
    // -1 means no sound is playing; resetting to it makes a second call harmless.
    if (climbSound == -1) return;
    engine::audio().stopEffect(unsigned(climbSound));
    climbSound = -1;
}

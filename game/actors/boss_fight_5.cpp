#include "game/actors/boss_fight_5.h"

#include <cmath>
#include <cstdlib>

#include "engine/actions.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "game/actors/boss_box.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/level/numbered.h"
#include "game/mechanisms/emitter.h"
#include "game/mechanisms/stairs.h"
#include "physics/body_record.h"
#include "physics/shapes.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kHalfHealth = 30;
// The stones' sign: its two places (x in metres) and its height (points below the top of the screen).
constexpr float kSignRight = 19, kSignLeft = 2.3333333f, kSignDepth = 240;
// The cage key's two places and height.
constexpr float kCageKeyRight = 16.333334f, kCageKeyLeft = 5, kCageKeyDepth = 480;
// The cage comes down to this far below the top of the screen (points), plus half the level layer's lift.
constexpr float kCageDepth = 272;
// Out of play, in metres.
constexpr float kAway = -100;
// A stone hurts the boss when both are within this of each other in height and the boss is this near the
// middle of the arena (points).
constexpr float kStoneReach = 150;
// The bullets of its fan: how far from its centre they start and how fast they fly.
constexpr int kFanBullets = 10;
constexpr float kFanRadius = 120, kFanDrop = 25, kFanSpeed = 3, kFanSpin = 10;
// The fan's bullets pass the cube itself (its category, 32), unlike a gun's.
constexpr uint16 kBulletMask = 0xFFC9;
constexpr int kGuns = 6;
constexpr int kStairs = 2;
constexpr int kMaxDecor = 499;
// The stairs go far out of the world when the boss falls.
constexpr float kStairsAway = 8000;
// A fallen boss this far below the screen is put away (points).
constexpr float kFallenDepth = 480;

// Within `tolerance` degrees of lying on a face, the way the fight reads the cube's turn: the remainder of
// the whole-degree turn by a quarter.
bool within(int r, int tolerance) {
    return std::abs(r % 90) < tolerance;
}

}  // namespace

std::unique_ptr<BossFight> makeBossFight5(BossBox& boss) {
    return std::make_unique<BossFight5>(boss);
}

BossFight5::BossFight5(BossBox& b) : BossFight(b) {}

BossFight5::~BossFight5() = default;

float BossFight5::W() const {
    return boss.level ? boss.level->designSize().width : 1024;
}

float BossFight5::H() const {
    return boss.level ? boss.level->designSize().height : 768;
}

float BossFight5::x() const {
    return boss.sprite ? boss.sprite->getPositionX() : 0;
}

int BossFight5::rotation() const {
    return boss.body ? int(-boss.body->GetAngle() * kRadToDeg) : 0;
}

// ---------- where the fight starts ----------

void BossFight5::resume(int checkPoint) {
    if (checkPoint == 1) {
        // Back in the middle, leaping and firing.
        boss.condition = kFire;
        boss.step = 0;
        boss.timer = 2;
        boss.direction = 0;
        boss.SetPositionAndAngle(W() / 2, 0);
        if (boss.body) boss.body->SetFixedRotation(true);
    } else {
        // Defeated already: only the cage and its keys are left. The fallen boss is out of the fight.
        boss.condition = kPrincess;
        boss.step = 0;
        boss.health = 0;
        boss.alive = false;
        if (boss.body)
            if (b2Fixture* f = boss.body->GetFixtureList()) f->SetSensor(true);
        putAwayFallen(true);
    }
}

void BossFight5::startFirstPhase() {
    boss.StartRolling();
}

int BossFight5::checkPointFor(int c) const {
    return c == kFire ? 1 : c == kPrincess ? 2 : 0;
}

void BossFight5::createProps() {
    Level* level = boss.level;
    if (!level) return;
    if (boss.sprite) boss.sprite->setScale(engine::Stage::instance().getContentScaleFactor());
    const int cp = Game::sharedGame()->checkPoint;
    // A fresh fight starts at the right end of the arena, waiting 2 s.
    if (cp == 0) {
        boss.SetPositionAndAngle(W() - 160, 0);
        boss.timer = 2;
    }
    if (cp != 0)
        if (b2Body* ball = level->playerBody()) {
            const float bx = cp == 2 ? W() / 2 / PTM_RATIO : 4.9f;
            ball->SetTransform(b2Vec2(bx, (H() - 640) / PTM_RATIO), 0);
            ball->SetLinearVelocity(b2Vec2(0, 0));
            if (level->player && level->player->sprite)
                level->synchSpriteWithBody(level->player->sprite, ball);
        }
    keyBody = level->createSpriteWithGraphicsAndBody("bossKey",
                                                     boss.condition == kPrincess ? "key0" : "dangerStones");
    keySprite = keyBody ? Level::spriteOf(keyBody) : nullptr;
    if (!keyBody)
        engine::log("level %02d: boss 5 has no \"bossKey\"; its stones and keys never come", level->number);
    if (cp < 2) {
        for (int i = 0; i < kStairs; ++i)
            level->createStairs(numbered("stairs_%d", i));
        for (const std::string& name : level->doc.numberedNames("decor_", 1, kMaxDecor)) {
            const std::string image = level->doc.element(name).attribute("image").value();
            if (image.find("stairs") == std::string::npos) continue;
            if (engine::Sprite* s = level->createSpriteWithGraphics(name, image, false))
                stairsDecor.push_back(s);
        }
        moveKey(kSignRight, kSignDepth);
    } else {
        moveKey(kAway, -1);
        boss.timer = 0;
    }
}

// ---------- the frame ----------

void BossFight5::runPhases(float dt) {
    Level* level = boss.level;
    if (!level || !boss.body) return;
    if (shakeCooldown > 0) shakeCooldown -= dt;
    turnAtBounds();
    const int r = rotation();
    const bool alive = boss.alive;
    // Half health, stopped at a bound on a face: it leaps into the middle.
    if (boss.condition == 2 && boss.health == kHalfHealth && boss.timer <= 0 && boss.onGround == 1 &&
        within(r, 5) && (x() < boss.x1 || x() > boss.x2))
        StartFire();
    // Each face it tumbles onto shakes the cave.
    if (alive && within(r, 10) && shakeCooldown <= 0 && std::fabs(boss.body->GetAngularVelocity()) > 0.75f)
        shake(10);
    if (alive && boss.condition == kFire && shakeCooldown <= 0 && boss.justLanded) {
        shake(20);
        if (boss.mood == BossBox::kAngry && std::fabs(boss.body->GetLinearVelocity().x) < 0.5f) Fire();
    }
    touchKey();
    stoneFalls();
    if (boss.condition == kFire) leap();
    if (boss.condition == kPrincess) cageAndKeys();
    putAwayFallen(false);
    // Standing, it comes to rest rather than rocking on an edge.
    if (alive) boss.body->SetAngularDamping(boss.direction == 0 ? 2 : 0);
}

// Rolling, it turns past a bound only once a face lies flat on the ground.
void BossFight5::turnAtBounds() {
    if (boss.condition != 2 || !boss.alive || boss.onGround != 1) return;
    const bool past = (boss.direction == -1 && x() < boss.x1) || (boss.direction == 1 && x() > boss.x2);
    const int a = std::abs(rotation() % 90);
    if (past && (a < 5 || a > 85)) boss.changeDirection();
}

void BossFight5::shake(float amplitude) {
    boss.ShakeIt(amplitude);
    shakeCooldown = 1;
}

// Each leap in the middle comes 3 s after the last, once it stands again. One that stands out of the stones'
// reach (its first leap carried it too far) leaps back toward the middle, or no stone could ever end the
// fight.
void BossFight5::leap() {
    if (boss.step != 0 || boss.timer > 0 || boss.onGround != 1) return;
    boss.BecomeAngry();
    boss.Jump();
    boss.timer = 3;
    const float off = W() / 2 - x();
    if (std::fabs(off) >= kStoneReach && boss.body && boss.level) {
        const float flight = 2 * boss.jumpSpeed / boss.level->gravity;
        const b2Vec2 v = boss.body->GetLinearVelocity();
        boss.body->SetLinearVelocity(b2Vec2(off / PTM_RATIO / flight, v.y));
    }
}

// ---------- the sign, the stones and the keys ----------

void BossFight5::moveKey(float mx, float yFromTop) {
    if (!keyBody || !boss.level || boss.level->world->isLocked()) return;
    const float my = yFromTop < 0 ? kAway : (H() - yFromTop) / PTM_RATIO;
    keyBody->SetTransform(b2Vec2(mx, my), keyBody->GetAngle());
    keyBody->SetAwake(true);
    if (keySprite) boss.level->synchSpriteWithBody(keySprite, keyBody);
}

void BossFight5::blink(engine::Sprite* s, int times, float duration) {
    if (!s || times <= 0) return;
    const float half = duration / float(times) / 2;
    s->runAction(engine::Repeat::create(
        engine::Sequence::create(engine::Hide::create(), engine::DelayTime::create(half),
                                 engine::Show::create(), engine::DelayTime::create(half)),
        unsigned(times)));
}

void BossFight5::placeCageKey() {
    // Where the ball is this frame (its picture follows it only at the end of the frame).
    const b2Body* ball = boss.level->playerBody();
    const bool ballLeft = ball && ball->GetPosition().x * PTM_RATIO < W() / 2;
    blink(keySprite, 3, 1);
    moveKey(ballLeft ? kCageKeyRight : kCageKeyLeft, kCageKeyDepth);
}

void BossFight5::touchKey() {
    Level* level = boss.level;
    b2Body* ball = level->playerBody();
    if (!keyBody || !ball || !level->player->alive) return;
    for (b2ContactEdge* ce = keyBody->GetContactList(); ce; ce = ce->next) {
        if (ce->other != ball || !ce->contact->IsTouching()) continue;
        Game* game = Game::sharedGame();
        if (boss.condition == kPrincess) {
            game->playEffect("key_taken");
            --keys;
            if (keys <= 0) {
                TurnFire(false);
                moveKey(kAway, -1);
                if (cageSprite) cageSprite->setVisible(false);
                if (cageBody) {
                    level->destroyBody(cageBody);
                    cageBody = nullptr;
                }
                level->CleanBullets();
                level->earnScore(600, 0, true);
                engine::log("level %02d: the cage is open", level->number);
                level->win(2);
            } else {
                placeCageKey();
            }
        } else {
            game->playEffect("boss5_triangle");
            CreateStone();
            const bool signLeft = keySprite && keySprite->getPositionX() < W() / 2;
            moveKey(signLeft ? kSignRight : kSignLeft, kSignDepth);
        }
        // Moved away: its other contacts are stale.
        return;
    }
}

void BossFight5::CreateStone() {
    RemoveStone();
    Level* level = boss.level;
    stoneBody = level->createSpriteAndBody("stone");
    if (!stoneBody) {
        engine::log("level %02d: boss 5's stone has no body; no stone falls", level->number);
        if (engine::Sprite* s = level->getSprite("stone")) level->removeChild(s, true);
        return;
    }
    stoneSprite = Level::spriteOf(stoneBody);
    stoneBody->SetAngularVelocity(3);
    stoneBody->SetLinearDamping(0.5f);
    stoneBody->SetAwake(true);
}

void BossFight5::RemoveStone() {
    if (!stoneBody) return;
    boss.level->destroyBody(stoneBody);
    if (stoneSprite && stoneSprite->getParent()) stoneSprite->getParent()->removeChild(stoneSprite, true);
    stoneBody = nullptr;
    stoneSprite = nullptr;
}

void BossFight5::stoneFalls() {
    if (!stoneBody || !stoneSprite || !boss.sprite || !boss.alive) return;
    if (std::fabs(x() - W() / 2) >= kStoneReach) return;
    if (std::fabs(stoneSprite->getPositionY() - boss.sprite->getPositionY()) >= kStoneReach) return;
    RemoveStone();
    boss.WasKicked();
    if (boss.onGround == 1) shake(20);
    if (boss.health <= 0) {
        moveKey(kAway, -1);
        if (keySprite) {
            keySprite->setSpriteFrame("key0");
            blink(keySprite, 3, 1);
        }
    }
}

// Only stones hurt it: each is worth 200; the last one brings it down.
bool BossFight5::wasKicked() {
    Level* level = boss.level;
    if (!boss.alive || !level) return true;
    level->earnScore(200, 0, true);
    boss.Injure(10);
    boss.runStateAnimation("pine");
    if (boss.alive) {
        BossBox* self = &boss;
        if (boss.sprite)
            boss.sprite->runAction(engine::Sequence::create(
                engine::DelayTime::create(1), engine::CallFunc::create([self] { self->angryAgain(); })));
    } else if (boss.body) {
        boss.body->SetFixedRotation(false);
        boss.body->SetAngularVelocity(2);
        boss.body->SetAwake(true);
        level->CleanBullets();
    }
    return true;
}

// Coming down on the ball from a leap crushes it.
bool BossFight5::strikesBall() {
    if (boss.condition != kFire || !boss.body) return false;
    Level* level = boss.level;
    b2Body* ball = level->playerBody();
    if (!ball || !level->player->alive) return false;
    if (ball->GetPosition().y < boss.body->GetPosition().y - 2 && boss.body->GetLinearVelocity().y < -0.5f) {
        level->player->Kill();
        return true;
    }
    return false;
}

// ---------- attacks ----------

void BossFight5::StartFire() {
    if (!boss.setCondition(kFire)) return;
    boss.mood = BossBox::kAngry;
    boss.runStateAnimation("angry");
    boss.timer = 3;
    // It fights from the middle: no more rolling.
    boss.direction = 0;
    if (!boss.body) return;
    boss.body->SetFixedRotation(true);
    const float d = x() < W() / 2 ? 100 : -100;
    boss.body->ApplyLinearImpulse(b2Vec2(d, 100), boss.body->GetWorldCenter(), true);
}

void BossFight5::Fire() {
    Level* level = boss.level;
    if (!level || !level->player || !level->player->alive || !boss.sprite) return;
    physics::World& world = *level->world;
    if (world.isLocked()) return;
    const engine::Vec2 at = boss.sprite->getPosition();
    engine::Node* parent = boss.sprite->getParent();
    for (int i = 0; i < kFanBullets; ++i) {
        const float a = (float(i) - 0.5f) * kPi / 8 - kPi / 2;
        const engine::Vec2 p(at.x + kFanRadius * std::sin(a), at.y + kFanRadius * std::cos(a) - kFanDrop);
        engine::Ptr<engine::Sprite> bullet = engine::Sprite::createWithSpriteFrameName("bullet");
        bullet->setPosition(p);
        bullet->setRotation(a * kRadToDeg);
        b2Body* b =
            Emitter::makeBullet(world, bullet, a, b2Vec2(kFanSpeed * std::sin(a), kFanSpeed * std::cos(a)),
                                std::sin(a) > 0 ? kFanSpin : -kFanSpin, kBulletMask);
        if (!b) continue;  // the wrapper said why
        if (parent) parent->addChild(bullet, boss.sprite->getZOrder() - 1);
    }
}

void BossFight5::TurnFire(bool on) {
    Level* level = boss.level;
    if (on && !fireOn) {
        for (int i = 0; i < kGuns; ++i)
            level->createEmitter(numbered("emitter_%d", i));
        cageBody = level->createSpriteAndBody("cage");
        cageSprite = cageBody ? Level::spriteOf(cageBody) : nullptr;
        princessBody = level->createSpriteWithGraphicsAndBody("princessBall", "player_girl_0002");
        princessSprite = princessBody ? Level::spriteOf(princessBody) : nullptr;
        if (!cageBody) engine::log("level %02d: boss 5's cage has no body", level->number);
        level->createAnimation("princess_smile", "player_girl", "2", false, true);
        level->createAnimation("princess_afraid", "player_girl",
                               "35-37, 60=38, 67-68, 30=69, 82-83, 60=84, 111-112, 30=113", false, true);
        if (princessSprite) level->runAnimation(princessSprite, "princess_afraid");
    } else if (!on && fireOn) {
        for (size_t i = 0; i < level->emitters.size() && i < size_t(kGuns); ++i)
            if (auto* gun = dynamic_cast<Emitter*>(level->emitters[i])) gun->timer = 9999;
        if (princessSprite) level->runAnimation(princessSprite, "princess_smile");
    }
    fireOn = on;
}

// ---------- after the defeat ----------

void BossFight5::StartPrincess() {
    if (!boss.setCondition(kPrincess)) return;
    Level* level = boss.level;
    if (boss.body)
        if (b2Fixture* f = boss.body->GetFixtureList()) f->SetSensor(true);
    boss.timer = 4;
    if (!level) return;
    for (engine::Node* n : level->stairs)
        if (auto* s = dynamic_cast<Stairs*>(n); s && s->body && !level->world->isLocked())
            s->body->SetTransform(b2Vec2(kStairsAway, H() - kStairsAway), 0);
    for (engine::Sprite* s : stairsDecor) {
        auto blinkTwice = engine::Repeat::create(
            engine::Sequence::create(engine::Hide::create(), engine::DelayTime::create(1),
                                     engine::Show::create(), engine::DelayTime::create(1)),
            2);
        s->runAction(
            engine::Sequence::create(engine::DelayTime::create(2), blinkTwice, engine::RemoveSelf::create()));
    }
    stairsDecor.clear();
}

void BossFight5::cageAndKeys() {
    Level* level = boss.level;
    if (boss.step == 0) {
        if (boss.timer > 0) return;
        boss.step = 1;
        TurnFire(true);
    }
    if (level->player) level->player->onStairs = false;
    if (!cageBody) return;
    const float T = ((H() - kCageDepth) - 0.5f * level->getPositionY()) / PTM_RATIO;
    if (cageBody->GetPosition().y > T) {
        cageBody->SetLinearVelocity(b2Vec2(0, -1));
        cageBody->SetAwake(true);
        return;
    }
    cageBody->SetLinearVelocity(b2Vec2(0, 0));
    if (keyBody && keyBody->GetPosition().y < -50 && keys == 3) placeCageKey();
}

void BossFight5::putAwayFallen(bool now) {
    if (boss.alive || !boss.body || !boss.level || boss.level->world->isLocked()) return;
    if (boss.body->GetType() == b2_staticBody) return;
    if (!now && boss.body->GetPosition().y * PTM_RATIO > -kFallenDepth) return;
    boss.body->SetLinearVelocity(b2Vec2(0, 0));
    boss.body->SetAngularVelocity(0);
    boss.body->SetType(b2_staticBody);
    boss.body->SetTransform(b2Vec2(W() / 2 / PTM_RATIO, -2 * kFallenDepth / PTM_RATIO), 0);
    if (boss.sprite) boss.sprite->setVisible(false);
}

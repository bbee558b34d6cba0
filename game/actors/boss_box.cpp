#include "game/actors/boss_box.h"

#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "engine/stage.h"
#include "game/actors/boss_fight.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level_hud.h"
#include "game/ui/in_game_menu.h"

namespace {

// The driving numbers by boss. Boss 3 gets no drive in the air of its own: it only rolls and leaps.
constexpr BossConstants kBossConstants[BossBox::kBossCount] = {
    {5.5f, 3.5f, 17.9f, 5, 16, 2, 10.75f, 9.55f, 700, 2100},
    {5.5f, 3.5f, 17.9f, 5, 16, 2.4f, 12.9f, 9, 600, 1800},
    {5.5f, 3.5f, 17.9f, 5, 16, 0, 0, 9, 0, 1200},
    {5.5f, 3.5f, 17.9f, 5, 10, 2, 10.75f, 9.55f, 300, 300},
    {2.2f, 1.4f, 7.16f, 1, 10, 0.8f, 4.3f, 10.505f, 0, 1800},
};

constexpr float kStartHealth = 60;
constexpr float kResumeHealth = 30;
// The floor line of every arena: the body's centre this far below the top of the screen (points).
constexpr float kFloorLine = 457.6f;
constexpr float kFloorLineBoss5 = 574.4f;
// Pushes, forces and torques this strong come from blasts and machines, not from the fight: they do not move
// a boss.
constexpr float kUnmovedBy = 100;
// How far outside the screen a boss that stays in its arena may get before it is brought back (points).
constexpr float kArenaMargin = 160;

}  // namespace

BossBox* Level::createBossBox(int n) {
    if (!doc.has("bossBox")) {
        engine::log("level %02d: boss %d not created: the level file has no \"bossBox\"", number, n);
        return nullptr;
    }
    engine::Ptr<BossBox> boss = engine::make<BossBox>(this, "bossBox", n);  // kept by the level
    if (!boss->body) {
        engine::log("level %02d: boss %d not created: \"bossBox\" has no body", number, n);
        return nullptr;
    }
    return boss.get();
}

const BossConstants& BossBox::constantsOf(int n) {
    if (n < 1) n = 1;
    if (n > kBossCount) n = kBossCount;
    return kBossConstants[n - 1];
}

BossBox::BossBox(Level* lvl, const char* boxName, int n) : Enemy(lvl, boxName) {
    if (n < 1 || n > kBossCount) {
        engine::log("boss number %d is not one of 1..%d; boss %d plays", n, kBossCount,
                    n < 1 ? 1 : kBossCount);
        n = n < 1 ? 1 : kBossCount;
    }
    bossNumber = n;
    const BossConstants& k = constantsOf(n);
    health = kStartHealth;
    maxSpeed = k.maxSpeed;
    driveFadeSpeed = k.driveFadeSpeed;
    groundForce = k.groundForce;
    maxSpin = k.maxSpin;
    spinTorque = k.spinTorque;
    airMaxSpeed = k.airMaxSpeed;
    airForce = k.airForce;
    jumpSpeed = k.jumpSpeed;
    score = k.score;
    onGround = 1;
    crushImpulse = 50;
    if (!level) return;
    level->maxScore = k.levelMaxScore;
    createCharacter(boxName);
    if (!body) return;

    fight_ = makeBossFight(*this, n);
    Game* game = Game::sharedGame();
    const int cp = game->checkPoint;
    if (cp == 0) {
        // The fight opens with the ball held still until the first timer runs out.
        if (level->player) level->player->controlsEnabled = false;
    } else {
        health = kResumeHealth;
        if (fight_) fight_->resume(cp);
    }
    if (fight_) fight_->createProps();
}

BossBox::~BossBox() = default;

// ---------- looks ----------

void BossBox::createAnimation() {
    char group[16];
    std::snprintf(group, sizeof group, "Boss_%d", bossNumber);
    Game::sharedGame()->addGraphics(group);
    const bool b3 = bossNumber == 3, b5 = bossNumber == 5;
    createStateAnimation("base", b5 ? "1-6, 5-2" : "1-6, 5-1");
    if (!b5) createStateAnimation("static", b3 ? "1-10" : "1-6, 5-1");
    createStateAnimation("angry", b3 ? "1-12" : b5 ? "1-13" : "1-5, 6, 3=5, 4-1");
    if (!b5) createStateAnimation("tired", "10-19, 18-10");
    createStateAnimation("pine", b3 || b5 ? "1-11, 10-2" : "1-21");
}

void BossBox::createCharacter(const char* boxName) {
    createAnimation();
    char frame[32];
    std::snprintf(frame, sizeof frame, "boss%d_base_0001", bossNumber);
    defaultFrame = frame;
    makeSpriteAndBody(boxName, defaultFrame.c_str());
    if (!body) return;
    body->SetSleepingAllowed(false);
    runStateAnimation("base");
}

void BossBox::createStateAnimation(const char* state, const char* frames) {
    if (!level) return;
    char name[32];
    std::snprintf(name, sizeof name, "boss%d_%s", bossNumber, state);
    level->createAnimation(name, name, frames, false, true);
}

void BossBox::runStateAnimation(const char* state) {
    const std::string s = state;
    if (s == "angry")
        playSound("boss_grrr");
    else if (s == "tired")
        playSound("boss_tired");
    else if (s == "pine")
        playSound(bossNumber == 5 ? "boss5_crash" : "boss_damage");
    char name[32];
    std::snprintf(name, sizeof name, "boss%d_%s", bossNumber, state);
    if (level && sprite) level->runAnimation(sprite, name);
}

// ---------- moods and conditions ----------

void BossBox::BecomeAngry() {
    if (mood == kAngry) return;
    mood = kAngry;
    runStateAnimation("angry");
}

void BossBox::BecomeStaticAngry() {
    if (mood == kAngry) return;
    mood = kAngry;
    runStateAnimation("static");
}

void BossBox::BecomeTired() {
    if (mood == kTired) return;
    mood = kTired;
    timer = 2;
    runStateAnimation("tired");
}

void BossBox::angryAgain() {
    runStateAnimation("angry");
}

bool BossBox::setCondition(int c) {
    if (c == condition) return false;
    condition = c;
    if (level) level->putIntoLevelScore();
    step = 0;
    Game* game = Game::sharedGame();
    if (game->gameMode != 1 && fight_)
        if (const int cp = fight_->checkPointFor(c)) game->checkPoint = cp;
    return true;
}

void BossBox::StartRolling() {
    if (!setCondition(2)) return;
    direction = -1;
    BecomeAngry();
}

void BossBox::StartSlaves() {
    if (!setCondition(3)) return;
    direction = 0;
    mood = kAngry;
    runStateAnimation("angry");
}

void BossBox::StartHopping() {
    if (!setCondition(4)) return;
    direction = 0;
    mood = kAngry;
    runStateAnimation("angry");
}

// ---------- place ----------

void BossBox::ShakeIt(float amplitude) {
    if (level) level->ShakeIt(amplitude, 0);
    playSound("boss_jump_boom");
    if (fight_) fight_->shaken();
}

bool BossBox::onLeft() const {
    return sprite && level && sprite->getPositionX() < level->designSize().width / 2;
}

bool BossBox::reachLimit() const {
    if (!sprite) return false;
    const float x = sprite->getPositionX();
    return (rightInput && x > x2) || (leftInput && x < x1);
}

void BossBox::SetPositionAndAngle(float x, float angle) {
    if (!body || !level || level->world->isLocked()) return;
    const float H = level->designSize().height;
    const float line = bossNumber == 5 ? kFloorLineBoss5 : kFloorLine;
    body->SetTransform(b2Vec2(x / PTM_RATIO, (H - line) / PTM_RATIO), angle);
    body->SetLinearVelocity(b2Vec2(0, 0));
    body->SetAngularVelocity(0);
    body->SetAwake(true);
    if (sprite) level->synchSpriteWithBody(sprite, body);
}

void BossBox::keepInArena() {
    if (!sprite || !level || (fight_ && !fight_->staysInArena())) return;
    const engine::Size d = level->designSize();
    const engine::Vec2 p = sprite->getPosition();
    if (p.x > -kArenaMargin && p.x < d.width + kArenaMargin && p.y > -kArenaMargin) return;
    engine::log("level %02d: boss %d pushed out of the arena at (%.0f, %.0f); it comes back in the middle",
                level->number, bossNumber, double(p.x), double(p.y));
    SetPositionAndAngle(d.width / 2, 0);
}

// ---------- the frame ----------

void BossBox::update(float dt) {
    Enemy::update(dt);
    showUpright();
    if (!level || (!alive && !(fight_ && fight_->playsOnAfterDefeat()))) return;
    tellHud(false);
    if (alive) keepInArena();

    if (timer > 0) {
        timer -= dt;
        controlsEnabled = false;
    } else {
        if (condition == 1 && fight_) fight_->startFirstPhase();
        if (!fight_ || fight_->sharesMoods()) {
            if (condition == 2 || condition == 4 || condition == 6)
                BecomeAngry();
            else
                BecomeStaticAngry();
        }
        controlsEnabled = true;
        if (level->player) level->player->controlsEnabled = level->state == 0;
    }

    if (justLanded && jumpedFlag && mood == kAngry && (!fight_ || fight_->sharesMoods())) ShakeIt(20);
    if (onGround == 1 && jumpCooldown <= 0) jumpedFlag = false;

    if (condition == 2 && fight_) {
        if (fight_->hopsWhileRolling()) jumpInput = true;
        if (fight_->turnsAtBounds() && reachLimit()) changeDirection();
    }
    if (fight_) fight_->runPhases(dt);
}

// A square looks the same turned by a quarter: the picture takes the turn nearest upright, so the boss's face
// and crown stay readable while its body tumbles.
void BossBox::showUpright() {
    if (!sprite) return;
    const float r = sprite->getRotation();
    sprite->setRotation(r - 90 * std::round(r / 90));
}

// The HUD's black hearts follow this boss from the first frame the HUD is there.
void BossBox::tellHud(bool animate) {
    if (!level || !level->menu) return;
    if (level->menu->boss != this) {
        level->menu->boss = this;
        level->menu->updateHearts(false);
    } else if (animate) {
        level->menu->updateHearts(true);
    }
}

// ---------- being hit ----------

bool BossBox::Fight() {
    if (mood == kAngry || (level && level->vol == 5)) return true;
    return Enemy::Fight();
}

void BossBox::WasKicked() {
    if (fight_ && fight_->wasKicked()) return;
    timer = 0.75f;
    if (mood == kTired) {
        Injure(10);
        runStateAnimation("pine");
    }
    mood = kCalm;
}

void BossBox::Injure(float damage) {
    if (!alive) return;
    LiveObject::Injure(damage);
    if (level && level->hud) level->hud->updateHearts(true);
}

void BossBox::Kick() {
    if (alive && ballAlive() && sprite && level->player->sprite) {
        const float toBall = level->player->sprite->getPositionX() - sprite->getPositionX();
        if ((direction == 1 && toBall > 0) || (direction == -1 && toBall < 0)) direction = -direction;
    }
    if (fight_ && fight_->strikesBall()) return;
    // A boss that stands in its phase keeps standing: turning away would set it rolling out of turn.
    const int before = direction;
    Enemy::Kick();
    if (before == 0) direction = 0;
}

void BossBox::Buzz() {}

void BossBox::Jump() {
    if (jumpCooldown <= 0) {
        playSound("boss_jump");
        jumpedFlag = true;
    }
    LiveObject::Jump();
}

void BossBox::changeDirection() {
    Enemy::changeDirection();
    if (bossNumber <= 4)
        BecomeTired();
    else
        timer = health == kResumeHealth ? 2 : 0.75f;
}

void BossBox::ApplyImpulse(b2Vec2 v) {
    if (std::fabs(v.x) < kUnmovedBy) LiveObject::ApplyImpulse(v);
}

void BossBox::ApplyForce(b2Vec2 v) {
    if (std::fabs(v.x) < kUnmovedBy) LiveObject::ApplyForce(v);
}

void BossBox::ApplyTorque(float t) {
    if (std::fabs(t) < kUnmovedBy) LiveObject::ApplyTorque(t);
}

// ---------- death ----------

void BossBox::Kill() {
    const bool wasAlive = alive;
    Die();
    if (!wasAlive) return;
    ++deaths_;
    if (fight_ && fight_->playsOnAfterDefeat()) {
        if (level) engine::log("level %02d: boss %d defeated", level->number, bossNumber);
        fight_->defeated();
        return;
    }
    if (level) {
        engine::log("level %02d: boss %d defeated", level->number, bossNumber);
        level->win(2);
    }
}

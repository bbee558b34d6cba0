// Boss 4 rolls along the floor until a graviton turns gravity up, falls to the ceiling and turns tired there;
// rolls back along the ceiling to the graviton that turns gravity down, and so round. At half health it
// leaves the screen while two laser barriers close in from the sides to a narrow gap and open out again,
// then it hops after the ball, and each of its landings turns gravity over.

#include "game/actors/boss_fight_4.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "game/actors/boss_box.h"
#include "game/actors/boss_fight.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/mechanisms/graviton.h"
#include "game/mechanisms/laser_line.h"

namespace {

constexpr int kRolling = 2, kHopping = 4, kLasers = 8;
constexpr float kHalfHealth = 30;
// The boss's and the ball's drive in the air while it hops, so that both can follow the flips.
constexpr float kHopAirForce = 32.25f, kHopAirMaxSpeed = 6;
constexpr float kBallHopAirForce = 37.625f, kBallHopAirMaxSpeed = 7;
// Faster than this (m/s) the hopping boss is braked: a fall from ceiling to floor must not fling it.
constexpr float kHopBrakeSpeed = 10;
// Off screen by this much (points) the boss has left for the barriers; it comes back in from there.
constexpr float kAwayMargin = 160;
// A boss farther than this outside the screen (points) is lost off its path and put back at the side.
constexpr float kLostMargin = 480;

class Fight4 : public BossFight {
  public:
    using BossFight::BossFight;

    LaserLine* lasers[2] = {nullptr, nullptr};  // kept by the level
    Graviton* gravitons[2] = {nullptr, nullptr};
    float laserGap = 208;
    float laserMargin = 80;
    float laserSpeed = 2;
    bool frameCollideSet = false;

    void createProps() override {
        Level* level = boss.level;
        const int cp = checkPoint();
        if (cp == 1) {
            if (boss.sprite) boss.sprite->setVisible(false);
            setFrameCollide(false);
        }
        lasers[0] = level->createLaserLine("laser_1", nullptr);
        lasers[1] = level->createLaserLine("laser_2", nullptr);
        gravitons[0] = level->createGraviton("grav_1");
        gravitons[1] = level->createGraviton("grav_2");
        if (cp != 0) deactivateGravitons();
    }

    void resume(int cp) override {
        if (cp == 1) {
            boss.SetPositionAndAngle(W() + kAwayMargin, 0);
            boss.condition = kLasers;
            boss.step = 4;
            gravityUp();
        } else {
            boss.condition = kHopping;
        }
    }
    void startFirstPhase() override { boss.StartRolling(); }
    int checkPointFor(int c) const override { return c == kHopping ? 2 : c == kLasers ? 1 : 0; }
    // Its turns depend on gravity and on which side of the arena it rolls; the fight makes them.
    bool turnsAtBounds() const override { return false; }
    // It leaves the screen for the barriers and comes back hopping through the side walls.
    bool staysInArena() const override {
        return boss.condition != kLasers && !(boss.condition == kHopping && !frameCollideSet);
    }

    void shaken() override {
        // Every landing shake of the hopping boss turns gravity over (in space, where gravity turns).
        if (boss.condition != kHopping || !boss.level || !boss.level->world || boss.level->vol != 4) return;
        const float gy = boss.level->world->get().GetGravity().y;
        boss.level->setGravityY(gy > 0 ? -boss.level->gravity : boss.level->gravity);
    }

    void runPhases(float dt) override {
        bringBackIfLost();
        if (boss.condition == kHopping) hop(dt);
        if (boss.condition == kRolling) {
            turnAtBounds();
            if (boss.health == kHalfHealth && boss.timer <= 0) startLasers();
        }
        if (boss.condition == kLasers) barriers(dt);
    }

  private:
    static int checkPoint() { return Game::sharedGame()->checkPoint; }
    float W() const { return boss.level->designSize().width; }
    float H() const { return boss.level->designSize().height; }
    float x() const { return boss.sprite ? boss.sprite->getPositionX() : 0; }
    float y() const { return boss.sprite ? boss.sprite->getPositionY() : 0; }
    bool gravityPointsUp() const { return boss.level->world->get().GetGravity().y > 0; }
    void gravityUp() { boss.level->setGravityY(boss.level->gravity); }
    // How much lower the floor and higher the ceiling stand on screens wider than 16:9 (points).
    float wideMargin() const {
        const float ratio = W() / H();
        return ratio > 16.0f / 9.0f ? (1 - (16.0f / 9.0f) / ratio) * H() / 2 : 0;
    }

    void deactivateGravitons() {
        for (Graviton* g : gravitons)
            if (g) g->active = false;
    }

    void setFrameCollide(bool on) {
        Level* level = boss.level;
        const int group = on ? 0 : -1;
        level->SetCollide(boss.body, group);
        level->SetCollide(level->frameLeft, group);
        level->SetCollide(level->frameRight, group);
    }

    // Rolling: it turns tired at the left bound only on the ceiling with gravity up, at the right bound only
    // on the floor with gravity down; in between the gravitons carry it from one to the other.
    void turnAtBounds() {
        if (boss.onGround != 1) return;
        const float m = wideMargin();
        const bool nearTop = y() > H() - 288 - m;
        const bool low = y() < H() - 288 + m;
        const bool up = gravityPointsUp();
        if ((boss.leftInput && x() < boss.x1 && nearTop && up) ||
            (boss.rightInput && x() > boss.x2 && low && !up))
            boss.changeDirection();
    }

    void startLasers() {
        if (!boss.setCondition(kLasers)) return;
        boss.direction = 0;
        boss.mood = BossBox::kAngry;
        boss.runStateAnimation("angry");
    }

    void moveBarriers(float dx) {
        if (lasers[0]) lasers[0]->addX(dx);
        if (lasers[1]) lasers[1]->addX(-dx);
    }
    float barrierX() const { return lasers[0] ? lasers[0]->getX() : -laserMargin - 1; }

    // The boss leaves the screen; the barriers close in to the gap and open out again; then it hops.
    void barriers(float dt) {
        switch (boss.step) {
            case 0:
                boss.step = 1;
                boss.timer = 1;
                boss.direction = 0;
                deactivateGravitons();
                gravityUp();
                break;
            case 1:
                if (boss.timer > 0) break;
                setFrameCollide(false);
                boss.direction = x() >= W() / 2 ? 1 : -1;
                boss.step = 2;
                break;
            case 2:
                if (x() < -kAwayMargin || x() > W() + kAwayMargin) {
                    boss.direction = 0;
                    boss.timer = 1;
                    boss.step = 4;
                }
                break;
            case 4: {
                if (boss.timer > 0) break;
                const float t = W() / 2 - laserGap / 2;
                if (barrierX() < t && lasers[0]) {
                    const float f =
                        std::clamp(std::fabs(t - barrierX()) * dt / (laserSpeed * 0.5f), 0.5f, 1.0f);
                    moveBarriers(f * laserSpeed);
                } else {
                    boss.step = 9;
                    boss.timer = 1.5f;
                    laserSpeed = 3;
                }
                break;
            }
            case 9:
                if (boss.timer >= 1) break;
                if (barrierX() <= -laserMargin)
                    boss.StartHopping();
                else
                    moveBarriers(-laserSpeed * (1 - boss.timer));
                break;
            default:
                break;
        }
    }

    // Hopping after the ball until it tires, wherever it is; its landings turn gravity (shaken).
    void hop(float dt) {
        Player* ball = boss.level->player;
        if (boss.sprite) boss.sprite->setVisible(true);
        boss.airForce = kHopAirForce;
        boss.airMaxSpeed = kHopAirMaxSpeed;
        if (ball) {
            ball->airMaxSpeed = kBallHopAirMaxSpeed;
            ball->airForce = kBallHopAirForce;
        }
        if (boss.health < 20)
            boss.hopLimit = 9;
        else if (boss.health < kHalfHealth)
            boss.hopLimit = 7;
        if (boss.hopTime > boss.hopLimit) {
            boss.jumpInput = false;
            boss.BecomeTired();
            boss.timer = 3;
            boss.hopTime = 0;
        } else if (boss.timer <= 0) {
            boss.jumpInput = true;
            boss.hopTime += dt;
            const float bx = ball && ball->sprite ? ball->sprite->getPositionX() : x();
            boss.leftInput = bx < x();
            boss.rightInput = bx > x();
        }
        if (!frameCollideSet && x() > 160 && x() < W() - 160) {
            frameCollideSet = true;
            setFrameCollide(true);
        }
        if (boss.body)
            boss.body->SetLinearDamping(boss.body->GetLinearVelocity().Length() > kHopBrakeSpeed ? 2 : 0);
    }

    // Nothing in the fight sends the boss far off the screen: one that got there anyway (pushed off the end
    // of the ceiling while away, say) is put back just outside the side it left by, to come in again.
    void bringBackIfLost() {
        if (!boss.sprite || boss.level->world->isLocked()) return;
        const float px = x(), py = y();
        if (px > -kLostMargin && px < W() + kLostMargin && py > -kLostMargin && py < H() + kLostMargin)
            return;
        engine::log("level %02d: boss 4 lost at (%.0f, %.0f); it comes back beside the screen",
                    boss.level->number, double(px), double(py));
        boss.SetPositionAndAngle(px < W() / 2 ? -kAwayMargin : W() + kAwayMargin, 0);
    }
};

}  // namespace

std::unique_ptr<BossFight> makeBossFight4(BossBox& boss) {
    return std::make_unique<Fight4>(boss);
}

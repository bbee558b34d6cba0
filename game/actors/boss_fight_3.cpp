// Boss 3, the factory's boss. It rolls out over one edge of the screen and comes back in over the other,
// stopping and tiring where it gets in; before each crossing it leaps, and its landing sets five of the six
// hammers falling one after another behind it. At half health it leaves the screen for good while the
// hammers fall in five waves; then it comes back and, from its stand, watches bombs roll in from the far
// side: a bomb that goes off near it costs it a heart.

#include "game/actors/boss_fight_3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "game/actors/bomb_box.h"
#include "game/actors/boss_box.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/mechanisms/hammer.h"

namespace {

constexpr int kHammers = 6;
// Which hammers fall in each wave; wave w takes the first (w - 1) / 2 + 2 of its row.
constexpr int kHammerTable[5][4] = {{2, 3, 0, 0}, {1, 4, 0, 0}, {0, 2, 4, 0}, {1, 3, 5, 0}, {0, 1, 4, 5}};
constexpr int kWaves = 5;
constexpr float kWaveGap = 4;
// The sweeps behind the rolling boss: the hammers in order and the delay between two of them.
constexpr int kSweepRight[5] = {0, 1, 2, 3, 4};
constexpr int kSweepLeft[5] = {5, 4, 3, 2, 1};
constexpr float kSweepStep = 0.3f;
// A bomb that goes off this near the boss (sprite x, points) hurts it, and pays this much.
constexpr float kBombReach = 192;
constexpr int kBombPay = 400;
// The bomb comes in on the floor line, just outside the screen (points below the top; outside the edge).
constexpr float kBombLine = 505.6f;
constexpr float kBombOutside = 48;
// A landing the boss waits for comes at the latest this long after its leap (seconds): a boss that came
// down on something it does not count as ground goes on all the same.
constexpr float kLandingAtLatest = 3;
// Farther than this outside the screen (points), or this far below its bottom, the boss or a bomb has left
// its path (pushed over the floor's end): the boss is put back at its waiting place, the bomb is lost.
constexpr float kLostOutside = 600;
constexpr float kLostBelow = 200;
// Coming in, the boss stops driving this far inside the screen's edge (points) and comes to rest a little
// farther in.
constexpr float kStopInside = 130;

bool gone(const Enemy* e) {
    return !e || !e->alive;
}

class Fight3 : public BossFight {
  public:
    explicit Fight3(BossBox& b) : BossFight(b) {
        // A fresh fight opens with the boss standing in the right part of the screen.
        if (Game::sharedGame()->checkPoint == 0) boss.SetPositionAndAngle(W() - 160, 0);
    }

    Hammer* hammers[kHammers] = {};  // kept by the level
    BombBox* bomb = nullptr;         // kept by the level
    b2Body* limitBody = nullptr;
    int hammerWave = 1;

    void createProps() override {
        Level* level = boss.level;
        for (int i = 0; i < kHammers; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "hammer%d", i);
            hammers[i] = level->createHammer(name, nullptr);
        }
        limitBody = level->doc.has("limitBody") ? level->createBody("limitBody") : nullptr;
        if (!limitBody) engine::log("level %02d: boss 3 has no \"limitBody\"", level->number);
    }
    void resume(int checkPoint) override {
        boss.SetPositionAndAngle(W() + 160, 0);
        boss.condition = checkPoint == 1 ? 7 : 3;
    }
    // Straight into the rolling: the first phase marks no checkpoint.
    void startFirstPhase() override {
        boss.condition = 6;
        goTo(0);
    }
    int checkPointFor(int c) const override { return c == 7 ? 1 : c == 3 ? 2 : 0; }
    bool turnsAtBounds() const override { return false; }
    // It leaves the screen on purpose; runPhases brings it back should it leave its path.
    bool staysInArena() const override { return false; }

    void runPhases(float dt) override {
        stepTime += dt;
        followBoss();
        bringBackLost();
        dropStrayBomb();
        if (boss.condition == 3) bombs();
        if (boss.condition == 6) roll();
        if (boss.condition == 7) waves();
    }

  private:
    float W() const { return boss.level->designSize().width; }
    float H() const { return boss.level->designSize().height; }
    float x() const { return boss.sprite ? boss.sprite->getPositionX() : 0; }
    void goTo(int s) {
        boss.step = s;
        stepTime = 0;
    }
    bool landed() const { return boss.justLanded || (boss.onGround == 1 && stepTime > kLandingAtLatest); }

    // The hammers' guard rides with the boss, and a standing boss stops tumbling.
    void followBoss() {
        if (!boss.body) return;
        if (limitBody && !boss.level->world->isLocked())
            limitBody->SetTransform(boss.body->GetPosition(), limitBody->GetAngle());
        boss.body->SetAngularDamping(boss.direction == 0 ? 3 : 0);
    }

    void bringBackLost() {
        if (!boss.sprite) return;
        const engine::Vec2 p = boss.sprite->getPosition();
        if (p.x > -kLostOutside && p.x < W() + kLostOutside && p.y > -kLostBelow) return;
        engine::log("level %02d: boss 3 left its path at (%.0f, %.0f); it comes back beside the screen",
                    boss.level->number, double(p.x), double(p.y));
        boss.SetPositionAndAngle(p.x < W() / 2 ? -320 : W() + 320, 0);
    }

    void dropStrayBomb() {
        if (gone(bomb) || !bomb->sprite) return;
        const engine::Vec2 p = bomb->sprite->getPosition();
        if (p.x > -kLostOutside && p.x < W() + kLostOutside && p.y > -kLostBelow) return;
        engine::log("level %02d: bomb \"%s\" left the arena; it is lost", boss.level->number,
                    bomb->name.c_str());
        bomb->Kill();
    }

    // It goes round: out over one edge, in over the other, and stops once it is well inside the screen.
    // (Stopping the moment it crosses the edge would leave it standing at the very edge, on the left out of
    // the screen, where the ball cannot reach it.)
    void rolling3() {
        int& d = boss.direction;
        const float bx = x(), mid = W() / 2;
        if ((kStopInside < bx && bx < mid && d == 1) || (mid < bx && bx < W() - kStopInside && d == -1))
            d = 0;
        else if (bx < -160 && d == -1)
            boss.SetPositionAndAngle(W() + 320, 0);
        if (x() > W() + 160 && d == 1) boss.SetPositionAndAngle(-320, 0);
    }

    void sweep(const int (&order)[5]) {
        for (int i = 0; i < 5; ++i)
            if (Hammer* h = hammers[order[i]]) h->goDownWithDelay(kSweepStep * float(i));
    }

    // Condition 6: leap, the hammers sweep after it, it rolls across and tires where it gets in.
    void roll() {
        rolling3();
        if ((x() < -240 || x() > W() + 240) && boss.health <= 30) {
            boss.setCondition(7);
            return;
        }
        switch (boss.step) {
            case 0:
            case 3:
                if (boss.timer > 0) break;
                if (boss.health > 30) {
                    boss.BecomeStaticAngry();
                    boss.Jump();
                    goTo(boss.step + 1);
                } else {
                    // Half health: it leaves over the edge it faces, for good.
                    boss.direction = boss.step == 0 ? 1 : -1;
                }
                break;
            case 1:
                if (!landed()) break;
                sweep(kSweepRight);
                boss.direction = 1;
                if (boss.level->player) boss.level->player->controlsEnabled = true;
                goTo(2);
                break;
            case 4:
                if (!landed()) break;
                sweep(kSweepLeft);
                goTo(5);
                boss.direction = -1;
                break;
            case 2:
            case 5:
                if (boss.direction != 0) break;
                boss.BecomeTired();
                boss.timer = 3;
                goTo(boss.step == 2 ? 3 : 0);
                break;
            default:
                break;
        }
    }

    // Condition 7: off screen, the hammers fall in waves.
    void waves() {
        switch (boss.step) {
            case 0:
                boss.direction = 0;
                boss.timer = 1;
                goTo(1);
                break;
            case 1: {
                if (boss.timer > 0) break;
                const int w = std::clamp(hammerWave, 1, kWaves);
                for (int i = 0; i < (w - 1) / 2 + 2; ++i)
                    if (Hammer* h = hammers[kHammerTable[w - 1][i]]) h->goDown();
                goTo(2);
                boss.timer = kWaveGap;
                break;
            }
            case 2:
                if (boss.timer > 0) break;
                ++hammerWave;
                if (hammerWave > kWaves)
                    boss.setCondition(3);
                else
                    goTo(1);
                break;
            default:
                break;
        }
    }

    // Condition 3: in from the right to its stand, a leap, and a bomb from the far side.
    void bombs() {
        rolling3();
        switch (boss.step) {
            case 0:
                boss.SetPositionAndAngle(W() + 160, -b2_pi);
                boss.direction = -1;
                goTo(1);
                break;
            case 1:
                if (boss.direction != 0) break;
                boss.mood = BossBox::kCalm;
                boss.BecomeStaticAngry();
                boss.timer = 2;
                goTo(2);
                break;
            case 2:
                if (boss.timer > 0) break;
                boss.Jump();
                goTo(3);
                break;
            case 3:
                if (!landed()) break;
                boss.ShakeIt(20);
                sendBomb();
                goTo(4);
                break;
            case 4:
                if (!gone(bomb)) break;
                if (bomb && bomb->sprite && std::fabs(bomb->sprite->getPositionX() - x()) <= kBombReach) {
                    boss.mood = BossBox::kTired;
                    boss.level->earnScore(kBombPay, 0, true);
                    boss.WasKicked();  // tired, it loses a heart
                    goTo(5);
                } else {
                    goTo(6);
                }
                break;
            case 5:
                if (boss.timer > 0) break;
                goTo(6);
                break;
            case 6:
                boss.BecomeAngry();
                // Out over the nearer edge.
                boss.direction = x() <= W() / 2 ? -1 : 1;
                goTo(1);
                break;
            default:
                break;
        }
    }

    // The bomb rolls in from the side away from the boss, toward it.
    void sendBomb() {
        Level* level = boss.level;
        bomb = level->createBombBox("bomb1");
        if (!bomb || !bomb->body || level->world->isLocked()) return;
        const bool fromRight = x() <= W() / 2;
        const float bx = fromRight ? W() + kBombOutside : -kBombOutside;
        bomb->body->SetTransform(b2Vec2(bx / PTM_RATIO, (H() - kBombLine) / PTM_RATIO), 0);
        bomb->body->SetLinearVelocity(b2Vec2(0, 0));
        bomb->body->SetAngularVelocity(0);
        if (bomb->sprite) level->synchSpriteWithBody(bomb->sprite, bomb->body);
        bomb->direction = fromRight ? -1 : 1;
        // Its patrol's right bound, kept as its own so the patrol puts it back every frame.
        bomb->x2 = bomb->homeX2 = W() - 64;
        bomb->score = 0;
    }

    float stepTime = 0;
};

}  // namespace

std::unique_ptr<BossFight> makeBossFight3(BossBox& boss) {
    return std::make_unique<Fight3>(boss);
}

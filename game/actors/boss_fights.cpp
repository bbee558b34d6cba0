// The fights of the bosses, one class each, on the BossFight frame: props, the condition a lost attempt
// resumes in, the checkpoints the phases mark, and the phase machines step by step.

#include <string>

#include "engine/log.h"
#include "game/actors/boss_box.h"
#include "game/actors/boss_fight.h"
#include "game/actors/player.h"
#include "game/actors/roll_box.h"
#include "game/actors/taran_box.h"

namespace {

// A landing the boss waits for in a phase comes at the latest this long after its jump (seconds): a boss
// that came down on something it does not count as ground goes on all the same.
constexpr float kLandingAtLatest = 3;
// A hopping boss that found no moment to tire just before landing tires anyway this long after its limit.
constexpr float kTireAtLatest = 1;

bool gone(const Enemy* e) {
    return !e || !e->alive;
}

// What the fights of bosses 1 and 2 share: the steps of a phase with the time spent in each, and the hopping.
class FightBase : public BossFight {
  public:
    using BossFight::BossFight;

  protected:
    // Moves to step s and restarts the step's clock.
    void goTo(int s) {
        boss.step = s;
        stepTime = 0;
    }
    // The boss has come down from the jump this step began with.
    bool landed() const { return boss.justLanded || (boss.onGround == 1 && stepTime > kLandingAtLatest); }
    // Drives across to the other half; true once it has driven out past the far bound.
    bool crossed() {
        if (boss.direction == 0) {
            boss.direction = boss.onLeft() ? 1 : -1;
            boss.runStateAnimation("angry");
        }
        return boss.reachLimit();
    }
    // Waits standing for a second, looking on.
    void standAndWait() {
        boss.direction = 0;
        boss.timer = 1;
        boss.runStateAnimation("static");
    }
    // Hopping after the ball until it tires just before a landing (condition 4).
    void hop(float dt) {
        const Level* level = boss.level;
        const float H = level->designSize().height;
        const float y = boss.sprite ? boss.sprite->getPositionY() : 0;
        const float vy = boss.body ? boss.body->GetLinearVelocity().y : 0;
        const bool aboutToLand = vy < 0 && y > H - 464 && y < H - 448;
        const bool late = boss.onGround == 1 && boss.hopTime > boss.hopLimit + kTireAtLatest;
        if (boss.hopTime > boss.hopLimit && (aboutToLand || late)) {
            boss.jumpInput = false;
            boss.BecomeTired();
            boss.timer = 3;
            boss.hopTime = 0;
        } else if (boss.timer <= 0) {
            boss.jumpInput = true;
            boss.hopTime += dt;
            const Player* ball = level->player;
            const float bx = ball && ball->sprite ? ball->sprite->getPositionX() : 0;
            const float x = boss.sprite ? boss.sprite->getPositionX() : 0;
            boss.leftInput = bx < x;
            boss.rightInput = bx > x;
        }
    }

    float stepTime = 0;
};

// ---------- boss 1: rolling, then waves of roll and ram boxes, then hopping ----------

class Fight1 : public FightBase {
  public:
    using FightBase::FightBase;

    RollBox* rollSlaves[2] = {nullptr, nullptr};    // kept by the level
    TaranBox* taranSlaves[2] = {nullptr, nullptr};  // kept by the level

    void resume(int checkPoint) override { boss.condition = checkPoint == 1 ? 3 : 4; }
    void startFirstPhase() override { boss.StartRolling(); }
    int checkPointFor(int c) const override { return c == 3 ? 1 : c == 4 ? 2 : 0; }

    void runPhases(float dt) override {
        stepTime += dt;
        dropStraySlaves();
        if (boss.condition == 3) slaves();
        if (boss.condition == 4) hop(dt);
        if (boss.condition == 2 && boss.health == 30 && boss.timer <= 0) boss.StartSlaves();
    }

  private:
    void slaves() {
        switch (boss.step) {
            case 0:
                boss.timer = 1;
                goTo(1);
                break;
            case 1:
                if (boss.timer > 0) break;
                boss.Jump();
                boss.runStateAnimation("static");
                goTo(2);
                break;
            case 2:
                if (!landed()) break;
                rollSlaves[0] = boss.level->createRollBox(boss.onLeft() ? "rollBox2" : "rollBox1");
                rollSlaves[1] = nullptr;
                goTo(3);
                break;
            case 3:
            case 7:
                if (!gone(rollSlaves[0]) || !gone(rollSlaves[1])) break;
                if (!crossed()) break;
                standAndWait();
                goTo(boss.step == 3 ? 5 : 9);
                break;
            case 5:
            case 9:
                if (boss.timer > 0) break;
                boss.Jump();
                goTo(boss.step + 1);
                break;
            case 6:
                if (!landed()) break;
                rollSlaves[0] = boss.level->createRollBox("rollBox1");
                rollSlaves[1] = boss.level->createRollBox("rollBox2");
                goTo(7);
                break;
            case 10:
                if (!landed()) break;
                taranSlaves[0] = boss.level->createTaranBox("taranBox1");
                taranSlaves[1] = boss.level->createTaranBox("taranBox2");
                goTo(11);
                break;
            case 11:
                if (!gone(taranSlaves[0]) || !gone(taranSlaves[1])) break;
                boss.timer = 1;
                boss.runStateAnimation("angry");
                boss.setCondition(4);
                break;
            default:
                break;
        }
    }

    // A slave thrown out of the arena (over a wall, out of the screen) is lost, so the wave still ends.
    void dropStraySlaves() {
        const engine::Size d = boss.level->designSize();
        for (Enemy* e : {static_cast<Enemy*>(rollSlaves[0]), static_cast<Enemy*>(rollSlaves[1]),
                         static_cast<Enemy*>(taranSlaves[0]), static_cast<Enemy*>(taranSlaves[1])}) {
            if (gone(e) || !e->sprite) continue;
            const engine::Vec2 p = e->sprite->getPosition();
            if (p.x < -64 || p.x > d.width + 64 || p.y < -64) {
                engine::log("level %02d: boss's slave \"%s\" left the arena; it is lost", boss.level->number,
                            e->name.c_str());
                e->Kill();
            }
        }
    }
};

}  // namespace

std::unique_ptr<BossFight> makeBossFight(BossBox& boss, int n) {
    switch (n) {
        case 1:
            return std::make_unique<Fight1>(boss);
        default:
            engine::log("boss %d: its fight is not part of this build; it only waits", n);
            return nullptr;
    }
}
